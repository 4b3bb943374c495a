#include "app/application.h"

#include "app/badges/store/store_recovery.h"

namespace yunti {

Application::Application() : Application(Settings{}) {}

Application::Application(Settings settings)
    : settings_(std::move(settings)),
      shell_(settings_.shell ? *settings_.shell : realSystemShell(), *this),
      mainSkin_(std::make_unique<skinui::SkinWindow>()), library_(skinui::Library::instance()),
      targetPickerSkin_(std::make_unique<skinui::SkinWindow>()),
      presentPickerSkin_(std::make_unique<skinui::SkinWindow>()) {}

Application::~Application() {
    mainWindow_.reset();
    runExitRoutine();
}

int Application::run() {
    startLibrary();
    startVersionFetch();
    // A switch or restore cut off in an earlier run (killed, power lost) is finished or
    // undone before the version check, so a start without network repairs it too; one that
    // cannot be put right is reported when the player next works on that client. What it
    // did is said once the window is up.
    const std::vector<std::string> notices = recoverAllStores(settings_.storeRoot);
    if (!loadMainWindow())
        return 0;
    mainWindow_->showNotices(notices);
    return runMessageLoop();
}

void Application::startVersionFetch() {
    versionFetch_ = std::make_unique<PendingHttpGet>(settings_.versionUrl, settings_.limits);
}

void Application::startLibrary() {
    library_.startUp();
    // A message the skinned box cannot show goes to the system's box through the shell.
    library_.messageBox.systemMessageBox = [this](HWND, const std::string& text,
                                                  const std::string& title, UINT flags) {
        return shell_.messageBox(text, title, flags);
    };
}

bool Application::loadMainWindow() {
    if (exitRoutineRan_)
        return false;
    mainWindow_ = std::make_unique<MainWindow>(
        MainWindow::Skins{*mainSkin_, *presentPickerSkin_, *targetPickerSkin_},
        settings_.folderBrowser ? *settings_.folderBrowser : realFolderBrowser(),
        settings_.storeRoot);
    mainWindow_->setOnCreated([this](MainWindow& window) {
        const StartupSettings startup{shell_, settings_.versionUrl, settings_.downloadPage,
                                      settings_.limits, versionFetch_.get()};
        return runStartupHandler(window, texts_, startup);
    });
    // When the main window has closed, the program ends.
    mainWindow_->setOnDestroyed([] { ::PostQuitMessage(0); });
    return mainWindow_->load();
}

int Application::runMessageLoop() {
    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0)
        dispatchMessage(message);
    return static_cast<int>(message.wParam);
}

void Application::dispatchMessage(MSG& message) {
    // Only here: the message box's own loop has its own keys.
    if (mainWindow_ && mainWindow_->translateDialogKeys(message))
        return;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
}

void Application::runExitRoutine() {
    if (exitRoutineRan_)
        return;
    exitRoutineRan_ = true;
    texts_ = VersionTexts{};
    mainSkin_.reset();
    library_.releaseAtExit();
    library_.messageBox.systemMessageBox = nullptr; // it refers to this object
    targetPickerSkin_.reset();
    presentPickerSkin_.reset();
}

} // namespace yunti
