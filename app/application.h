#pragma once
// Application: the program's life from its entry to its exit.
//
//   construction  the main window's SkinWindow, the skin library's objects, the target
//                 picker's SkinWindow, the present picker's (this order, by member order)
//   run()         the library's start-up, the version fetch started on its worker thread,
//                 the main window's load (its created event waits for the version and runs
//                 the start-up handler), the message loop until the main window is gone
//   exit routine  the version texts, then the main window's SkinWindow, the library's
//                 objects, the target picker's and the present picker's SkinWindows
//
// The exit routine runs once: from the destructor, or just before the version check ends
// the process (the update notice ends it at once with exit code 0, 取消 after a failed
// fetch with exit code 1).

#include "app/badges/store/backup_store.h"
#include "app/startup/app_startup.h"
#include "app/startup/pending_http_get.h"
#include "app/windows/folder_browser.h"
#include "app/windows/main_window.h"
#include "app/startup/update_check.h"
#include "skinui/library/library.h"
#include "skinui/skin_window/skin_window.h"

#include <memory>
#include <string>

namespace yunti {

class Application final {
  public:
    struct Settings {
        SystemShell* shell = nullptr;           // null: the real one
        FolderBrowser* folderBrowser = nullptr; // null: the real one
        std::string versionUrl = yunti::versionUrl();
        std::string downloadPage = yunti::downloadPage();
        HttpLimits limits{};
        // Where the client folders' backup stores live.
        std::wstring storeRoot = BackupStore::defaultRoot();
    };

    Application();
    explicit Application(Settings settings);
    // Destroys what is left of the windows, then runs the exit routine unless it ran.
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The library's start-up, the main window, the message loop; returns the exit code.
    int run();

    // The steps of run(), for the program's tests.
    // Starts the GET of the version text, so that it runs while the main window and its
    // controls are made. Without it, the created event makes the request itself.
    // run() starts it after the library, not before: the request loads WinHTTP and its
    // modules, and beside the library's own start-up (GDI+, fonts, the first pictures, all
    // loading modules too) the two only slowed each other down.
    void startVersionFetch();
    void startLibrary();
    // False when the main window could not be shown (the version check ended the program).
    bool loadMainWindow();
    int runMessageLoop();
    // One message of the loop: the windows' dialog keys first, else translated and
    // dispatched.
    void dispatchMessage(MSG& message);

    // Releases the texts and the skin objects in exit order; nothing the second time.
    void runExitRoutine();
    bool exitRoutineRan() const { return exitRoutineRan_; }

    MainWindow* mainWindow() { return mainWindow_.get(); }
    const VersionTexts& versionTexts() const { return texts_; }
    skinui::SkinWindow* mainSkin() { return mainSkin_.get(); }

  private:
    // Passes the notices on, and runs the exit routine before the process ends.
    class ExitingShell final : public SystemShell {
      public:
        ExitingShell(SystemShell& inner, Application& application)
            : inner_(inner), application_(application) {}
        int messageBox(const std::string& text, const std::string& caption, UINT flags) override {
            return inner_.messageBox(text, caption, flags);
        }
        void openUrl(const std::string& url) override { inner_.openUrl(url); }
        void exitProcess(UINT code) override {
            application_.runExitRoutine();
            inner_.exitProcess(code);
        }

      private:
        SystemShell& inner_;
        Application& application_;
    };

    Settings settings_;
    ExitingShell shell_;
    // Construction order matters (see the top of this file).
    std::unique_ptr<skinui::SkinWindow> mainSkin_;
    skinui::Library& library_;
    std::unique_ptr<skinui::SkinWindow> targetPickerSkin_;
    std::unique_ptr<skinui::SkinWindow> presentPickerSkin_;
    VersionTexts texts_;
    std::unique_ptr<PendingHttpGet> versionFetch_;
    std::unique_ptr<MainWindow> mainWindow_;
    bool exitRoutineRan_ = false;
};

} // namespace yunti
