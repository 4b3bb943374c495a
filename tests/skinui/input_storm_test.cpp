// Long runs against skinned windows: a storm of random messages and real input against a
// window with every element kind, with elements added, removed, shown and hidden between
// the messages; and a thousand message boxes opened and closed every way a box can close,
// with the process's memory and objects flat afterwards.

#include "skinned_window_fixture.h"

#include "skinui/controls/element_painting.h"
#include "skinui/controls/skin_button.h"
#include "skinui/controls/skin_label.h"
#include "skinui/controls/skin_picture.h"
#include "skinui/library/library.h"
#include "skinui/message_box/skin_message_box.h"
#include "skinui/pictures.h"
#include "skinui/skin_window/messages.h"
#include "support/box_driver.h"
#include "support/cycle_figures.h"
#include "support/real_input.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace skinui;
using namespace skinui::testing;
using namespace testing_support;

// The window's state must name elements that exist, whatever happened.
::testing::AssertionResult indicesValid(const SkinWindow& window) {
    const WindowRecord* record = windowRecord(window.windowIndex());
    if (!record)
        return ::testing::AssertionFailure() << "the window has no record";
    const int count = static_cast<int>(record->elements.size());
    for (const auto& [name, value] : {std::pair{"focused", window.focusedElement()},
                                      std::pair{"hover", window.hoverElement()},
                                      std::pair{"pressed", window.pressedElement()}}) {
        if (value < 0 || value > count)
            return ::testing::AssertionFailure()
                   << name << " element " << value << " of " << count << " elements";
    }
    if (window.captureActive() && window.pressedElement() == 0)
        return ::testing::AssertionFailure() << "a capture without a pressed element";
    for (int i = 1; i <= count; ++i) {
        const ElementRecord& element = record->elements[static_cast<size_t>(i) - 1];
        if (!element.control || element.control->getWindowIndex() != window.windowIndex() ||
            element.control->getElementId() != element.id)
            return ::testing::AssertionFailure() << "element " << i << " and its control disagree";
    }
    return ::testing::AssertionSuccess();
}

// The controls of the storm window: one of each kind the application uses, which the storm
// creates, removes, shows, hides, disables and moves between its messages.
class StormControls {
  public:
    explicit StormControls(HWND hwnd) : hwnd_(hwnd), icon_(solidIcon(0xFF2060C0)) {
        for (int i = 0; i < kCount; ++i)
            create(i);
    }

    static constexpr int kCount = 5;

    SkinControl& at(int i) {
        switch (i) {
        case 0:
            return save_;
        case 1:
            return cancel_;
        case 2:
            return label_;
        case 3:
            return picture_;
        default:
            return plain_;
        }
    }

    void create(int i) {
        switch (i) {
        case 0:
            save_.create(hwnd_, "&Save", 30, 60, 80, 26);
            break;
        case 1:
            cancel_.create(hwnd_, "Cancel", 130, 60, 80, 26);
            break;
        case 2:
            label_.create(hwnd_, "A label over the buttons", 20, 40, 260, 60);
            break;
        case 3:
            picture_.createFromIcon(hwnd_, 240, 120, 48, 48, icon_.get());
            break;
        default:
        {
            ButtonOptions square;
            square.roundedCorners = false;
            plain_.create(hwnd_, "&Quit", 60, 150, 90, 30, square);
            break;
        }
        }
        at(i).tooltipText(i == 0 ? "保存" : "");
    }

    SkinButton& save() { return save_; }

  private:
    HWND hwnd_;
    UniqueIcon icon_;
    SkinButton save_, cancel_;
    SkinLabel label_;
    SkinPicture picture_;
    SkinButton plain_;
};

class InputStorm : public SkinnedWindowTest {
  protected:
    void storm(int opacity, std::uint32_t seed, int events);
};

// A storm of random input: messages sent and posted straight to the window, real mouse and
// key input through the system, element timers fired by hand, size changes, and the
// elements changed between messages. The window's state stays valid throughout; afterwards
// no capture is held and a real click still clicks. An ordinary window, then a layered one.
TEST_F(InputStorm, ASkinnedWindowWithEveryElementKindComesThroughIntact) {
    {
        SCOPED_TRACE("ordinary window");
        storm(-1, 20261212, 4000);
    }
    if (HasFatalFailure())
        return;
    SCOPED_TRACE("layered window");
    storm(200, 20261213, 2000);
}

void InputStorm::storm(int opacity, std::uint32_t seed, int events) {
    AttachOptions options;
    options.opacity = opacity;
    options.backgroundColor = 0xF0E0D0;
    // Every caption part but the icon, whose click opens the system menu's modal loop.
    options.captionFlags = CaptionTitle | CaptionClose | CaptionMaximize | CaptionMinimize |
                           CaptionExtra1 | CaptionExtra2;
    SkinWindow& window = skinned(options, 420, 300, WS_POPUP | WS_THICKFRAME | WS_MINIMIZEBOX);
    const HWND hwnd = window.hwnd();
    ::ShowWindow(hwnd, SW_SHOWNORMAL);
    ::SetForegroundWindow(hwnd);
    window.configureCaptionButton(CaptionButtonClose, CaptionButtonSetting::TooltipText,
                                  std::string("关闭"));

    // What would leave the storm: the system's modal move, size and menu loops, closing and
    // minimizing (no window manager brings a minimized window back). Each is counted.
    int closes = 0, systemCommands = 0, drags = 0;
    window.setMessageHook([&](HWND, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
        if (message == WM_CLOSE) {
            ++closes;
            return 0;
        }
        if (message == WM_NCLBUTTONDOWN) {
            ++drags;
            return 0;
        }
        if (message == WM_SYSCOMMAND) {
            const WPARAM command = wParam & 0xFFF0;
            if (command == SC_MAXIMIZE || command == SC_RESTORE)
                return -1;
            ++systemCommands;
            return 0;
        }
        return -1;
    });
    int clicks = 0;
    window.onElementClick([&](HWND, int, SkinControl*, int) { ++clicks; });

    StormControls controls(hwnd);
    std::mt19937 random(seed);
    auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    auto clientPoint = [&] {
        RECT client{};
        ::GetClientRect(hwnd, &client);
        // Now and then just outside the window.
        return POINT{pick(-10, client.right + 10), pick(-10, client.bottom + 10)};
    };
    auto toScreen = [&](POINT client) {
        RECT r{};
        ::GetWindowRect(hwnd, &r);
        // Real input stays inside the window, so that it reaches no other window.
        client.x = std::clamp<LONG>(client.x, 1, r.right - r.left - 2);
        client.y = std::clamp<LONG>(client.y, 1, r.bottom - r.top - 2);
        return POINT{r.left + client.x, r.top + client.y};
    };
    const WPARAM keys[] = {VK_TAB, VK_RETURN, VK_ESCAPE, VK_SPACE, 'S', 'Q', VK_LEFT, VK_F4};

    int realInputs = 0;
    for (int event = 0; event < events; ++event) {
        SCOPED_TRACE("event " + std::to_string(event));
        const POINT p = clientPoint();
        const LPARAM point = MAKELPARAM(p.x, p.y);
        const int kind = pick(0, 99);
        if (kind < 20) {
            ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, point);
        } else if (kind < 28) {
            ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, point);
        } else if (kind < 36) {
            ::SendMessageW(hwnd, WM_LBUTTONUP, 0, point);
        } else if (kind < 39) {
            ::SendMessageW(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, point);
        } else if (kind < 42) {
            ::SendMessageW(hwnd, pick(0, 1) ? WM_RBUTTONDOWN : WM_RBUTTONUP, 0, point);
        } else if (kind < 45) {
            const POINT s = toScreen(p);
            ::SendMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, pick(-2, 2) * WHEEL_DELTA),
                           MAKELPARAM(s.x, s.y));
        } else if (kind < 47) {
            ::SendMessageW(hwnd, WM_MOUSELEAVE, 0, 0);
        } else if (kind < 57) {
            const WPARAM key = keys[pick(0, static_cast<int>(std::size(keys)) - 1)];
            ::SendMessageW(hwnd, pick(0, 1) ? WM_KEYDOWN : WM_KEYUP, key, 1);
        } else if (kind < 59) {
            ::SendMessageW(hwnd, WM_CHAR, static_cast<WPARAM>(pick('a', 'z')), 1);
        } else if (kind < 62) {
            ::SendMessageW(hwnd, WM_SYSKEYDOWN, pick(0, 1) ? 'S' : 'Q', 0x20000001);
        } else if (kind < 70) {
            // Element timers, for elements that exist and some that do not, and the fade-in.
            const WindowRecord* record = windowRecord(window.windowIndex());
            const int count = record ? static_cast<int>(record->elements.size()) : 0;
            const UINT_PTR id = pick(0, 9) == 0
                                    ? FadeInTimerId
                                    : elementTimerId(pick(0, 2), pick(0, count + 2));
            ::SendMessageW(hwnd, WM_TIMER, id, 0);
        } else if (kind < 73) {
            ::SetWindowPos(hwnd, nullptr, 0, 0, pick(150, 560), pick(100, 420),
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        } else if (kind < 75) {
            ::SendMessageW(hwnd, pick(0, 1) ? WM_ACTIVATE : WM_KILLFOCUS,
                           static_cast<WPARAM>(pick(0, 1)), 0);
        } else if (kind < 87) {
            // Between messages: the elements change.
            const int i = pick(0, StormControls::kCount - 1);
            SkinControl& control = controls.at(i);
            switch (pick(0, 4)) {
            case 0:
                if (control.isCreated())
                    control.destroy();
                else
                    controls.create(i);
                break;
            case 1:
                control.visible(control.visible() ? 0 : 1);
                break;
            case 2:
                control.disabled(control.disabled() ? 0 : 1);
                break;
            case 3:
                control.move(pick(0, 350), pick(0, 250));
                break;
            default:
                control.setZOrder(pick(0, 1));
                break;
            }
        } else if (kind < 90) {
            ::PostMessageW(hwnd, pick(0, 1) ? WM_LBUTTONDOWN : WM_LBUTTONUP, MK_LBUTTON, point);
            pumpMessages();
        } else {
            // Real input, through the system's queue.
            ++realInputs;
            switch (pick(0, 5)) {
            case 0:
            case 1:
                realMouseMove(toScreen(p));
                break;
            case 2:
                realMouseMove(toScreen(p));
                realMouseButton(true, pick(0, 1) == 0);
                break;
            case 3:
                realWheel(pick(0, 1) ? WHEEL_DELTA : -WHEEL_DELTA);
                break;
            case 4:
                realKeys({static_cast<WORD>(keys[pick(0, 3)])});
                break;
            default:
                realKeys({VK_MENU, static_cast<WORD>(pick(0, 1) ? 'S' : 'Q')});
                break;
            }
            pumpMessages();
        }
        ASSERT_TRUE(::IsWindow(hwnd));
        ASSERT_TRUE(indicesValid(window));
    }
    realMouseButton(true, false);
    pumpMessages();
    std::printf("input storm (%s window): seed %u, %d events (%d of them real input); %d clicks,"
                " %d closes, %d system commands and %d drags held back\n",
                opacity == -1 ? "ordinary" : "layered", seed, events, realInputs, clicks, closes,
                systemCommands, drags);

    // No capture is left once the button is up.
    ::SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
    EXPECT_FALSE(window.captureActive());
    EXPECT_EQ(window.pressedElement(), 0);
    EXPECT_NE(::GetCapture(), hwnd);
    EXPECT_TRUE(indicesValid(window));

    // A real click on the save button, back where it began, still clicks it.
    ::SetWindowPos(hwnd, nullptr, 0, 0, 420, 300, SWP_NOMOVE | SWP_NOZORDER);
    SkinButton& save = controls.save();
    if (!save.isCreated())
        controls.create(0);
    save.visible(1);
    save.disabled(0);
    save.move(30, 60);
    save.setZOrder(1);
    pumpMessages();
    int savedClicks = 0;
    window.onElementClick([&](HWND, int id, SkinControl*, int) {
        savedClicks += id == save.getElementId();
    });
    realClick(toScreen(POINT{60, 72}));
    EXPECT_TRUE(pumpUntil([&] { return savedClicks > 0; }, 3000));
    pumpMessages();
    EXPECT_EQ(savedClicks, 1);
    EXPECT_FALSE(window.captureActive());
    realMouseMove(POINT{0, 0});
    ::DestroyWindow(hwnd);
    pumpMessages();
}

// --- message box cycles ------------------------------------------------------------------

MessageBoxObjects& shared() {
    return Library::instance().messageBox;
}

// The ways a box goes, each with the result it returns.
enum class BoxClose { ButtonClick, Enter, Escape, CloseButton, AltF4, WindowClose, Destroy };
constexpr BoxClose kBoxCloses[] = {BoxClose::ButtonClick, BoxClose::Enter,       BoxClose::Escape,
                                   BoxClose::CloseButton, BoxClose::AltF4,       BoxClose::WindowClose,
                                   BoxClose::Destroy};

// Button 1, the focused one that Enter presses, is 确认 (0) in set 0 and 取消 (1) in set 1;
// every other way returns 取消.
int expectedResult(BoxClose way, int buttonSet) {
    return (way == BoxClose::ButtonClick || way == BoxClose::Enter) && buttonSet == 0 ? 0 : 1;
}

void clickCentre(HWND box, const RectF& bounds) {
    const LPARAM centre = MAKELPARAM(static_cast<int>(bounds.x + bounds.width / 2),
                                     static_cast<int>(bounds.y + bounds.height / 2));
    ::PostMessageW(box, WM_MOUSEMOVE, 0, centre);
    ::PostMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, centre);
    ::PostMessageW(box, WM_LBUTTONUP, 0, centre);
}

// Closes a box the given way. Input and closing messages are posted as soon as the box is
// built (onCreated), so they wait in the queue for the box's modal loop; a DestroyWindow
// from elsewhere comes from a thread timer, which that loop dispatches.
void closeTheWay(HWND box, BoxClose way) {
    switch (way) {
    case BoxClose::ButtonClick:
        clickCentre(box, shared().buttons[0]->getBounds());
        break;
    case BoxClose::Enter:
        ::PostMessageW(box, WM_KEYDOWN, VK_RETURN, 0x001C0001);
        ::PostMessageW(box, WM_KEYUP, VK_RETURN, 0xC01C0001);
        break;
    case BoxClose::Escape:
        ::PostMessageW(box, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
        ::PostMessageW(box, WM_KEYUP, VK_ESCAPE, 0xC0010001);
        break;
    case BoxClose::CloseButton:
        clickCentre(box, shared().window->captionButtons().front()->getBounds());
        break;
    case BoxClose::AltF4:
        ::PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case BoxClose::WindowClose:
        ::PostMessageW(box, WM_CLOSE, 0, 0);
        break;
    case BoxClose::Destroy:
        break;
    }
}

class MessageBoxCycles : public SkinnedWindowTest {};

// A thousand boxes over a skinned owner with a background picture (so each box clones it),
// closed every way in turn. After the first cycles the private bytes stay within a fixed
// slack and the GDI and USER objects where the system counts them: a box that left a GDI+
// bitmap or a DIB section behind would grow them by its size every cycle.
TEST_F(MessageBoxCycles, AThousandBoxesClosedEveryWayLeaveTheProcessFlat) {
    constexpr int kCycles = 1000;
    constexpr int kWarmUp = 50;
    // The owner's picture the box clones, and the box's own buffers, are each far larger
    // than this per cycle.
    constexpr std::size_t kSlack = 4 * 1024 * 1024;

    AttachOptions options = noCaptionFixedSize();
    const std::vector<std::uint8_t> picture =
        bmpBytes(400, 300, [](int x, int y) { return RGB(x % 256, y % 256, 128); });
    options.backgroundImageBytes = picture;
    const HWND owner = skinned(options, 400, 300).hwnd();
    ::ShowWindow(owner, SW_SHOWNORMAL);

    // From the box's loop: the box a cycle closes by destroying it is destroyed; any other
    // box still open after a few seconds too, so that a fault fails the test instead of
    // hanging it.
    bool destroy = false;
    DWORD since = 0;
    const testing_support::BoxDriver destroyer(
        {}, {.intervalMs = 10,
             .everyTick =
                 [&](HWND box) {
                     if (!box || !::IsWindowVisible(box))
                         return;
                     if (!destroy && ::GetTickCount() - since < 5000)
                         return;
                     if (!destroy)
                         ADD_FAILURE() << "the box stayed open";
                     ::DestroyWindow(box);
                 },
             .limit = std::nullopt});
    CycleFigures figures("message box cycles", kCycles, kWarmUp, kSlack);
    int wrong = 0;
    for (int cycle = 1; cycle <= kCycles; ++cycle) {
        const BoxClose way = kBoxCloses[static_cast<size_t>(cycle) % std::size(kBoxCloses)];
        destroy = way == BoxClose::Destroy;
        since = ::GetTickCount();
        MessageBoxOptions box;
        box.buttonSet = cycle % 2;
        box.iconKind = cycle % 3 ? 64 : 0;
        box.beep = false;
        box.onCreated = [way](HWND hwnd, int, int) { closeTheWay(hwnd, way); };
        const int result = showSkinMessageBox(owner, "第 " + std::to_string(cycle) + " 个提示", box);
        if (result != expectedResult(way, box.buttonSet) && wrong++ < 5)
            ADD_FAILURE() << "cycle " << cycle << " way " << static_cast<int>(way) << " result "
                          << result;
        if (shared().box != nullptr || !::IsWindowEnabled(owner)) {
            ADD_FAILURE() << "cycle " << cycle << " left the box open or the owner disabled";
            break;
        }
        figures.afterCycle(cycle);
    }
    figures.expectFlat();
}

} // namespace
