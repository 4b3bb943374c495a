// The application's windows and its start-up, driven through the real windows: presses on
// the picture boxes, clicks on the push buttons, the skinned message box answered from a
// timer of this thread (its modal loop dispatches them), the version text from a real
// server on 127.0.0.1, the system notices and the folder dialog through their seams.

#include "app/application.h"
#include "app/windows/child_painting.h"
#include "app/badges/rank_files.h"
#include "app/badges/stock_archive.h"
#include "resource_ids.h"
#include "skinui/controls/skin_button.h"
#include "skinui/controls/skin_label.h"
#include "skinui/library/library.h"
#include "skinui/library/monitor_areas.h"
#include "skinui/library/window_table.h"
#include "skinui/message_box/box_layout.h"
#include "skinui/text_conversion.h"
#include "skinui/drawing/skin_string_format.h"
#include "skinui/library/helpers.h"
#include "skinui/unique_handle.h"
#include "support/box_driver.h"
#include "support/client_fixtures.h"
#include "support/fake_shell.h"
#include "support/colors.h"
#include "support/local_http_server.h"
#include "support/real_input.h"
#include "support/run_dpi.h"
#include "support/run_program.h"
#include "support/running_app.h"
#include "support/screenshot.h"
#include "support/temp_folder.h"
#include "support/tga_files.h"
#include "support/waiting.h"
#include "support/window_search.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

using namespace yunti;
using namespace testing_support;
using skinui::toUtf8;
using skinui::toWide;

namespace {

constexpr wchar_t kPickerCaption[] = L"CF军衔等级列表";
const std::string kMainCaption = "云梯助手 v8.0";

RECT windowRect(HWND hwnd) {
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    return r;
}

// Whether `window` and every window inside it have nothing left to paint.
bool nothingToPaint(HWND window) {
    bool clean = !::GetUpdateRect(window, nullptr, FALSE);
    forEachChild(window, [&](HWND child) {
        clean = clean && !::GetUpdateRect(child, nullptr, FALSE);
        return clean;
    });
    return clean;
}

// What one skinned message box showed.
struct ShownBox {
    std::string text;
    int iconKind = 0;
    bool operator==(const ShownBox&) const = default;
};

void PrintTo(const ShownBox& box, std::ostream* out) {
    *out << "{\"" << box.text << "\", " << box.iconKind << "}";
}

// How BoxAnswerer answers a box: Enter presses its focused first button (确认, or 否 in a
// box asking yes or no), Tab then Enter the second one (是), Esc closes it without a button.
enum class Answer { Enter, TabEnter, Escape };

// While it lives, every skinned message box that opens is read (its label's text and icon
// kind, its window's rectangle) and answered with the next of `answers` (Enter once they
// run out), from inside the box's loop. With a name, the first box is kept as a screenshot
// first. A box that an answer does not close is closed anyway, and the test fails.
class BoxAnswerer {
  public:
    explicit BoxAnswerer(std::wstring screenshot = {}) : BoxAnswerer({}, std::move(screenshot)) {}
    explicit BoxAnswerer(std::vector<Answer> answers, std::wstring screenshot = {})
        : answers_(std::move(answers)), screenshot_(std::move(screenshot)),
          driver_({[this](HWND box) { return answer(box); }},
                  {.intervalMs = 30, .repeat = true, .limit = std::nullopt}) {}

    std::vector<ShownBox> shown;
    std::vector<RECT> rects; // of the boxes shown, in order

  private:
    // True once `box` is read and answered.
    bool answer(HWND box) {
        skinui::MessageBoxObjects& objects = skinui::Library::instance().messageBox;
        if (!::IsWindowVisible(box))
            return false;
        if (::GetPropW(box, kAnswered)) {
            if (++ticksWaiting_ > 100) {
                ADD_FAILURE() << "the message box stayed open after its answer";
                ::PostMessageW(box, WM_CLOSE, 0, 0);
                ticksWaiting_ = 0;
            }
            return false;
        }
        ticksWaiting_ = 0;
        const bool keep = !screenshot_.empty() && shown.empty();
        if (keep && (objects.window->animating() || !nothingToPaint(box)))
            return false; // not yet faded in and painted
        ::SetPropW(box, kAnswered, reinterpret_cast<HANDLE>(1));
        if (keep) {
            EXPECT_TRUE(saveScreenshot(box, screenshot_));
        }
        rects.push_back(windowRect(box));
        shown.push_back({objects.label->text(),
                         static_cast<int>(reinterpret_cast<INT_PTR>(::GetPropW(box, L"msg_wnd")))});
        const Answer answer = next_ < answers_.size() ? answers_[next_++] : Answer::Enter;
        std::vector<WORD> keys = {VK_RETURN};
        if (answer == Answer::TabEnter)
            keys = {VK_TAB, VK_RETURN};
        else if (answer == Answer::Escape)
            keys = {VK_ESCAPE};
        for (const WORD key : keys) {
            ::PostMessageW(box, WM_KEYDOWN, key, 0);
            ::PostMessageW(box, WM_KEYUP, key, 0);
        }
        return true;
    }

    static constexpr const wchar_t* kAnswered = L"yunti_test_answered";
    std::vector<Answer> answers_;
    std::size_t next_ = 0;
    std::wstring screenshot_;
    int ticksWaiting_ = 0;
    BoxDriver driver_; // last: its timer starts once the rest is ready
};

// The shown boxes of whatever `action` does, answered with `answers` (see BoxAnswerer).
std::vector<ShownBox> boxesOf(const std::function<void()>& action,
                              std::vector<Answer> answers = {}) {
    BoxAnswerer answerer(std::move(answers));
    action();
    return answerer.shown;
}

// A press of the left button inside a picture box, the way the system delivers one.
void pressOn(HWND box) {
    ASSERT_TRUE(::IsWindow(box));
    ::SendMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(15, 15));
    if (::IsWindow(box))
        ::SendMessageW(box, WM_LBUTTONUP, 0, MAKELPARAM(15, 15));
}

// Pumps until `windows` have painted everything, then lets the thread wait once: the system
// copies what a thread painted to the screen when the thread waits for messages. For a
// screenshot of the screen.
::testing::AssertionResult onTheScreen(std::initializer_list<HWND> windows) {
    if (!pumpUntil([&] { return std::ranges::all_of(windows, nothingToPaint); }, 3000))
        return ::testing::AssertionFailure() << "a window kept something to paint";
    ::MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, 0);
    return ::testing::AssertionSuccess();
}

BOOL CALLBACK collectPicker(HWND hwnd, LPARAM lParam) {
    if (::IsWindowVisible(hwnd) && testing_support::windowText(hwnd) == kPickerCaption)
        reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hwnd);
    return TRUE;
}

// The visible picker windows of this thread.
std::vector<HWND> openPickers() {
    std::vector<HWND> found;
    ::EnumThreadWindows(::GetCurrentThreadId(), collectPicker, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Whether every pixel a box shows is `colour`.
::testing::AssertionResult showsOnly(HWND box, std::uint32_t colour) {
    for (std::uint32_t pixel : printedPixels(box))
        if (!colorNear(pixel, colour))
            return ::testing::AssertionFailure()
                   << "a pixel " << std::hex << (pixel & 0xFFFFFF) << " where "
                   << (colour & 0xFFFFFF) << " was expected";
    return ::testing::AssertionSuccess();
}

// A client folder whose class_<rank>.tga files are squares of one colour each, nothing like
// the program's own badges; rank 2's file is cut off and rank 3 has none.
class PaintedClient {
  public:
    PaintedClient() : client_(L"彩色 客户端") {
        for (int rank = 1; rank <= kRankCount; ++rank) {
            std::vector<std::uint8_t> file = solidTga(32, 32, colourOf(rank));
            if (rank == 2)
                file.resize(file.size() - 100);
            if (rank != 3)
                writeFile(client_.badge(L"class_", rank), file);
        }
    }
    std::string dir() const { return client_.dir(); }
    // Switches `present` to `target` with the program's real switch (their other two badge
    // files written first), so the backup store keeps `present`'s originals; true when it
    // switched.
    bool switchRank(int present, int target) const {
        for (const wchar_t* kind : {L"BigClass_", L"sclass_"})
            for (int rank : {present, target})
                writeFile(client_.badge(kind, rank), std::string("badge bytes"));
        return yunti::switchRank(client_.path(), std::to_string(present), std::to_string(target),
                                 testStoreRoot())
                   .kind == yunti::RankOperationOutcome::Kind::Switched;
    }
    static std::uint32_t colourOf(int rank) {
        return 0xFF000000u | static_cast<std::uint32_t>(rank * 2) << 16 | 0x80u << 8 |
               static_cast<std::uint32_t>(255 - rank);
    }

  private:
    ClientFolder client_;
};

// --- the pickers ---

TEST(Pickers, AtMostOneIsOpenAndASecondClickOnItsBadgeClosesIt) {
    RunningApp run;
    ASSERT_TRUE(run.loaded);
    MainWindow& main = run.main();
    const HWND present = main.presentBadge().hwnd();
    const HWND target = main.targetBadge().hwnd();
    enum Open { None, Present, Target };
    struct Step {
        const char* name;
        HWND badge;
        Open open;
    } steps[] = {
        {"present badge opens its picker", present, Present},
        {"target badge switches to the target picker", target, Target},
        {"target badge again closes it", target, None},
        {"target badge opens its picker", target, Target},
        {"present badge switches to the present picker", present, Present},
        {"present badge again closes it", present, None},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        pressOn(step.badge);
        EXPECT_EQ(main.presentPicker().isLoaded(), step.open == Present);
        EXPECT_EQ(main.targetPicker().isLoaded(), step.open == Target);
        const std::vector<HWND> open = openPickers();
        ASSERT_EQ(open.size(), step.open == None ? 0u : 1u);
        if (!open.empty()) {
            const RankPicker& picker =
                step.open == Present ? main.presentPicker() : main.targetPicker();
            EXPECT_EQ(open[0], picker.hwnd());
            // Skinned by its created event; an ordinary window without parent or owner.
            EXPECT_NE(skinui::findWindowIndex(open[0]), 0);
            EXPECT_EQ(::GetAncestor(open[0], GA_PARENT), ::GetDesktopWindow());
            EXPECT_EQ(::GetWindow(open[0], GW_OWNER), nullptr);
        }
    }
    // Opening and closing without a pick changes neither rank nor badge.
    EXPECT_EQ(run.text(MainWindow::PresentRankEdit), "1");
    EXPECT_EQ(run.text(MainWindow::TargetRankEdit), "");
    EXPECT_EQ(main.presentBadge().picture(), main.pictures().badge(1));
    EXPECT_EQ(main.targetBadge().picture(), main.pictures().targetPlaceholder());
}

TEST(Pickers, APickWritesTheRankCopiesTheBadgeAndClosesThePicker) {
    RunningApp run;
    ASSERT_TRUE(run.loaded);
    MainWindow& main = run.main();
    struct Case {
        const char* name;
        bool target;
        int rank;
        POINT place; // of the rank's box in the picker, from its top-left corner
    } cases[] = {
        {"target 37", true, 37, {220, 128}},
        {"present 12", false, 12, {45, 58}},
        {"present 1, the first box", false, 1, {10, 23}},
        {"target 103, the last box", true, 103, {80, 373}},
        {"target 100, the end of row ten", true, 100, {325, 338}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictureBox& badge = c.target ? main.targetBadge() : main.presentBadge();
        RankPicker& picker = c.target ? main.targetPicker() : main.presentPicker();
        const auto rankEdit = c.target ? MainWindow::TargetRankEdit : MainWindow::PresentRankEdit;
        const auto otherEdit = c.target ? MainWindow::PresentRankEdit : MainWindow::TargetRankEdit;
        const std::string otherBefore = run.text(otherEdit);

        pressOn(badge.hwnd());
        ASSERT_TRUE(picker.isLoaded());
        const HWND box = childAt(picker.hwnd(), c.place.x, c.place.y);
        ASSERT_NE(box, nullptr) << "no badge box at the rank's place";
        EXPECT_EQ(box, picker.badgeBox(c.rank)->hwnd());
        const std::vector<std::uint32_t> pickedLooks = printedPixels(box);

        pressOn(box);
        EXPECT_FALSE(picker.isLoaded());
        EXPECT_TRUE(openPickers().empty());
        EXPECT_EQ(run.text(rankEdit), std::to_string(c.rank));
        EXPECT_EQ(run.text(otherEdit), otherBefore);
        EXPECT_EQ(badge.picture(), main.pictures().badge(c.rank));
        EXPECT_EQ(printedPixels(badge.hwnd()), pickedLooks)
            << "the main window shows another picture";
    }
}

TEST(Pickers, OpenBesideTheMainWindowOverlappingItsRightEdge) {
    RunningApp run;
    ASSERT_TRUE(run.loaded);
    MainWindow& main = run.main();
    struct Case {
        int left, top, width;
        int expectedLeft;
    } cases[] = {
        {200, 50, 418, 606},
        {50, 300, 418, 456},
        {-100, 10, 418, 306},
        {200, 50, 500, 688},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        ::SetWindowPos(main.hwnd(), nullptr, c.left, c.top, c.width, MainWindow::kHeight,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        ASSERT_EQ(windowRect(main.hwnd()).left, c.left);
        for (bool target : {false, true}) {
            PictureBox& badge = target ? main.targetBadge() : main.presentBadge();
            const RankPicker& picker = target ? main.targetPicker() : main.presentPicker();
            pressOn(badge.hwnd());
            ASSERT_TRUE(picker.isLoaded());
            const RECT r = windowRect(picker.hwnd());
            EXPECT_EQ(r.left, c.expectedLeft);
            EXPECT_EQ(r.top, RankPicker::kFormPlace.y) << "the top stays where the form put it";
            EXPECT_EQ(r.right - r.left, RankPicker::kWidth);
            EXPECT_EQ(r.bottom - r.top, RankPicker::kHeight);
            pressOn(badge.hwnd());
        }
    }
}

// The picker goes beside the main window where it fits; elsewhere on the main window's
// other side, and in any case wholly inside the work area of the main window's monitor (the
// picker has no caption to drag it back by). All in screen pixels.
TEST(Pickers, PlaceBesideTheMainWindowInsideTheWorkArea) {
    const RECT picker{50, 50, 50 + RankPicker::kWidth, 50 + RankPicker::kHeight};
    const RECT screen{0, 0, 1366, 768};
    const RECT small{0, 0, 800, 600};
    struct Case {
        const char* name;
        RECT main;
        RECT workArea;
        POINT expected;
    } cases[] = {
        {"the form's place", {50, 50, 468, 243}, screen, {456, 50}},
        {"at the right edge: the left side", {948, 50, 1366, 243}, screen, {596, 50}},
        {"half off the right edge", {1300, 300, 1718, 493}, screen, {948, 50}},
        {"at the bottom edge: the top kept", {200, 575, 618, 768}, screen, {606, 50}},
        {"below the bottom edge", {200, 740, 618, 933}, screen, {606, 50}},
        {"half off the left edge: still beside it", {-300, 50, 118, 243}, screen, {106, 50}},
        {"small screen, more room on the left", {200, 50, 618, 243}, small, {0, 50}},
        {"small screen, more room on the right", {150, 50, 568, 243}, small, {436, 50}},
        {"a screen lower than the picker", {50, 50, 468, 243}, {0, 0, 1024, 400}, {456, 0}},
        {"a bar along the top", {50, 100, 468, 293}, {0, 60, 1366, 768}, {456, 60}},
        {"a second monitor on the right", {2300, 50, 2718, 243}, {1366, 0, 2646, 1024}, {1948, 50}},
        {"a second monitor below", {50, 900, 468, 1093}, {0, 768, 1366, 1536}, {456, 768}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const POINT place = RankPicker::placeBeside(c.main, picker, c.workArea);
        EXPECT_EQ(place.x, c.expected.x);
        EXPECT_EQ(place.y, c.expected.y);
    }
}

// The same through the real windows, with the main window moved to the edges of the screen
// and made wider than either side leaves room for (as on a small screen).
TEST(Pickers, OpenWhollyOnTheScreenAtItsEdges) {
    RunningApp run;
    ASSERT_TRUE(run.loaded);
    MainWindow& main = run.main();
    const RECT work = skinui::monitorAreasOf(main.hwnd()).work;
    ASSERT_LE(work.top, RankPicker::kFormPlace.y);
    const int width = MainWindow::kWidth, height = MainWindow::kHeight;
    const int otherSide = -(RankPicker::kWidth - RankPicker::kOverlap); // from the main window
    struct Case {
        const char* name;
        RECT main;
        POINT expected;
        const wchar_t* screenshot;
    } cases[] = {
        {"at the right edge",
         {work.right - width, 300, work.right, 300 + height},
         {work.right - width + otherSide, RankPicker::kFormPlace.y},
         L"picker_main_at_right_edge.png"},
        {"half off the right edge",
         {work.right - 200, 300, work.right - 200 + width, 300 + height},
         {work.right - 200 + otherSide, RankPicker::kFormPlace.y},
         nullptr},
        {"at the bottom edge",
         {work.left, work.bottom - height, work.left + width, work.bottom},
         {work.left + width - RankPicker::kOverlap, RankPicker::kFormPlace.y},
         nullptr},
        {"in the bottom right corner",
         {work.right - width, work.bottom - height, work.right, work.bottom},
         {work.right - width + otherSide, RankPicker::kFormPlace.y},
         L"picker_main_at_bottom_right.png"},
        {"too wide for either side",
         {work.left + 300, 200, work.right - 200, 200 + height},
         {work.left, RankPicker::kFormPlace.y},
         L"picker_main_too_wide.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::SetWindowPos(main.hwnd(), nullptr, c.main.left, c.main.top, c.main.right - c.main.left,
                       c.main.bottom - c.main.top, SWP_NOZORDER | SWP_NOACTIVATE);
        ASSERT_EQ(windowRect(main.hwnd()).left, c.main.left);
        ASSERT_EQ(windowRect(main.hwnd()).right, c.main.right);
        for (bool target : {false, true}) {
            PictureBox& badge = target ? main.targetBadge() : main.presentBadge();
            const RankPicker& picker = target ? main.targetPicker() : main.presentPicker();
            pressOn(badge.hwnd());
            ASSERT_TRUE(picker.isLoaded());
            const RECT r = windowRect(picker.hwnd());
            EXPECT_EQ(r.left, c.expected.x);
            EXPECT_EQ(r.top, c.expected.y);
            EXPECT_EQ(r.right - r.left, RankPicker::kWidth);
            EXPECT_EQ(r.bottom - r.top, RankPicker::kHeight);
            EXPECT_GE(r.left, work.left);
            EXPECT_LE(r.right, work.right);
            EXPECT_GE(r.top, work.top);
            EXPECT_LE(r.bottom, work.bottom);
            if (c.screenshot && !target) {
                EXPECT_TRUE(onTheScreen({main.hwnd(), picker.hwnd()}));
                EXPECT_TRUE(saveScreenshot(::GetDesktopWindow(), c.screenshot));
            }
            pressOn(badge.hwnd());
        }
    }
}

// With a client folder in the folder field, a picker paints the program's badges at once and
// then takes in the client's own, decoded from its files; a rank whose file is missing or
// damaged keeps the program's badge. A pick copies what the box shows.
TEST(Pickers, ShowTheClientsOwnBadgesOnceTheyAreDecoded) {
    PaintedClient client;
    RunningApp run;
    ASSERT_TRUE(run.loaded);
    MainWindow& main = run.main();
    RankPicker& picker = main.presentPicker();

    // What the program's own badges of ranks 2 and 3 look like in a picker.
    pressOn(main.presentBadge().hwnd());
    ASSERT_TRUE(picker.isLoaded());
    EXPECT_FALSE(picker.decodingClientBadges());
    const std::vector<std::uint32_t> ownRank2 = printedPixels(picker.badgeBox(2)->hwnd());
    const std::vector<std::uint32_t> ownRank3 = printedPixels(picker.badgeBox(3)->hwnd());
    pressOn(main.presentBadge().hwnd());
    ASSERT_FALSE(picker.isLoaded());

    yunti::setWindowText(run.control(MainWindow::ClientDirEdit), client.dir());
    pressOn(main.presentBadge().hwnd());
    ASSERT_TRUE(picker.isLoaded());
    // Opened and painted without waiting for a single client file.
    EXPECT_TRUE(picker.decodingClientBadges());
    for (int rank = 1; rank <= kRankCount; ++rank)
        ASSERT_EQ(picker.badgeBox(rank)->picture(), main.pictures().badge(rank)) << rank;

    ASSERT_TRUE(pumpUntil([&] { return !picker.decodingClientBadges(); }));
    for (int rank : {1, 4, 12, 37, 100, 103}) {
        SCOPED_TRACE(rank);
        EXPECT_TRUE(showsOnly(picker.badgeBox(rank)->hwnd(), PaintedClient::colourOf(rank)));
    }
    EXPECT_EQ(printedPixels(picker.badgeBox(2)->hwnd()), ownRank2) << "a cut-off file is not shown";
    EXPECT_EQ(printedPixels(picker.badgeBox(3)->hwnd()), ownRank3) << "a missing file is not shown";

    const Picture shown = picker.badgeBox(37)->picture();
    pressOn(picker.badgeBox(37)->hwnd());
    EXPECT_FALSE(picker.isLoaded());
    EXPECT_EQ(run.text(MainWindow::PresentRankEdit), "37");
    EXPECT_EQ(main.presentBadge().picture(), shown);
    EXPECT_TRUE(showsOnly(main.presentBadge().hwnd(), PaintedClient::colourOf(37)));
}

// The original bytes of a badge file the tool has changed are asked for first, from the
// decoding thread, rank by rank; a source that fails costs only its rank.
TEST(Pickers, KeptOriginalsComeBeforeTheClientsFiles) {
    PaintedClient client;
    RunningApp run;
    ASSERT_TRUE(run.loaded);
    MainWindow& main = run.main();
    constexpr std::uint32_t kOriginal = 0xFF2040E0;
    std::mutex mutex;
    std::vector<std::wstring> asked;
    main.setOriginalBadgeBytes(
        [&](const std::wstring& path) -> std::optional<std::vector<std::uint8_t>> {
            const std::lock_guard lock(mutex);
            asked.push_back(path);
            if (path == L"rez\\UI\\class\\class_7.tga" || path == L"rez\\UI\\class\\class_3.tga")
                return solidTga(32, 32, kOriginal);
            if (path == L"rez\\UI\\class\\class_9.tga")
                throw std::runtime_error("the kept originals cannot be read");
            return std::nullopt;
        });
    yunti::setWindowText(run.control(MainWindow::ClientDirEdit), client.dir());
    pressOn(main.targetBadge().hwnd());
    RankPicker& picker = main.targetPicker();
    ASSERT_TRUE(picker.isLoaded());
    ASSERT_TRUE(pumpUntil([&] { return !picker.decodingClientBadges(); }));

    EXPECT_TRUE(showsOnly(picker.badgeBox(7)->hwnd(), kOriginal));
    EXPECT_TRUE(showsOnly(picker.badgeBox(3)->hwnd(), kOriginal))
        << "kept though the client lost it";
    EXPECT_TRUE(showsOnly(picker.badgeBox(8)->hwnd(), PaintedClient::colourOf(8)));
    EXPECT_EQ(picker.badgeBox(9)->picture(), main.pictures().badge(9)) << "a failing source";
    EXPECT_TRUE(showsOnly(picker.badgeBox(10)->hwnd(), PaintedClient::colourOf(10)));
    // Rank 1 first for the present-rank badge, when the folder was set; then the grid's.
    std::vector<std::wstring> expected = {L"rez\\UI\\class\\class_1.tga"};
    for (int rank = 1; rank <= kRankCount; ++rank)
        expected.push_back(L"rez\\UI\\class\\class_" + std::to_wstring(rank) + L".tga");
    const std::lock_guard lock(mutex);
    EXPECT_EQ(asked, expected);
}

// After a switch the grid shows the switched rank as the client had it: its original from
// the backup store (the program's real one), not the bytes the switch wrote there.
TEST(Pickers, AChangedRankShowsItsKeptOriginal) {
    PaintedClient client;
    ASSERT_TRUE(client.switchRank(12, 37));
    RunningApp run;
    ASSERT_TRUE(run.loaded);
    MainWindow& main = run.main();
    yunti::setWindowText(run.control(MainWindow::ClientDirEdit), client.dir());
    pressOn(main.presentBadge().hwnd());
    RankPicker& picker = main.presentPicker();
    ASSERT_TRUE(picker.isLoaded());
    ASSERT_TRUE(pumpUntil([&] { return !picker.decodingClientBadges(); }));

    EXPECT_TRUE(showsOnly(picker.badgeBox(12)->hwnd(), PaintedClient::colourOf(12)));
    EXPECT_TRUE(showsOnly(picker.badgeBox(37)->hwnd(), PaintedClient::colourOf(37)));
    pressOn(main.presentBadge().hwnd());
    EXPECT_EQ(yunti::restoreBadges(
                  toWide(client.dir()), [](const std::string&) { return true; }, testStoreRoot())
                  .kind,
              yunti::RankOperationOutcome::Kind::Restored);
}

// Without a client folder nothing is decoded; a picker closed while it decodes lets go of
// its thread, and nothing of it reaches the next picker.
TEST(Pickers, ShowTheProgramsBadgesWithoutAClientFolder) {
    PaintedClient client;
    TempFolder notAClient(L"不是 客户端");
    RunningApp run;
    ASSERT_TRUE(run.loaded);
    MainWindow& main = run.main();
    RankPicker& picker = main.presentPicker();
    auto showsOwnBadges = [&] {
        for (int rank = 1; rank <= kRankCount; ++rank)
            if (picker.badgeBox(rank)->picture() != main.pictures().badge(rank))
                return false;
        return true;
    };
    struct Case {
        const char* name;
        std::string folder;
        bool closeWhileDecodingFirst;
    } cases[] = {
        {"empty folder field", "", false},
        {"a folder without the client", toUtf8(notAClient.path()), false},
        {"a client's picker closed at once, then one without a folder", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.closeWhileDecodingFirst) {
            yunti::setWindowText(run.control(MainWindow::ClientDirEdit), client.dir());
            pressOn(main.presentBadge().hwnd());
            ASSERT_TRUE(picker.decodingClientBadges());
            pressOn(main.presentBadge().hwnd());
            ASSERT_FALSE(picker.isLoaded());
        }
        yunti::setWindowText(run.control(MainWindow::ClientDirEdit), c.folder);
        pressOn(main.presentBadge().hwnd());
        ASSERT_TRUE(picker.isLoaded());
        EXPECT_FALSE(picker.decodingClientBadges());
        // The closed picker's decoder was stopped and joined as it closed: whatever it sent
        // is in the queue now, and must not reach this picker.
        pumpMessages();
        EXPECT_TRUE(showsOwnBadges());
        pressOn(main.presentBadge().hwnd());
    }
    // The client's picker again, whole this time.
    yunti::setWindowText(run.control(MainWindow::ClientDirEdit), client.dir());
    pressOn(main.presentBadge().hwnd());
    ASSERT_TRUE(pumpUntil([&] { return !picker.decodingClientBadges(); }));
    EXPECT_TRUE(showsOnly(picker.badgeBox(103)->hwnd(), PaintedClient::colourOf(103)));
}

// --- the present-rank badge ---

// The present rank is "1" from the start, and its badge says so: rank 1's badge, as rank 1's
// picker box shows it. While no present rank is picked it follows the folder field: the
// client's own rank-1 badge for a client folder (its kept original where the tool changed
// it), the program's for anything else. A pick settles it; the target badge keeps its "+".
TEST(PresentRankBadge, ShowsRankOneAsItsPickerDoesUntilARankIsPicked) {
    PaintedClient client;
    TempFolder bare(L"空 客户端"); // a client folder without badge files
    writeFile(bare / L"QQLogin.exe", std::string("marker"));
    TempFolder notAClient(L"不是 客户端");
    // Rank 1 switched to 37 earlier: class_1.tga now holds 37's colour, the store rank 1's.
    ASSERT_TRUE(client.switchRank(1, 37));

    RunningApp run;
    ASSERT_TRUE(run.loaded);
    MainWindow& main = run.main();
    const HWND badge = main.presentBadge().hwnd();
    EXPECT_EQ(run.text(MainWindow::PresentRankEdit), "1");
    EXPECT_EQ(main.presentBadge().picture(), main.pictures().badge(1));
    EXPECT_EQ(main.targetBadge().picture(), main.pictures().targetPlaceholder());
    const std::vector<std::uint32_t> programsRankOne = printedPixels(badge);
    EXPECT_TRUE(onTheScreen({main.hwnd()}));
    EXPECT_TRUE(saveScreenshot(main.hwnd(), L"main_window_at_start.png"));
    pressOn(badge);
    ASSERT_TRUE(main.presentPicker().isLoaded());
    EXPECT_EQ(printedPixels(main.presentPicker().badgeBox(1)->hwnd()), programsRankOne);
    pressOn(badge);

    struct Step {
        const char* name;
        std::string folder;
        bool clientsOwn;
    } steps[] = {
        {"a client folder", client.dir(), true},
        {"a folder that is no client", toUtf8(notAClient.path()), false},
        {"a client without badge files", toUtf8(bare.path()), false},
        {"the client again", client.dir(), true},
        {"the field emptied", "", false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        yunti::setWindowText(run.control(MainWindow::ClientDirEdit), step.folder);
        if (step.clientsOwn)
            EXPECT_TRUE(showsOnly(badge, PaintedClient::colourOf(1)));
        else
            EXPECT_EQ(printedPixels(badge), programsRankOne);
        EXPECT_EQ(run.text(MainWindow::PresentRankEdit), "1");
    }

    yunti::setWindowText(run.control(MainWindow::ClientDirEdit), client.dir());
    EXPECT_TRUE(onTheScreen({main.hwnd()}));
    EXPECT_TRUE(saveScreenshot(main.hwnd(), L"main_window_client_rank_one.png"));
    pressOn(badge);
    RankPicker& picker = main.presentPicker();
    ASSERT_TRUE(pumpUntil([&] { return !picker.decodingClientBadges(); }));
    pressOn(picker.badgeBox(12)->hwnd());
    EXPECT_TRUE(showsOnly(badge, PaintedClient::colourOf(12)));
    yunti::setWindowText(run.control(MainWindow::ClientDirEdit), "");
    EXPECT_TRUE(showsOnly(badge, PaintedClient::colourOf(12))) << "a picked rank keeps its badge";
    EXPECT_EQ(main.targetBadge().picture(), main.pictures().targetPlaceholder());

    EXPECT_EQ(yunti::restoreBadges(
                  toWide(client.dir()), [](const std::string&) { return true; }, testStoreRoot())
                  .kind,
              yunti::RankOperationOutcome::Kind::Restored);
}

TEST(MainWindowClose, ClosesAnOpenPickerAndEndsTheMessageLoop) {
    for (bool target : {false, true}) {
        SCOPED_TRACE(target ? "target picker" : "present picker");
        RunningApp run;
        ASSERT_TRUE(run.loaded);
        MainWindow& main = run.main();
        pressOn(target ? main.targetBadge().hwnd() : main.presentBadge().hwnd());
        ASSERT_EQ(openPickers().size(), 1u);
        const HWND picker = openPickers()[0];

        ::PostMessageW(main.hwnd(), WM_CLOSE, 0, 0);
        EXPECT_EQ(run.app->runMessageLoop(), 0);
        EXPECT_FALSE(::IsWindow(picker));
        EXPECT_FALSE(main.isLoaded());
        EXPECT_FALSE(main.presentPicker().isLoaded());
        EXPECT_FALSE(main.targetPicker().isLoaded());
    }
}

// --- the commands ---

TEST(SwitchCommand, BeforeAnyPickAsksForTheTargetRank) {
    StockClient client;
    RunningApp run("1", client.dir());
    ASSERT_TRUE(run.loaded);
    EXPECT_EQ(boxesOf([&] { run.click(MainWindow::ChooseFolderButton); }),
              (std::vector<ShownBox>{{"选择游戏路径正确!", 64}}));
    const std::map<std::wstring, std::string> before = snapshot(client.path());

    EXPECT_EQ(boxesOf([&] { run.click(MainWindow::SwitchButton); }),
              (std::vector<ShownBox>{{"请选择要切换的军衔", 16}}));
    EXPECT_EQ(snapshot(client.path()), before);
}

// The switch step by step: the folder, a pick in each picker, "修改".
TEST(SwitchCommand, ThePickedRanksReachTheClientFiles) {
    StockClient client;
    RunningApp run("1", client.dir());
    ASSERT_TRUE(run.loaded);
    MainWindow& main = run.main();
    boxesOf([&] { run.click(MainWindow::ChooseFolderButton); });

    pressOn(main.presentBadge().hwnd());
    ASSERT_TRUE(main.presentPicker().isLoaded());
    pressOn(childAt(main.presentPicker().hwnd(), 45, 58)); // rank 12
    pressOn(main.targetBadge().hwnd());
    ASSERT_TRUE(main.targetPicker().isLoaded());
    pressOn(childAt(main.targetPicker().hwnd(), 220, 128)); // rank 37
    ASSERT_EQ(run.text(MainWindow::PresentRankEdit), "12");
    ASSERT_EQ(run.text(MainWindow::TargetRankEdit), "37");

    const std::map<std::wstring, std::string> before = snapshot(client.ui());
    EXPECT_EQ(boxesOf([&] { run.click(MainWindow::SwitchButton); }),
              (std::vector<ShownBox>{{"军衔切换成功!", 64}}));
    std::map<std::wstring, std::string> expected = before;
    for (const wchar_t* kind : {L"BigClass_", L"class_", L"sclass_"})
        expected[std::wstring(L"class\\") + kind + L"12.tga"] =
            client.stockFile(std::wstring(L"class\\") + kind + L"37.tga");
    EXPECT_EQ(snapshot(client.ui()), expected);
    // The box was owned by the main window and gave it back enabled.
    EXPECT_TRUE(::IsWindowEnabled(main.hwnd()));
}

// One skinned box at a time: an outcome that comes while one is open reaches the user in
// the system's box (through the shell) instead of being dropped.
TEST(SwitchCommand, AnOutcomeWhileABoxIsOpenGoesToTheSystemBox) {
    StockClient client;
    RunningApp run("1", client.dir());
    ASSERT_TRUE(run.loaded);
    // The switch comes from inside the box's loop, as a command reaching the program would.
    BoxDriver during({[&](HWND box) {
                         if (!::IsWindowVisible(box))
                             return false;
                         run.main().switchCommand();
                         return true;
                     }},
                     {.intervalMs = 10});
    EXPECT_EQ(boxesOf([&] { run.click(MainWindow::ChooseFolderButton); }),
              (std::vector<ShownBox>{{"选择游戏路径正确!", 64}}));
    EXPECT_TRUE(during.finished());
    EXPECT_EQ(run.shell.calls,
              (std::vector<std::string>{FakeShell::box(
                  "请选择要切换的军衔", MB_TOPMOST | MB_OK | MB_ICONHAND, "提示：")}));
    EXPECT_TRUE(::IsWindowEnabled(run.main().hwnd()));
}

// "还原" on a client the tool holds nothing for: the stock reset asks in a skinned box with
// 否 (focused) and 是. 否, or Esc, changes nothing and shows nothing more; 是 puts the stock
// badges in; the next "还原" brings the client's own files back without asking.
TEST(RestoreCommand, TheStockResetAsksInASkinnedBoxAndANoChangesNothing) {
    DropPathSaved drop;
    StockClient client(L"游戏 CF", StockClient::Badges::Genuine);
    const auto genuine = snapshot(client.path());
    RunningApp run("1", client.dir());
    ASSERT_TRUE(run.loaded);
    boxesOf([&] { run.click(MainWindow::ChooseFolderButton); });

    for (const Answer no : {Answer::Escape, Answer::Enter}) {
        const std::vector<ShownBox> shown =
            boxesOf([&] { run.click(MainWindow::RestoreButton); }, {no});
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].text.starts_with("还原会用程序自带的军衔图标替换这个客户端里的 "))
            << shown[0].text;
        EXPECT_EQ(shown[0].iconKind, 32);
        EXPECT_EQ(snapshot(client.path()), genuine);
    }

    const std::vector<ShownBox> shown =
        boxesOf([&] { run.click(MainWindow::RestoreButton); }, {Answer::TabEnter});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], (ShownBox{"还原成功!已将全部军衔图标重置", 64}));
    EXPECT_EQ(snapshot(client.ui()), client.stock());

    EXPECT_EQ(boxesOf([&] { run.click(MainWindow::RestoreButton); }),
              (std::vector<ShownBox>{{"还原成功!已将全部军衔图标重置", 64}}));
    EXPECT_EQ(snapshot(client.path()), genuine);
}

// Every outcome of "还原" reaches the player in the skinned box with its own text and
// icon: a file the game holds open stops it, a file changed since the switch makes it
// partial, a client already as it was needs nothing, and a whole restore says so.
TEST(RestoreCommand, EachOutcomeIsShownWithItsTextAndIcon) {
    StockClient client(L"游戏 CF", StockClient::Badges::Genuine);
    const auto genuine = snapshot(client.path());
    RunningApp run("1", client.dir());
    ASSERT_TRUE(run.loaded);
    boxesOf([&] { run.click(MainWindow::ChooseFolderButton); });
    auto switchRanks = [&](const char* present, const char* target) {
        yunti::setWindowText(run.control(MainWindow::PresentRankEdit), present);
        yunti::setWindowText(run.control(MainWindow::TargetRankEdit), target);
        return boxesOf([&] { run.click(MainWindow::SwitchButton); });
    };
    auto restore = [&] {
        const std::vector<ShownBox> shown = boxesOf([&] { run.click(MainWindow::RestoreButton); });
        EXPECT_EQ(shown.size(), 1u);
        return shown.empty() ? ShownBox{} : shown[0];
    };
    // Whether the box says each of `parts`; the box breaks long lines at blanks.
    auto says = [](const ShownBox& box, std::initializer_list<std::string> parts) {
        auto unbroken = [](std::string text) {
            std::erase_if(text, [](char c) { return c == '\n' || c == ' '; });
            return text;
        };
        return std::ranges::all_of(parts, [&](const std::string& part) {
            return unbroken(box.text).find(unbroken(part)) != std::string::npos;
        });
    };
    const std::wstring held = client.badge(L"class_", 12);
    ASSERT_EQ(switchRanks("12", "37"), (std::vector<ShownBox>{{"军衔切换成功!", 64}}));
    const auto switched = snapshot(client.path());

    {
        SCOPED_TRACE("a file held open");
        skinui::UniqueFile holder(
            ::CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(holder);
        const ShownBox box = restore();
        EXPECT_EQ(box.iconKind, 16);
        EXPECT_TRUE(says(box, {toUtf8(held), "未作任何改动。请关闭游戏后重试。"})) << box.text;
    }
    EXPECT_EQ(snapshot(client.path()), switched);
    {
        SCOPED_TRACE("a file changed since the switch");
        writeFile(held, std::string("patched by the game"));
        const ShownBox box = restore();
        EXPECT_EQ(box.iconKind, 48);
        EXPECT_TRUE(says(box, {"还原完成：2 个文件已恢复为原文件。", toUtf8(held)})) << box.text;
        EXPECT_EQ(readFile(held), "patched by the game");
    }
    {
        SCOPED_TRACE("nothing left to restore");
        writeFile(held, client.installedBadge(L"class_", 12));
        EXPECT_EQ(restore(), (ShownBox{"军衔图标已是原来的，无需还原。", 64}));
        EXPECT_EQ(snapshot(client.path()), genuine);
    }
    {
        SCOPED_TRACE("a whole restore");
        ASSERT_EQ(switchRanks("20", "50"), (std::vector<ShownBox>{{"军衔切换成功!", 64}}));
        EXPECT_EQ(restore(), (ShownBox{"还原成功!已将全部军衔图标重置", 64}));
        EXPECT_EQ(snapshot(client.path()), genuine);
    }
}

// An outcome that names a file under a long folder fits on the screen: the box breaks the
// text into lines and lies wholly inside the work area of the main window's monitor, no
// wider than half of it.
TEST(SwitchCommand, AnOutcomeNamingALongPathFitsOnTheScreen) {
    StockClient client(L"腾讯游戏\\穿越火线 CrossFire 客户端安装目录\\一个名字很长很长的文件夹\\"
                       L"再往下一层的文件夹");
    const std::wstring missing = client.badge(L"BigClass_", 37);
    ::DeleteFileW(missing.c_str());
    RunningApp run("1", client.dir());
    ASSERT_TRUE(run.loaded);
    yunti::setWindowText(run.control(MainWindow::ClientDirEdit), client.dir());
    yunti::setWindowText(run.control(MainWindow::TargetRankEdit), "37");
    const RECT work = skinui::monitorAreasOf(run.main().hwnd()).work;

    BoxAnswerer answerer(L"message_box_long_path.png");
    run.click(MainWindow::SwitchButton);
    ASSERT_EQ(answerer.shown.size(), 1u);
    const std::string& text = answerer.shown[0].text;
    EXPECT_EQ(answerer.shown[0].iconKind, 16);
    // Every character of the path is there; a line may end at one of its blanks.
    auto unbroken = [](std::string lines) {
        std::erase_if(lines, [](char c) { return c == '\n' || c == ' '; });
        return lines;
    };
    EXPECT_NE(unbroken(text).find(unbroken(toUtf8(missing))), std::string::npos) << text;
    EXPECT_NE(text.find('\n'), std::string::npos) << "one long line: " << text;
    const RECT& r = answerer.rects[0];
    EXPECT_LE(r.right - r.left, skinui::maxBoxWidth(work));
    EXPECT_GE(r.left, work.left);
    EXPECT_GE(r.top, work.top);
    EXPECT_LE(r.right, work.right);
    EXPECT_LE(r.bottom, work.bottom);
}

TEST(ChooseFolder, WritesTheChosenFolderAndSaysWhetherItIsAClient) {
    StockClient client;
    TempFolder notAClient(L"不是 客户端");
    struct Case {
        const char* name;
        std::string chosen;
        ShownBox expected;
    } cases[] = {
        {"a client folder", client.dir(), {"选择游戏路径正确!", 64}},
        {"cancelled", "", {"选择游戏路径错误!", 48}},
        {"a folder without the client", toUtf8(notAClient.path()), {"选择游戏路径错误!", 48}},
        {"a folder that does not exist", client.dir() + "\\gone", {"选择游戏路径错误!", 48}},
    };
    RunningApp run;
    ASSERT_TRUE(run.loaded);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        yunti::setWindowText(run.control(MainWindow::ClientDirEdit), "D:\\earlier choice");
        run.browser.answer = c.chosen;
        const int callsBefore = run.browser.calls;
        EXPECT_EQ(boxesOf([&] { run.click(MainWindow::ChooseFolderButton); }),
                  std::vector<ShownBox>{c.expected});
        EXPECT_EQ(run.browser.calls, callsBefore + 1);
        EXPECT_EQ(run.browser.lastOwner, run.main().hwnd()) << "the dialog is the main window's";
        EXPECT_EQ(run.browser.lastTitle, "请选择目录");
        EXPECT_EQ(run.text(MainWindow::ClientDirEdit), c.chosen);
    }
}

TEST(AboutButton, ShowsTheAboutTextWithoutAnIcon) {
    RunningApp run;
    ASSERT_TRUE(run.loaded);
    const std::vector<ShownBox> shown = boxesOf([&] { run.click(MainWindow::AboutButton); });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find("云梯助手"), std::string::npos) << shown[0].text;
    EXPECT_EQ(shown[0].iconKind, 0);
}

// --- the keyboard ---

// The program's own loop (its dialog keys included), for pumpUntil.
Dispatch loopOf(Application& app) {
    return [&app](MSG& message) { app.dispatchMessage(message); };
}

// Presses and releases each key in turn through the system's input queue, the way the
// keyboard does (Shift held around it when asked), and lets the program's loop handle it.
void pressKeys(Application& app, std::vector<WORD> keys, bool shift = false) {
    for (WORD key : keys)
        EXPECT_TRUE(
            pumpUntil(shift ? realKeys({VK_SHIFT, key}) : realKeys({key}), 5000, loopOf(app)))
            << "key " << key << " never reached the program";
}

// The main window in front with the keyboard focus, as after a start.
void bringToFront(RunningApp& run) {
    const HWND main = run.main().hwnd();
    ::SetForegroundWindow(main);
    ::SetFocus(main);
    ASSERT_TRUE(pumpUntil([&] { return ::GetForegroundWindow() == main; }, 5000, loopOf(*run.app)));
}

TEST(Keyboard, TabGoesRoundTheControlsBothWaysAndTheFocusedButtonShowsIt) {
    RunningApp run;
    ASSERT_TRUE(run.loaded);
    MainWindow& main = run.main();
    bringToFront(run);
    const std::vector<std::pair<const char*, HWND>> order = {
        {"folder field", run.control(MainWindow::ClientDirEdit)},
        {"选择目录", run.control(MainWindow::ChooseFolderButton)},
        {"present badge", main.presentBadge().hwnd()},
        {"target badge", main.targetBadge().hwnd()},
        {"还原", run.control(MainWindow::RestoreButton)},
        {"修改", run.control(MainWindow::SwitchButton)},
    };
    // Forwards twice round and on to the folder field: the rank fields and the about button
    // are never reached.
    for (int i = 0; i <= 2 * static_cast<int>(order.size()); ++i) {
        const auto& [name, expected] = order[i % order.size()];
        SCOPED_TRACE(std::string("Tab to ") + name);
        pressKeys(*run.app, {VK_TAB});
        EXPECT_EQ(::GetFocus(), expected);
    }
    // Backwards from the folder field: 修改 first.
    for (int i = 0; i < static_cast<int>(order.size()); ++i) {
        const auto& [name, expected] = order[order.size() - 1 - i];
        SCOPED_TRACE(std::string("Shift+Tab to ") + name);
        pressKeys(*run.app, {VK_TAB}, true);
        EXPECT_EQ(::GetFocus(), expected);
    }

    // The focused button and badge look different from themselves unfocused.
    const HWND switchButton = run.control(MainWindow::SwitchButton);
    const HWND badge = main.presentBadge().hwnd();
    pressKeys(*run.app, {VK_TAB}, true);
    ASSERT_EQ(::GetFocus(), switchButton);
    const std::vector<std::uint32_t> buttonFocused = printedPixels(switchButton);
    const std::vector<std::uint32_t> badgeUnfocused = printedPixels(badge);
    for (int i = 0; i < 3; ++i)
        pressKeys(*run.app, {VK_TAB}, true);
    ASSERT_EQ(::GetFocus(), badge);
    EXPECT_NE(printedPixels(switchButton), buttonFocused) << "修改 shows no focus cue";
    EXPECT_NE(printedPixels(badge), badgeUnfocused) << "the badge shows no focus cue";
}

TEST(Keyboard, SpaceAndEnterPressTheFocusedButtonOnce) {
    StockClient client;
    RunningApp run("1", client.dir());
    ASSERT_TRUE(run.loaded);
    bringToFront(run);
    const HWND choose = run.control(MainWindow::ChooseFolderButton);

    pressKeys(*run.app, {VK_TAB, VK_TAB});
    ASSERT_EQ(::GetFocus(), choose);
    EXPECT_EQ(boxesOf([&] { pressKeys(*run.app, {VK_SPACE}); }),
              (std::vector<ShownBox>{{"选择游戏路径正确!", 64}}));
    EXPECT_EQ(run.browser.calls, 1);
    EXPECT_EQ(run.text(MainWindow::ClientDirEdit), client.dir());
    EXPECT_EQ(::GetFocus(), choose) << "the focus did not come back after the message box";

    // Enter on 修改; before any pick it asks for the target rank.
    pressKeys(*run.app, {VK_TAB, VK_TAB}, true);
    ASSERT_EQ(::GetFocus(), run.control(MainWindow::SwitchButton));
    EXPECT_EQ(boxesOf([&] { pressKeys(*run.app, {VK_RETURN}); }),
              (std::vector<ShownBox>{{"请选择要切换的军衔", 16}}));
    EXPECT_EQ(::GetFocus(), run.control(MainWindow::SwitchButton));
    EXPECT_EQ(run.browser.calls, 1);
}

TEST(Keyboard, ABadgeOpensItsPickerWhereArrowsMoveAndSpaceOrEnterPicks) {
    RunningApp run;
    ASSERT_TRUE(run.loaded);
    MainWindow& main = run.main();
    bringToFront(run);
    const HWND presentBadge = main.presentBadge().hwnd();
    const HWND targetBadge = main.targetBadge().hwnd();
    pressKeys(*run.app, {VK_TAB, VK_TAB, VK_TAB});
    ASSERT_EQ(::GetFocus(), presentBadge);

    // Space opens the present picker; the first arrow focuses rank 1, then the grid.
    pressKeys(*run.app, {VK_SPACE});
    RankPicker& present = main.presentPicker();
    ASSERT_TRUE(present.isLoaded());
    const std::vector<std::pair<WORD, int>> moves = {
        {VK_RIGHT, 1}, {VK_RIGHT, 2}, {VK_RIGHT, 3}, {VK_DOWN, 13}, {VK_LEFT, 12}};
    for (const auto& [key, rank] : moves) {
        pressKeys(*run.app, {key});
        EXPECT_EQ(present.focusedRank(), rank);
    }
    pressKeys(*run.app, {VK_RETURN});
    EXPECT_FALSE(present.isLoaded());
    EXPECT_EQ(run.text(MainWindow::PresentRankEdit), "12");
    EXPECT_EQ(main.presentBadge().picture(), main.pictures().badge(12));
    EXPECT_EQ(::GetFocus(), presentBadge) << "the focus did not come back to the badge";

    // Enter opens the target picker; rank 37 is three rows down and six columns right of 1.
    pressKeys(*run.app, {VK_TAB});
    ASSERT_EQ(::GetFocus(), targetBadge);
    pressKeys(*run.app, {VK_RETURN});
    RankPicker& target = main.targetPicker();
    ASSERT_TRUE(target.isLoaded());
    pressKeys(*run.app, {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT,
                         VK_RIGHT, VK_RIGHT});
    EXPECT_EQ(target.focusedRank(), 37);
    pressKeys(*run.app, {VK_SPACE});
    EXPECT_FALSE(target.isLoaded());
    EXPECT_EQ(run.text(MainWindow::TargetRankEdit), "37");

    // Esc closes a picker without a pick, in the picker and in the main window.
    pressKeys(*run.app, {VK_SPACE});
    ASSERT_TRUE(target.isLoaded());
    pressKeys(*run.app, {VK_DOWN, VK_ESCAPE});
    EXPECT_FALSE(target.isLoaded());
    EXPECT_EQ(run.text(MainWindow::TargetRankEdit), "37");
    EXPECT_EQ(::GetFocus(), targetBadge);
    pressKeys(*run.app, {VK_SPACE});
    ASSERT_TRUE(target.isLoaded());
    bringToFront(run);
    pressKeys(*run.app, {VK_ESCAPE});
    EXPECT_FALSE(target.isLoaded());
    EXPECT_TRUE(openPickers().empty());
}

// A held Enter presses once. Its repeats (WM_KEYDOWN with bit 30, "was down", set), posted
// to the focused window the way the system delivers them while the key is held, press
// nothing more: not the button that took the press, nor the badge the focus comes back to
// after a pick in the picker.
TEST(Keyboard, AHeldEnterPressesOnce) {
    RunningApp run;
    ASSERT_TRUE(run.loaded);
    MainWindow& main = run.main();
    bringToFront(run);
    auto holdEnter = [&] {
        EXPECT_TRUE(pumpUntil(realKey(VK_RETURN, true), 5000, loopOf(*run.app)));
        for (int repeat = 0; repeat < 3; ++repeat)
            ::PostMessageW(::GetFocus(), WM_KEYDOWN, VK_RETURN, 0x401C0001);
        pumpMessages(loopOf(*run.app));
        EXPECT_TRUE(pumpUntil(realKey(VK_RETURN, false), 5000, loopOf(*run.app)));
    };

    // 修改 without a client folder: one notice asking for the folder.
    pressKeys(*run.app, {VK_TAB});
    pressKeys(*run.app, {VK_TAB}, true);
    ASSERT_EQ(::GetFocus(), run.control(MainWindow::SwitchButton));
    EXPECT_EQ(boxesOf(holdEnter), (std::vector<ShownBox>{{"请先选择游戏路径!", 16}}));
    EXPECT_EQ(::GetFocus(), run.control(MainWindow::SwitchButton));

    // Rank 2 in the present picker: picked, and the picker stays closed.
    pressKeys(*run.app, {VK_TAB, VK_TAB, VK_TAB});
    ASSERT_EQ(::GetFocus(), main.presentBadge().hwnd());
    pressKeys(*run.app, {VK_SPACE, VK_RIGHT, VK_RIGHT});
    ASSERT_EQ(main.presentPicker().focusedRank(), 2);
    holdEnter();
    EXPECT_EQ(run.text(MainWindow::PresentRankEdit), "2");
    EXPECT_EQ(::GetFocus(), main.presentBadge().hwnd());
    EXPECT_FALSE(main.presentPicker().isLoaded()) << "a repeat opened the picker again";
}

TEST(Keyboard, ArrowsStayInsideTheGridAtItsEdges) {
    struct Case {
        int rank;
        WPARAM key;
        int expected;
    } cases[] = {
        {1, VK_LEFT, 1},    {1, VK_UP, 1},       {1, VK_RIGHT, 2},    {1, VK_DOWN, 11},
        {10, VK_RIGHT, 10}, {11, VK_LEFT, 11},   {20, VK_RIGHT, 20},  {37, VK_UP, 27},
        {93, VK_DOWN, 103}, {94, VK_DOWN, 94},   {100, VK_DOWN, 100}, {103, VK_RIGHT, 103},
        {101, VK_UP, 91},   {102, VK_LEFT, 101}, {37, VK_SPACE, 37},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RankPicker::rankAfterArrow(c.rank, c.key), c.expected)
            << c.rank << " key " << c.key;
}

// --- start-up ---

TEST(Startup, ExactlyOneGoesOnWithTheSkinnedCaptionedMainWindow) {
    RunningApp run("1");
    ASSERT_TRUE(run.loaded);
    const HWND main = run.main().hwnd();
    EXPECT_TRUE(::IsWindowVisible(main));
    EXPECT_NE(skinui::findWindowIndex(main), 0) << "the main window is not skinned";
    EXPECT_EQ(toUtf8(testing_support::windowText(main)), kMainCaption);
    EXPECT_TRUE(run.shell.calls.empty());
    EXPECT_EQ(run.requests().size(), 1u);
    EXPECT_EQ(run.app->versionTexts().local, "1");
    EXPECT_EQ(run.app->versionTexts().remote, "1");
    EXPECT_FALSE(run.app->exitRoutineRan());
    // The rank texts as the form gives them.
    EXPECT_EQ(run.text(MainWindow::PresentRankEdit), "1");
    EXPECT_EQ(run.text(MainWindow::TargetRankEdit), "");
    EXPECT_EQ(run.text(MainWindow::ClientDirEdit), "");
}

// Any other answer of the server sends the user to the download page and ends the program
// before the main window is shown, skinned or the archive dropped.
TEST(Startup, AnyOtherVersionTextEndsWithTheNoticesThePageAndExitZero) {
    const std::vector<NoticeScript>& scripts = noticeScripts();
    struct Case {
        const char* name;
        std::string body;
        const NoticeScript& answered;
    } cases[] = {
        {"one and a line break", "1\r\n", scripts[0]},
        {"leading blank", " 1", scripts[1]},
        {"two", "2", scripts[2]},
        {"empty body", "", scripts[0]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(c.answered.name);
        DropPathSaved drop;
        const auto server = std::make_unique<LocalHttpServer>(200, c.body);
        FakeShell shell(c.answered.answers);
        Application::Settings settings = testSettings(shell, server->url());
        {
            Application app(std::move(settings));
            bool exitRoutineBeforeExit = false;
            shell.onExit = [&] { exitRoutineBeforeExit = app.exitRoutineRan(); };
            app.startLibrary();
            EXPECT_FALSE(app.loadMainWindow());
            EXPECT_EQ(shell.calls, c.answered.calls);
            EXPECT_TRUE(exitRoutineBeforeExit) << "the exit routine did not run before the end";
            EXPECT_FALSE(shell.mainWindowShownDuringNotice);
            EXPECT_FALSE(app.mainWindow()->isLoaded());
            EXPECT_EQ(server->requests().size(), 1u);
            // After the exit routine nothing loads again.
            EXPECT_FALSE(app.loadMainWindow());
            EXPECT_EQ(shell.calls, c.answered.calls);
        }
        renewLibraryObjects();
        dropPendingQuit();
        EXPECT_FALSE(exists(DropPathSaved::path())) << "the archive was dropped after all";
    }
}

// A version GET that fails is no newer version: the notice says what went wrong, and 取消
// ends the program (the exit routine first, exit code 1) with no download page, before the
// main window is shown, skinned or the archive dropped.
TEST(Startup, AFailedVersionFetchSaysSoAndCancelEndsWithoutThePage) {
    using Behaviour = LocalHttpServer::Behaviour;
    struct Case {
        const char* name;
        std::function<std::unique_ptr<LocalHttpServer>()> server; // null: nothing listens
        std::string notice;
    } cases[] = {
        {"refused", nullptr, "无法连接版本服务器，请检查网络后重试。"},
        {"never answers", [] { return std::make_unique<LocalHttpServer>(Behaviour::Silent); },
         "版本服务器没有响应，请检查网络后重试。"},
        {"not found", [] { return std::make_unique<LocalHttpServer>(404, "1"); },
         "版本服务器出错（HTTP 404），请稍后重试。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DropPathSaved drop;
        const std::unique_ptr<LocalHttpServer> server = c.server ? c.server() : nullptr;
        FakeShell shell;
        shell.answers = {IDCANCEL};
        Application::Settings settings = testSettings(
            shell,
            server ? server->url()
                   : "http://127.0.0.1:" + std::to_string(LocalHttpServer::closedPort()) + "/v");
        {
            Application app(std::move(settings));
            bool exitRoutineBeforeExit = false;
            shell.onExit = [&] { exitRoutineBeforeExit = app.exitRoutineRan(); };
            app.startLibrary();
            app.startVersionFetch();
            EXPECT_FALSE(app.loadMainWindow());
            EXPECT_EQ(shell.calls,
                      (std::vector<std::string>{FakeShell::box(c.notice, kRetryCancel), "exit 1"}));
            EXPECT_TRUE(exitRoutineBeforeExit) << "the exit routine did not run before the end";
            EXPECT_FALSE(shell.mainWindowShownDuringNotice);
            EXPECT_FALSE(app.mainWindow()->isLoaded());
            EXPECT_EQ(app.versionTexts().remote, "");
        }
        renewLibraryObjects();
        dropPendingQuit();
        EXPECT_FALSE(exists(DropPathSaved::path())) << "the archive was dropped after all";
    }
}

// 重试 makes a new request; a server that answers "1" by then lets the program go on as at
// any start.
TEST(Startup, RetryAfterAFailedFetchAsksAgainAndGoesOn) {
    const unsigned short port = LocalHttpServer::closedPort();
    std::unique_ptr<LocalHttpServer> server;
    FakeShell shell;
    shell.answers = {IDRETRY};
    shell.beforeAnswer = [&] {
        server = std::make_unique<LocalHttpServer>(LocalHttpServer::FixedPort{port}, 200, "1");
    };
    Application::Settings settings =
        testSettings(shell, "http://127.0.0.1:" + std::to_string(port) + "/yunti/version.txt");
    {
        Application app(std::move(settings));
        app.startLibrary();
        app.startVersionFetch();
        ASSERT_TRUE(app.loadMainWindow());
        EXPECT_EQ(shell.calls, (std::vector<std::string>{FakeShell::box(
                                   "无法连接版本服务器，请检查网络后重试。",
                                   MB_RETRYCANCEL | MB_ICONWARNING | MB_TASKMODAL)}));
        ASSERT_TRUE(server);
        EXPECT_EQ(server->requests().size(), 1u);
        EXPECT_EQ(app.versionTexts().remote, "1");
        const HWND main = app.mainWindow()->hwnd();
        EXPECT_TRUE(::IsWindowVisible(main));
        EXPECT_NE(skinui::findWindowIndex(main), 0) << "the main window is not skinned";
    }
    renewLibraryObjects();
    dropPendingQuit();
}

// The program starts the version GET before it makes the main window: the created event
// waits for that request's answer instead of asking again, and the window still stays
// hidden until the answer is known.
TEST(Startup, TheVersionCheckUsesTheRequestStartedBeforeTheWindow) {
    struct Case {
        const char* body;
        bool goesOn;
        std::vector<std::string> expected;
    } cases[] = {
        {"1", true, {}},
        {"2", false, {FakeShell::box(kFirst, kQuestion), "open " + kPage, "exit 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        DropPathSaved drop;
        LocalHttpServer server(200, c.body);
        FakeShell shell;
        shell.answers = {IDYES};
        Application::Settings settings = testSettings(shell, server.url());
        {
            Application app(std::move(settings));
            app.startLibrary();
            app.startVersionFetch();
            // Answered before the window is even made.
            EXPECT_TRUE(waitUntil([&] { return server.requests().size() == 1; }, 5000));
            EXPECT_EQ(app.loadMainWindow(), c.goesOn);
            EXPECT_EQ(server.requests().size(), 1u) << "the created event asked again";
            EXPECT_EQ(shell.calls, c.expected);
            EXPECT_FALSE(shell.mainWindowShownDuringNotice);
            if (c.goesOn) {
                EXPECT_EQ(app.versionTexts().remote, "1");
                const HWND main = app.mainWindow()->hwnd();
                EXPECT_TRUE(::IsWindowVisible(main));
                EXPECT_NE(skinui::findWindowIndex(main), 0) << "the main window is not skinned";
            }
        }
        renewLibraryObjects();
        dropPendingQuit();
    }
}

// A switch cut off in an earlier run is put right at start-up before the version check, so
// a start that ends at the update notice (here the server names another version) repairs
// it too.
TEST(Startup, ASwitchCutOffEarlierIsPutRightBeforeTheVersionCheck) {
    DropPathSaved drop;
    StockClient client(L"游戏 CF", StockClient::Badges::Genuine);
    const auto genuine = snapshot(client.path());
    // The helper's switch 12 -> 50 in the tests' store root, cut off after its 8th change on
    // disk: some badges moved aside, the journal not yet committed.
    const std::wstring helper = L"\"" + programFolder() +
                                L"\\replacement_crash_helper.exe\" switch \"" + client.path() +
                                L"\" \"" + testStoreRoot() + L"\" 12 50 8";
    ASSERT_GE(runProgram(helper), 100u) << "the helper did not cut itself off";
    ASSERT_NE(snapshot(client.path()), genuine);

    LocalHttpServer server(200, "2");
    FakeShell shell;
    shell.answers = {IDYES};
    Application::Settings settings = testSettings(shell, server.url());
    {
        Application app(std::move(settings));
        EXPECT_EQ(app.run(), 0);
        EXPECT_EQ(shell.calls.back(), "exit 0");
    }
    renewLibraryObjects();
    dropPendingQuit();
    EXPECT_EQ(snapshot(client.path()), genuine);
}

TEST(Startup, DropsTheArchiveOnlyWhereNothingOfThatNameIs) {
    const std::span<const std::uint8_t> stock = stockBadgeArchive();
    ASSERT_FALSE(stock.empty());
    {
        SCOPED_TRACE("absent");
        DropPathSaved drop;
        RunningApp run;
        ASSERT_TRUE(run.loaded);
        ASSERT_TRUE(exists(drop.path()));
        EXPECT_EQ(readFile(drop.path()), std::string(stock.begin(), stock.end()));
    }
    {
        SCOPED_TRACE("present");
        DropPathSaved drop;
        const std::string earlier = "an archive the user put there";
        writeFile(drop.path(), earlier);
        // Written long ago, so that a write now would show in its time.
        const FILETIME longAgo{0x256D4000u, 0x01BF53EBu}; // 2000-01-01
        {
            skinui::UniqueFile file(::CreateFileW(drop.path().c_str(), FILE_WRITE_ATTRIBUTES, 0,
                                                  nullptr, OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(::SetFileTime(file.get(), nullptr, nullptr, &longAgo));
        }
        RunningApp run;
        ASSERT_TRUE(run.loaded);
        EXPECT_EQ(readFile(drop.path()), earlier);
        WIN32_FILE_ATTRIBUTE_DATA after{};
        ASSERT_TRUE(::GetFileAttributesExW(drop.path().c_str(), GetFileExInfoStandard, &after));
        EXPECT_EQ(::CompareFileTime(&longAgo, &after.ftLastWriteTime), 0)
            << "the file was written again";
    }
}

} // namespace

// --- the windows at the display's scale ---
// The app_windows_at_scale_test entry runs these at 96, 120, 144 and 192 DPI (tools/test.sh):
// the windows' sizes, places and fonts at this run's scale, the badges drawn for it, texts
// that fit, and a move to every other scale with WM_DPICHANGED. At 150 and 200 % the main
// window, a picker with a client's badges (and one with the program's) and a message box are
// kept as screenshots in <build>/artifacts.

namespace {

constexpr int kOtherDpis[] = {96, 120, 144, 168, 192};

// A child window's place in its parent.
RECT placeOf(HWND child) {
    RECT r = windowRect(child);
    ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

RECT scaledPlace(const skinui::DisplayScale& scale, int x, int y, int width, int height) {
    return RECT{scale.px(x), scale.px(y), scale.px(x + width), scale.px(y + height)};
}

// A badge box: its corner where px() puts it, and square, px(30) a side.
RECT badgePlace(const skinui::DisplayScale& scale, int x, int y) {
    return RECT{scale.px(x), scale.px(y), scale.px(x) + scale.px(30), scale.px(y) + scale.px(30)};
}

std::string describe(const RECT& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
           std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

// The height a control's font asks for (lfHeight), and whether its text fits its box.
int fontHeightOf(HWND control) {
    LOGFONTW font{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font,
                 &font);
    return font.lfHeight;
}

::testing::AssertionResult textFits(HWND control) {
    const std::wstring text = toWide(yunti::windowText(control));
    HDC dc = ::GetDC(control);
    const HGDIOBJ old =
        ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(control, dc);
    RECT client{};
    ::GetClientRect(control, &client);
    if (size.cx <= client.right && size.cy <= client.bottom)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << toUtf8(text) << " takes " << size.cx << " x " << size.cy
                                         << " in " << client.right << " x " << client.bottom;
}

// Every control of the main window at its place and in its font at `scale`.
void expectMainWindowAt(MainWindow& main, const skinui::DisplayScale& scale) {
    const RECT r = windowRect(main.hwnd());
    EXPECT_EQ(r.right - r.left, scale.px(MainWindow::kWidth));
    EXPECT_EQ(r.bottom - r.top, scale.px(MainWindow::kHeight));
    struct Control {
        MainWindow::ControlId id;
        int x, y, width, height;
        int font;
    } controls[] = {
        {MainWindow::ClientDirEdit, 25, 52, 290, 24, 12},
        {MainWindow::ChooseFolderButton, 322, 52, 75, 24, 12},
        {MainWindow::PresentRankLabel, 42, 95, 96, 24, 12},
        {MainWindow::TargetRankLabel, 215, 95, 96, 24, 12},
        {MainWindow::RestoreButton, 45, 144, 120, 24, 12},
        {MainWindow::SwitchButton, 255, 144, 120, 24, 12},
        {MainWindow::PresentRankEdit, 436, 108, 85, 16, 12},
        {MainWindow::TargetRankEdit, 436, 131, 85, 17, 12},
        {MainWindow::AboutButton, 1296, 202, 20, 20, 14},
    };
    for (const Control& c : controls) {
        const HWND control = main.control(c.id);
        SCOPED_TRACE(c.id);
        EXPECT_EQ(describe(placeOf(control)),
                  describe(scaledPlace(scale, c.x, c.y, c.width, c.height)));
        EXPECT_EQ(fontHeightOf(control), -scale.px(c.font));
        // The rank fields are storage outside the window, lower than their font at any scale.
        if (c.id != MainWindow::PresentRankEdit && c.id != MainWindow::TargetRankEdit) {
            EXPECT_TRUE(textFits(control));
        }
    }
    EXPECT_EQ(describe(placeOf(main.presentBadge().hwnd())), describe(badgePlace(scale, 144, 92)));
    EXPECT_EQ(describe(placeOf(main.targetBadge().hwnd())), describe(badgePlace(scale, 317, 92)));
}

// How many pixels of what a picture box shows differ from its picture, drawn for the box's
// scale, laid over the skin behind the box; -1 when the picture has no variant drawn for
// exactly this scale (then it is reduced from a larger one and not compared).
int badgeMismatches(HWND box, const Picture& picture, const skinui::DisplayScale& scale) {
    const skinui::SkinImage* variant = picture->variantFor(scale);
    if (!variant || picture->variantPercent(scale) != scale.percent())
        return -1;
    const HWND window = ::GetAncestor(box, GA_ROOT);
    const skinui::WindowRecord* record = skinui::windowRecord(skinui::findWindowIndex(window));
    if (!record)
        return -1;
    const RECT at = placeOf(box);
    const std::vector<std::uint32_t> shown = printedPixels(box);
    const int width = at.right - at.left;
    int mismatches = 0;
    for (int y = 0; y < at.bottom - at.top; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t s = variant->pixel(x, y);
            const std::uint32_t bg = record->frame.pixel(at.left + x, at.top + y);
            const int a = static_cast<int>(s >> 24);
            std::uint32_t expected = 0;
            for (int shift : {0, 8, 16}) {
                const int channel = (static_cast<int>((s >> shift) & 0xFF) * a +
                                     static_cast<int>((bg >> shift) & 0xFF) * (255 - a)) /
                                    255;
                expected |= static_cast<std::uint32_t>(channel) << shift;
            }
            mismatches += !colorNear(shown[static_cast<std::size_t>(y) * width + x], expected, 3);
        }
    return mismatches;
}

// The screenshots of this run: dpi-150-main.png and so on, at 150 and 200 % only.
void keepScreenshot(HWND window, const std::wstring& what) {
    const int percent = skinui::DisplayScale(runDpi()).percent();
    if (percent != 150 && percent != 200)
        return;
    ::RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    pumpUntil([] { return false; }, 150);
    EXPECT_TRUE(saveScreenshot(window, L"dpi-" + std::to_wstring(percent) + L"-" + what + L".png"));
}

void sendDpiChange(HWND window, int dpi) {
    RECT r = windowRect(window);
    SIZE size{};
    ::SendMessageW(window, 0x02E4 /* WM_GETDPISCALEDSIZE */, dpi, reinterpret_cast<LPARAM>(&size));
    RECT suggested{r.left, r.top, r.left + size.cx, r.top + size.cy};
    ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                   reinterpret_cast<LPARAM>(&suggested));
}

} // namespace

TEST(AppWindowsAtScale, TheMainWindowAndItsControlsAtEveryScale) {
    const skinui::DisplayScale scale(runDpi());
    RunningApp run;
    ASSERT_TRUE(run.loaded);
    MainWindow& main = run.main();
    EXPECT_EQ(main.scale(), scale) << "made at its monitor's scale";
    EXPECT_EQ(windowRect(main.hwnd()).left, scale.px(MainWindow::kFormPlace.x));
    expectMainWindowAt(main, scale);
    EXPECT_EQ(
        badgeMismatches(main.presentBadge().hwnd(), main.pictures().badge(1), scale),
        scale.percent() % 50 == 0 ? 0 : -1);
    keepScreenshot(main.hwnd(), L"main");

    // Moved to a monitor of every other scale, and back.
    for (int dpi : kOtherDpis) {
        SCOPED_TRACE(dpi);
        sendDpiChange(main.hwnd(), dpi);
        expectMainWindowAt(main, skinui::DisplayScale(dpi));
    }
    sendDpiChange(main.hwnd(), scale.dpi());
    expectMainWindowAt(main, scale);
}

TEST(AppWindowsAtScale, APickerWithTheProgramsAndAClientsBadges) {
    const skinui::DisplayScale scale(runDpi());
    StockClient client;
    RunningApp run;
    ASSERT_TRUE(run.loaded);
    MainWindow& main = run.main();
    // At the screen's left edge, so that the picker beside it is on the screen for its
    // screenshot at 200 % too.
    ::SetWindowPos(main.hwnd(), nullptr, 0, scale.px(MainWindow::kFormPlace.y), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RankPicker& picker = main.presentPicker();
    pressOn(main.presentBadge().hwnd());
    ASSERT_TRUE(picker.isLoaded());
    EXPECT_EQ(picker.scale(), scale);
    const RECT r = windowRect(picker.hwnd());
    EXPECT_EQ(r.right - r.left, scale.px(RankPicker::kWidth));
    EXPECT_EQ(r.bottom - r.top, scale.px(RankPicker::kHeight));
    const RECT m = windowRect(main.hwnd());
    EXPECT_EQ(r.left, m.right - scale.px(RankPicker::kOverlap));
    EXPECT_EQ(describe(placeOf(picker.hintLabel())),
              describe(scaledPlace(scale, 115, 384, 228, 16)));
    EXPECT_TRUE(textFits(picker.hintLabel()));
    for (int rank : {1, 10, 37, 101, 103}) {
        SCOPED_TRACE(rank);
        const POINT origin = RankPicker::badgeOrigin(rank);
        const HWND box = picker.badgeBox(rank)->hwnd();
        EXPECT_EQ(describe(placeOf(box)), describe(badgePlace(scale, origin.x, origin.y)));
        // The program's badge, drawn for this scale, pixel for pixel where it is drawn at it.
        EXPECT_EQ(badgeMismatches(box, main.pictures().badge(rank), scale),
                  scale.percent() % 50 == 0 ? 0 : -1);
    }
    keepScreenshot(picker.hwnd(), L"picker-own");
    pressOn(main.presentBadge().hwnd());

    // A client's badges, decoded at the size each box has on the screen.
    yunti::setWindowText(run.control(MainWindow::ClientDirEdit), client.dir());
    pressOn(main.presentBadge().hwnd());
    ASSERT_TRUE(picker.isLoaded());
    ASSERT_TRUE(pumpUntil([&] { return !picker.decodingClientBadges(); }));
    for (int rank = 1; rank <= kRankCount; ++rank) {
        const PictureBox& box = *picker.badgeBox(rank);
        RECT client{};
        ::GetClientRect(box.hwnd(), &client);
        ASSERT_NE(box.picture(), main.pictures().badge(rank)) << rank << ": the client's";
        const skinui::SkinImage* image = box.picture()->variantFor(scale);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width(), client.right) << rank << ": made for its box, not resized";
    }
    keepScreenshot(picker.hwnd(), L"picker-client");
}

// What the skinned message box open now shows, read from inside its modal loop; the box
// is then confirmed with Enter.
struct BoxAtScale {
    RECT window{};
    RECT label{}, button{};
    bool textFits = false;

    void read(HWND box) {
        skinui::MessageBoxObjects& objects = skinui::Library::instance().messageBox;
        window = windowRect(box);
        const auto asRect = [](const skinui::RectF& f) {
            return RECT{static_cast<LONG>(f.x), static_cast<LONG>(f.y),
                        static_cast<LONG>(f.x + f.width), static_cast<LONG>(f.y + f.height)};
        };
        label = asRect(objects.label->pixelBounds());
        button = asRect(objects.buttons[0]->pixelBounds());
        const skinui::WindowRecord* record = skinui::windowRecord(skinui::findWindowIndex(box));
        const skinui::DisplayScale scale = record->scale;
        skinui::SkinStringFormat format;
        format.useGenericTypographic();
        const skinui::RectF given = objects.label->getBounds();
        const skinui::RectF text = scale.rect(
            skinui::makeRectF(given.x + 2, given.y + 2, given.width - 4, given.height - 4));
        if (const auto measured =
                skinui::measureString(record->frame.graphics(), objects.label->text(),
                                      objects.label->font(), format.handle(), skinui::RectF{}))
            textFits = measured->width <= text.width && measured->height <= text.height;
        keepScreenshot(box, L"message-box");
        ::PostMessageW(box, WM_KEYDOWN, VK_RETURN, 0);
        ::PostMessageW(box, WM_KEYUP, VK_RETURN, 0);
    }
};

TEST(AppWindowsAtScale, AMessageBoxOfTheMainWindow) {
    const skinui::DisplayScale scale(runDpi());
    RunningApp run; // the folder dialog answers nothing: "选择游戏路径错误!"
    ASSERT_TRUE(run.loaded);
    BoxAtScale seen;
    {
        BoxDriver driver({whenVisible(), check([&](HWND box) { seen.read(box); })},
                         {.intervalMs = 30});
        run.click(MainWindow::ChooseFolderButton);
        ASSERT_TRUE(driver.finished());
    }
    EXPECT_EQ(seen.window.right - seen.window.left, scale.px(320));
    EXPECT_EQ(seen.window.bottom - seen.window.top, scale.px(150));
    EXPECT_EQ(describe(seen.button), describe(scaledPlace(scale, 320 - 83, 150 - 36, 70, 24)));
    EXPECT_EQ(describe(seen.label), describe(scaledPlace(scale, 85, 47, 200, 50)));
    EXPECT_TRUE(seen.textFits);
}
