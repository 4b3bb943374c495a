#pragma once
// The application started in the test program: the library, the main window and its
// controls, against a version server on 127.0.0.1 that answers `body`, with the notices
// and the folder dialog through their seams. The message loop is the test's (or a modal
// box's); the next RunningApp starts afresh, as the next process would.

#include "app/application.h"
#include "app/windows/folder_browser.h"
#include "app/windows/main_window.h"
#include "support/fake_shell.h"
#include "support/local_http_server.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// Answers the folder dialog with a scripted path and records how it was asked.
class FakeFolderBrowser final : public yunti::FolderBrowser {
  public:
    std::string browse(HWND owner, const std::string& title) override;
    std::string answer;
    int calls = 0;
    HWND lastOwner = nullptr;
    std::string lastTitle;
};

class RunningApp {
  public:
    // `folder`: what the folder dialog answers.
    explicit RunningApp(std::string body = "1", std::string folder = {});
    ~RunningApp();
    RunningApp(const RunningApp&) = delete;
    RunningApp& operator=(const RunningApp&) = delete;

    yunti::MainWindow& main() { return *app->mainWindow(); }
    HWND control(yunti::MainWindow::ControlId id) { return main().control(id); }
    std::string text(yunti::MainWindow::ControlId id) { return main().controlText(id); }
    void click(yunti::MainWindow::ControlId id) { ::SendMessageW(control(id), BM_CLICK, 0, 0); }
    std::vector<std::string> requests() const { return server_.requests(); }

    FakeShell shell;
    FakeFolderBrowser browser;
    std::unique_ptr<yunti::Application> app;
    bool loaded = false;

  private:
    LocalHttpServer server_;
};

// The exit routine releases the library's message box objects and its caption-button
// picture, as at the end of the process. The next application of this test program gets
// fresh ones, as the next process would.
// The settings of an application under test: `shell` in place of the system's, the version
// text fetched from `versionUrl`, the download page kPage, quickLimits() and testStoreRoot().
yunti::Application::Settings testSettings(FakeShell& shell, const std::string& versionUrl);

// The backup stores' root of the program's windows in these tests: a temporary folder of
// this test process, so that no test writes into the program's own root in the test prefix.
const std::wstring& testStoreRoot();

void renewLibraryObjects();

// Takes a WM_QUIT left in this thread's queue (a closed main window posts one), so that it
// cannot end the next test's message box at once.
void dropPendingQuit();

} // namespace testing_support
