// The real program, started as a process of its own and driven from outside with real
// input (SendInput: mouse presses and typed characters go through the system's input
// queue, hit-testing and focus like a user's): set the client folder, pick the present and
// the target rank, switch, switch again to another rank, restore (the client's own files
// back from the program's backup store), close. A version server on 127.0.0.1 answers "1" at the
// address the program is built with; without one, the program says so. Screenshots of the
// main window, an open picker, a message box and the version notice are kept in
// <build>/artifacts.

#include "app/badges/store/backup_store.h"
#include "app/badges/store/store_locator.h"
#include "app/badges/rank_files.h"
#include "skinui/text_conversion.h"
#include "skinui/unique_handle.h"
#include "support/client_fixtures.h"
#include "support/folder_links.h"
#include "support/local_http_server.h"
#include "support/real_input.h"
#include "support/run_program.h"
#include "support/screenshot.h"
#include "support/temp_folder.h"
#include "support/waiting.h"
#include "support/window_search.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <gdiplus.h>
#include <psapi.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace testing_support;
using skinui::toWide;

namespace {

// The port of the program's default version address.
constexpr unsigned short kVersionPort = 18731;

constexpr wchar_t kMainCaption[] = L"云梯助手 v8.0";
constexpr wchar_t kPickerCaption[] = L"CF军衔等级列表";
constexpr wchar_t kMessageBoxClass[] = L"Ex_DirectUI";

// Key strokes go into the system's input queue in order; the program takes them in its own
// time, and every caller waits for what they do.
void sendInputs(std::vector<INPUT> inputs) {
    ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// A left click at a point of the screen, once the pointer is there.
void clickAt(POINT point) {
    realClick(point);
}

// A click in the middle of a child window.
void clickOn(HWND child) {
    RECT r{};
    ::GetWindowRect(child, &r);
    clickAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

// A click at (x, y) from the window's top-left corner.
void clickInWindow(HWND window, int x, int y) {
    RECT r{};
    ::GetWindowRect(window, &r);
    clickAt({r.left + x, r.top + y});
}

void typeText(const std::wstring& text) {
    std::vector<INPUT> inputs;
    for (wchar_t c : text) {
        INPUT key{};
        key.type = INPUT_KEYBOARD;
        key.ki.wScan = c;
        key.ki.dwFlags = KEYEVENTF_UNICODE;
        inputs.push_back(key);
        key.ki.dwFlags |= KEYEVENTF_KEYUP;
        inputs.push_back(key);
    }
    sendInputs(inputs);
}

void pressKey(WORD virtualKey) {
    INPUT key{};
    key.type = INPUT_KEYBOARD;
    key.ki.wVk = virtualKey;
    INPUT up = key;
    up.ki.dwFlags = KEYEVENTF_KEYUP;
    sendInputs({key, up});
}

class GdiplusSession {
  public:
    GdiplusSession() {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token_, &input, nullptr);
    }
    ~GdiplusSession() { Gdiplus::GdiplusShutdown(token_); }

  private:
    ULONG_PTR token_ = 0;
};

// yunti.exe of this build, started with its own folder as the working folder; ended
// forcibly if a test leaves it running.
class RunningProgram {
  public:
    RunningProgram() {
        const std::wstring folder = programFolder() + L"\\..\\app";
        std::wstring commandLine = L"\"" + folder + L"\\yunti.exe\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              folder.c_str(), &startup, &info_)) {
            ADD_FAILURE() << "cannot start " << skinui::toUtf8(commandLine) << ": "
                          << ::GetLastError();
            return;
        }
        process_.reset(info_.hProcess);
        thread_.reset(info_.hThread);
    }
    ~RunningProgram() {
        if (process_ && ::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
            ::TerminateProcess(process_.get(), 99);
            ::WaitForSingleObject(process_.get(), 5000);
        }
    }
    DWORD id() const { return info_.dwProcessId; }
    bool started() const { return static_cast<bool>(process_); }
    // Whether the program has loaded a module of that file name.
    bool hasLoaded(const wchar_t* fileName) const {
        std::vector<HMODULE> modules(512);
        DWORD needed = 0;
        if (!::EnumProcessModulesEx(process_.get(), modules.data(),
                                    static_cast<DWORD>(modules.size() * sizeof(HMODULE)), &needed,
                                    LIST_MODULES_ALL)) {
            ADD_FAILURE() << "cannot list the program's modules: " << ::GetLastError();
            return false;
        }
        modules.resize(std::min<std::size_t>(modules.size(), needed / sizeof(HMODULE)));
        for (HMODULE module : modules) {
            wchar_t name[MAX_PATH] = {};
            if (::GetModuleBaseNameW(process_.get(), module, name, MAX_PATH) &&
                ::lstrcmpiW(name, fileName) == 0)
                return true;
        }
        return false;
    }
    // The exit code once the process ended within the time-out, else nothing.
    std::optional<DWORD> waitForExit(int timeoutMs) const {
        if (!process_ || ::WaitForSingleObject(process_.get(), timeoutMs) != WAIT_OBJECT_0)
            return std::nullopt;
        DWORD code = 0;
        ::GetExitCodeProcess(process_.get(), &code);
        return code;
    }

  private:
    PROCESS_INFORMATION info_{};
    skinui::UniqueKernelHandle process_;
    skinui::UniqueKernelHandle thread_;
};

std::wstring badgePath(const StockClient& client, const wchar_t* kind, int rank) {
    return client.ui() + L"\\class\\" + kind + std::to_wstring(rank) + L".tga";
}

const wchar_t* const kBadgeKinds[] = {L"BigClass_", L"class_", L"sclass_"};

// Waits for the program's message box, keeps its screenshot, confirms it with Enter (its
// focus is on its first button) and waits until it is gone.
void confirmMessageBox(const RunningProgram& program, const std::wstring& screenshot) {
    HWND box = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (box = findTopLevel(program.id(), nullptr, kMessageBoxClass));
    })) << "no message box appeared";
    EXPECT_TRUE(waitUntil(screenSettled(box))) << "the message box kept changing";
    if (!screenshot.empty()) {
        EXPECT_TRUE(saveScreenshot(box, screenshot));
    }
    pressKey(VK_RETURN);
    EXPECT_TRUE(waitUntil([&] { return !::IsWindow(box) || !::IsWindowVisible(box); }))
        << "the message box stayed open";
}

// Waits for the program's message box, answers it with `keys` (Enter presses its focused
// first button: 确认, or 否 in a box asking yes or no; Tab moves to the next button) and
// waits until it is gone.
void answerMessageBox(const RunningProgram& program, const std::vector<WORD>& keys,
                      const std::wstring& screenshot = L"") {
    HWND box = nullptr;
    // A stock reset puts a few hundred files in place before its box comes.
    ASSERT_TRUE(waitUntil(
        [&] { return (box = findTopLevel(program.id(), nullptr, kMessageBoxClass)); }, 30000))
        << "no message box appeared";
    EXPECT_TRUE(waitUntil(screenSettled(box))) << "the message box kept changing";
    if (!screenshot.empty()) {
        EXPECT_TRUE(saveScreenshot(box, screenshot));
    }
    for (const WORD key : keys)
        pressKey(key);
    EXPECT_TRUE(waitUntil([&] { return !::IsWindow(box) || !::IsWindowVisible(box); }))
        << "the message box stayed open";
}

// Whether the program shows a message box within a moment.
bool showsAMessageBox(const RunningProgram& program) {
    return waitUntil(
        [&] { return findTopLevel(program.id(), nullptr, kMessageBoxClass) != nullptr; }, 1500);
}

// The program started against the version server, its main window up; null when it did
// not appear.
HWND startedMainWindow(const RunningProgram& program) {
    HWND main = nullptr;
    if (!program.started() ||
        !waitUntil([&] { return (main = findTopLevel(program.id(), kMainCaption)); }, 20000))
        return nullptr;
    EXPECT_TRUE(waitUntil(screenSettled(main))) << "the main window kept changing";
    return main;
}

// Clicks the caption's close button of the program's main window and expects the program
// to end with exit code 0.
void closeThroughCaption(const RunningProgram& program, HWND main) {
    RECT r{};
    ::GetWindowRect(main, &r);
    clickAt({r.right - 30, r.top + 14});
    EXPECT_EQ(program.waitForExit(10000), std::optional<DWORD>(0)) << "the program did not end";
}

// Whether `window` (of any process) has the keyboard focus of its thread.
bool hasFocus(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return ::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info) &&
           info.hwndFocus == window;
}

// Types `folder` into the folder field in place of what it holds.
void typeFolder(HWND main, const std::wstring& folder) {
    HWND field = childAt(main, 25, 52);
    clickOn(field);
    ASSERT_TRUE(waitUntil([&] { return hasFocus(field); })) << "the folder field took no focus";
    pressKey(VK_END);
    INPUT shift{};
    shift.type = INPUT_KEYBOARD;
    shift.ki.wVk = VK_SHIFT;
    INPUT home = shift;
    home.ki.wVk = VK_HOME;
    INPUT homeUp = home;
    homeUp.ki.dwFlags = KEYEVENTF_KEYUP;
    INPUT shiftUp = shift;
    shiftUp.ki.dwFlags = KEYEVENTF_KEYUP;
    sendInputs({shift, home, homeUp, shiftUp});
    pressKey(VK_DELETE);
    typeText(folder);
    ASSERT_TRUE(waitUntil([&] { return windowText(field) == folder; }))
        << skinui::toUtf8(windowText(field));
}

// The real program keeps its backups in the default store of the test's Wine prefix.
std::wstring programStoreFolder(const StockClient& client) {
    return yunti::locateStore(client.path(), yunti::BackupStore::defaultRoot(),
                              yunti::clientRules())
        .folder;
}

// Every test saves its screenshots through GDI+, and starts and ends with no stores in the
// prefix. Wine hands out process ids in the same order run after run, so a test's client
// folder has the same path in the next run (of the other build, in the same prefix), and a
// store left behind would rightly be taken as that folder's own.
class EndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        removeTree(yunti::BackupStore::defaultRoot());
        ASSERT_FALSE(exists(yunti::BackupStore::defaultRoot())) << "stores left from before";
    }
    void TearDown() override { removeTree(yunti::BackupStore::defaultRoot()); }

  private:
    GdiplusSession gdiplus_;
};

TEST_F(EndToEnd, SwitchThenRestoreThroughTheRealProgram) {
    LocalHttpServer versionServer(LocalHttpServer::FixedPort{kVersionPort}, 200, "1");
    InstalledStandin archiver;
    // The client's own badges differ from the archive's: the restore must bring back these.
    StockClient client(L"游戏 CF", StockClient::Badges::Genuine);
    const auto installed = snapshot(client.path());
    const std::wstring store = programStoreFolder(client);
    ASSERT_FALSE(store.empty());
    // The program starts without an archive at the drop path; what lay there is put back.
    const DropPathSaved dropSaved;
    const std::wstring drop = DropPathSaved::path();

    RunningProgram program;
    ASSERT_TRUE(program.started());
    HWND main = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (main = findTopLevel(program.id(), kMainCaption)); }, 20000))
        << "the main window did not appear";
    ASSERT_EQ(versionServer.requests().size(), 1u);
    EXPECT_NE(versionServer.requests()[0].find("GET /yunti/version.txt"), std::string::npos);
    EXPECT_TRUE(exists(drop)) << "start-up drops the stock archive";
    // The program decodes its own pictures: an image codec's start-up would delay the first
    // paint (under Wine GDI+ decodes through the Windows Imaging Component).
    EXPECT_FALSE(program.hasLoaded(L"windowscodecs.dll"));
    EXPECT_TRUE(waitUntil(screenSettled(main))) << "the main window kept changing";

    HWND folderField = childAt(main, 25, 52);
    HWND presentBadge = childAt(main, 144, 92);
    HWND targetBadge = childAt(main, 317, 92);
    HWND presentRank = childAt(main, 436, 108);
    HWND targetRank = childAt(main, 436, 131);
    ASSERT_TRUE(folderField && presentBadge && targetBadge && presentRank && targetRank);
    EXPECT_EQ(windowText(presentRank), L"1");
    EXPECT_EQ(windowText(targetRank), L"");

    // The client folder, typed into its field.
    clickOn(folderField);
    typeText(client.path());
    ASSERT_TRUE(waitUntil([&] { return windowText(folderField) == client.path(); }))
        << skinui::toUtf8(windowText(folderField));

    // The present rank: 5, from the present-rank picker.
    clickOn(presentBadge);
    HWND picker = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (picker = findTopLevel(program.id(), kPickerCaption)); }))
        << "the present-rank picker did not open";
    RECT mainRect{}, pickerRect{};
    ::GetWindowRect(main, &mainRect);
    ::GetWindowRect(picker, &pickerRect);
    EXPECT_EQ(pickerRect.left, mainRect.right - 12);
    EXPECT_TRUE(waitUntil(screenSettled(picker))) << "the picker kept changing";
    EXPECT_TRUE(saveScreenshot(picker, L"rank_picker.png"));
    clickInWindow(picker, 10 + 35 * 4 + 15, 23 + 15);
    ASSERT_TRUE(waitUntil([&] { return windowText(presentRank) == L"5"; }));
    EXPECT_TRUE(waitUntil([&] { return !::IsWindow(picker) || !::IsWindowVisible(picker); }));

    // The target rank: 37, whose box lies at (220, 128) in the target-rank picker.
    clickOn(targetBadge);
    ASSERT_TRUE(waitUntil([&] { return (picker = findTopLevel(program.id(), kPickerCaption)); }))
        << "the target-rank picker did not open";
    EXPECT_TRUE(waitUntil(screenSettled(picker))) << "the picker kept changing";
    clickInWindow(picker, 220 + 15, 128 + 15);
    ASSERT_TRUE(waitUntil([&] { return windowText(targetRank) == L"37"; }));
    EXPECT_TRUE(waitUntil(screenSettled(main))) << "the main window kept changing";
    EXPECT_TRUE(saveScreenshot(main, L"main_window.png"));

    // "修改": rank 5's three files now hold rank 37's badges; the store keeps rank 5's own.
    clickOn(childAt(main, 255, 144));
    confirmMessageBox(program, L"message_box.png");
    for (const wchar_t* kind : kBadgeKinds)
        EXPECT_EQ(readFile(badgePath(client, kind, 5)), client.installedBadge(kind, 37))
            << skinui::toUtf8(kind);
    EXPECT_TRUE(exists(store + L"\\manifest.txt"))
        << "the program keeps its backups in " << skinui::toUtf8(store);

    // A second switch of the same rank, to 50 (its box at (325, 163)): the store keeps the
    // first originals.
    clickOn(targetBadge);
    ASSERT_TRUE(waitUntil([&] { return (picker = findTopLevel(program.id(), kPickerCaption)); }))
        << "the target-rank picker did not open again";
    EXPECT_TRUE(waitUntil(screenSettled(picker))) << "the picker kept changing";
    clickInWindow(picker, 325 + 15, 163 + 15);
    ASSERT_TRUE(waitUntil([&] { return windowText(targetRank) == L"50"; }));
    EXPECT_TRUE(waitUntil([&] { return !::IsWindow(picker) || !::IsWindowVisible(picker); }));
    clickOn(childAt(main, 255, 144));
    confirmMessageBox(program, L"");
    for (const wchar_t* kind : kBadgeKinds) {
        EXPECT_EQ(readFile(badgePath(client, kind, 5)), client.installedBadge(kind, 50))
            << skinui::toUtf8(kind);
        const std::wstring relative = L"rez\\UI\\class\\" + std::wstring(kind) + L"5.tga";
        const auto original =
            yunti::BackupStore::open(store, client.path()).originalBytes(relative);
        ASSERT_TRUE(original.has_value()) << skinui::toUtf8(relative);
        EXPECT_EQ(std::string(original->begin(), original->end()), client.installedBadge(kind, 5));
    }

    // "还原": the client's own rank-5 files come back from the store, not the archive's;
    // the archiver is not asked, nothing else changed, and the store keeps its backups.
    clickOn(childAt(main, 45, 144));
    confirmMessageBox(program, L"");
    EXPECT_TRUE(archiver.calls().empty());
    EXPECT_EQ(snapshot(client.path()), installed);
    EXPECT_TRUE(yunti::BackupStore::open(store, client.path()).holdsRecords());

    closeThroughCaption(program, main);
}

// "还原" twice on a client the program has never touched (its own badges, not the archive's):
// the stock reset asks first; 否 leaves every file as it was; 是 puts the program's stock
// badges in and keeps the client's own; the next "还原" brings them all back, asking
// nothing.
TEST_F(EndToEnd, RestoreOnAGenuineClientAsksAndASecondRestoreBringsItBack) {
    LocalHttpServer versionServer(LocalHttpServer::FixedPort{kVersionPort}, 200, "1");
    ArchiverRegistration noArchiver; // our own reader unpacks the archive
    StockClient client(L"真的 客户端", StockClient::Badges::Genuine);
    const auto genuine = snapshot(client.path());
    RunningProgram program;
    const HWND main = startedMainWindow(program);
    ASSERT_TRUE(main) << "the main window did not appear";
    typeFolder(main, client.path());
    const HWND restore = childAt(main, 45, 144);

    clickOn(restore);
    answerMessageBox(program, {VK_RETURN}, L"stock_reset_question.png"); // 否
    EXPECT_FALSE(showsAMessageBox(program)) << "a declined reset says nothing more";
    EXPECT_EQ(snapshot(client.path()), genuine);

    clickOn(restore);
    answerMessageBox(program, {VK_TAB, VK_RETURN}); // 是
    answerMessageBox(program, {VK_RETURN});         // "还原成功!..."
    EXPECT_EQ(snapshot(client.ui()), client.stock());

    clickOn(restore);
    answerMessageBox(program, {VK_RETURN}); // "还原成功!...", with no question first
    EXPECT_EQ(snapshot(client.path()), genuine);

    closeThroughCaption(program, main);
}

// A switch cut off part-way by a power cut (the crash helper ends itself after its 8th
// change on disk: badges moved aside, the journal not yet committed). The next start of the
// program puts the client back as it was before its main window appears, and leaves neither
// the client nor the store with a file of the unfinished switch.
TEST_F(EndToEnd, TheNextStartPutsRightASwitchCutOffHalfWay) {
    LocalHttpServer versionServer(LocalHttpServer::FixedPort{kVersionPort}, 200, "1");
    InstalledStandin archiver;
    StockClient client(L"断电 客户端", StockClient::Badges::Genuine);
    const auto genuine = snapshot(client.path());
    const std::wstring store = programStoreFolder(client);
    ASSERT_FALSE(store.empty());
    const std::wstring helper = L"\"" + programFolder() +
                                L"\\replacement_crash_helper.exe\" switch \"" + client.path() +
                                L"\" \"" + yunti::BackupStore::defaultRoot() + L"\" 12 50 8";
    ASSERT_GE(runProgram(helper), 100u) << "the helper did not cut itself off";
    ASSERT_NE(snapshot(client.path()), genuine);
    ASSERT_TRUE(exists(store + L"\\journal")) << "the cut left no journal to recover";

    RunningProgram program;
    const HWND main = startedMainWindow(program);
    ASSERT_TRUE(main) << "the main window did not appear";
    EXPECT_EQ(snapshot(client.path()), genuine);
    for (const auto& [path, bytes] : snapshot(store))
        EXPECT_FALSE(path == L"journal" || path.find(L"~yunti-") != std::wstring::npos)
            << skinui::toUtf8(path);
    EXPECT_FALSE(showsAMessageBox(program)) << "a switch undone whole needs no notice";

    closeThroughCaption(program, main);
}

// A switch through the client's path and a restore through a second drive letter for the
// same folder: one store, the client's own files back.
TEST_F(EndToEnd, ASwitchAndARestoreThroughTwoSpellingsOfTheFolder) {
    LocalHttpServer versionServer(LocalHttpServer::FixedPort{kVersionPort}, 200, "1");
    InstalledStandin archiver;
    StockClient client(L"两个 名字", StockClient::Badges::Genuine);
    const std::wstring parent = client.path().substr(0, client.path().find_last_of(L'\\'));
    SecondDriveLetter drive(parent);
    ASSERT_TRUE(drive.made());
    const std::wstring other = drive.drive() + client.path().substr(parent.size());
    const auto genuine = snapshot(client.path());
    RunningProgram program;
    const HWND main = startedMainWindow(program);
    ASSERT_TRUE(main) << "the main window did not appear";

    // 修改 through the path: rank 1 (the present rank at start) shows rank 37.
    typeFolder(main, client.path());
    clickOn(childAt(main, 317, 92));
    HWND picker = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (picker = findTopLevel(program.id(), kPickerCaption)); }));
    EXPECT_TRUE(waitUntil(screenSettled(picker))) << "the picker kept changing";
    clickInWindow(picker, 220 + 15, 128 + 15);
    ASSERT_TRUE(waitUntil([&] { return windowText(childAt(main, 436, 131)) == L"37"; }));
    clickOn(childAt(main, 255, 144));
    answerMessageBox(program, {VK_RETURN});
    for (const wchar_t* kind : kBadgeKinds)
        EXPECT_EQ(readFile(badgePath(client, kind, 1)), client.installedBadge(kind, 37));

    // 还原 through the second drive letter.
    typeFolder(main, other);
    clickOn(childAt(main, 45, 144));
    answerMessageBox(program, {VK_RETURN});
    EXPECT_FALSE(showsAMessageBox(program)) << "one box only: no question came first";
    EXPECT_EQ(snapshot(client.path()), genuine);
    EXPECT_TRUE(archiver.calls().empty());

    closeThroughCaption(program, main);
}

// The system's message box of the version check, once it is on the screen: a top-level
// dialog of the program's, and the texts of its static controls (the message among them).
HWND waitForNotice(const RunningProgram& program) {
    HWND notice = nullptr;
    waitUntil([&] { return (notice = findTopLevel(program.id(), nullptr, L"#32770")); }, 20000);
    return notice;
}

std::vector<std::wstring> staticTexts(HWND dialog) {
    std::vector<std::wstring> texts;
    forEachChild(dialog, [&](HWND child) {
        if (::lstrcmpiW(windowClassName(child).c_str(), L"Static") == 0 &&
            !windowText(child).empty())
            texts.push_back(windowText(child));
        return true;
    });
    return texts;
}

// With no version server the real program says the version could not be checked, in the
// system's message box, instead of announcing a newer version; no main window appears.
// 取消 ends the program with exit code 1; 重试 asks again, and a server that is up by then
// lets the program start.
TEST_F(EndToEnd, AnUnreachableVersionServerIsReportedWithRetryAndCancel) {
    const std::wstring unreachable = L"无法连接版本服务器，请检查网络后重试。";
    {
        SCOPED_TRACE("cancel");
        RunningProgram program;
        ASSERT_TRUE(program.started());
        const HWND notice = waitForNotice(program);
        ASSERT_TRUE(notice) << "no notice appeared";
        EXPECT_EQ(windowText(notice), L"信息：");
        const std::vector<std::wstring> texts = staticTexts(notice);
        EXPECT_NE(std::find(texts.begin(), texts.end(), unreachable), texts.end());
        EXPECT_EQ(findTopLevel(program.id(), kMainCaption), nullptr);
        EXPECT_TRUE(waitUntil(screenSettled(notice))) << "the notice kept changing";
        EXPECT_TRUE(saveScreenshot(notice, L"version_check_failed.png"));
        clickOn(::GetDlgItem(notice, IDCANCEL));
        EXPECT_EQ(program.waitForExit(10000), std::optional<DWORD>(1));
    }
    {
        SCOPED_TRACE("retry");
        RunningProgram program;
        ASSERT_TRUE(program.started());
        const HWND notice = waitForNotice(program);
        ASSERT_TRUE(notice) << "no notice appeared";
        LocalHttpServer versionServer(LocalHttpServer::FixedPort{kVersionPort}, 200, "1");
        clickOn(::GetDlgItem(notice, IDRETRY));
        HWND main = nullptr;
        ASSERT_TRUE(
            waitUntil([&] { return (main = findTopLevel(program.id(), kMainCaption)); }, 20000))
            << "the main window did not appear after the retry";
        EXPECT_EQ(versionServer.requests().size(), 1u);
        ::PostMessageW(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(program.waitForExit(10000), std::optional<DWORD>(0));
    }
}

} // namespace
