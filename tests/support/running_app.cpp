/*
 * Builds and tears down the application under test. RunningApp puts a fake shell, a scripted
 * folder browser and a local version server into the settings, starts the library and loads the
 * main window. Its destructor destroys the application first, then renews the library's message
 * box objects and caption picture, and drops a leftover WM_QUIT, so the next RunningApp starts as
 * a fresh process would.
 */
#include "support/running_app.h"

#include "resource_ids.h"
#include "skinui/controls/skin_button.h"
#include "skinui/controls/skin_label.h"
#include "skinui/library/library.h"
#include "skinui/skin_window/skin_window.h"
#include "support/temp_folder.h"

namespace testing_support {

std::string FakeFolderBrowser::browse(HWND owner, const std::string& title) {
    ++calls;
    lastOwner = owner;
    lastTitle = title;
    return answer;
}

// The members are built in declaration order, so server_ is listening before the body runs, and
// its url() can go into the settings.
RunningApp::RunningApp(std::string body, std::string folder) : server_(200, std::move(body)) {
    browser.answer = std::move(folder);
    yunti::Application::Settings settings = testSettings(shell, server_.url());
    settings.folderBrowser = &browser;
    app = std::make_unique<yunti::Application>(std::move(settings));
    app->startLibrary();
    // loaded keeps loadMainWindow's result, so the test can assert on it.
    loaded = app->loadMainWindow();
}

RunningApp::~RunningApp() {
    // The application goes first because its exit releases the library objects that the next two
    // calls restore.
    app.reset();
    renewLibraryObjects();
    dropPendingQuit();
}

yunti::Application::Settings testSettings(FakeShell& shell, const std::string& versionUrl) {
    yunti::Application::Settings settings;
    settings.shell = &shell;
    settings.versionUrl = versionUrl;
    settings.downloadPage = kPage;
    settings.limits = quickLimits();
    settings.storeRoot = testStoreRoot();
    return settings;
}

const std::wstring& testStoreRoot() {
    // There is one folder for the whole test process. It is made on the first call and removed
    // when the program's statics are destroyed.
    static const TempFolder root(L"stores");
    return root.path();
}

void renewLibraryObjects() {
    skinui::Library& library = skinui::Library::instance();
    skinui::MessageBoxObjects& box = library.messageBox;
    if (!box.window)
        box.window = std::make_unique<skinui::SkinWindow>();
    if (!box.label)
        box.label = std::make_unique<skinui::SkinLabel>();
    for (auto& button : box.buttons)
        if (!button)
            button = std::make_unique<skinui::SkinButton>();
    // A picture without a handle was released, so it is loaded again from the program's resource.
    if (!library.captionButtonImage.handle())
        library.captionButtonImage.loadFromBytes(skinui::moduleResource(IDR_CAPTION_BUTTONS));
}

void dropPendingQuit() {
    MSG message{};
    // Only WM_QUIT is in the filter range, so every other queued message stays for the test.
    while (::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

} // namespace testing_support
