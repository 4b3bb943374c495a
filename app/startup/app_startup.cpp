#include "app/startup/app_startup.h"

#include "app/windows/child_painting.h"
#include "app/badges/rank_files.h"
#include "app/badges/stock_archive.h"

#include <utility>

namespace yunti {

skinui::AttachOptions mainWindowSkinOptions() {
    skinui::AttachOptions options;
    options.backgroundColor = 0xFFFFFF;
    options.captionFlags = skinui::CaptionTitle | skinui::CaptionClose | skinui::CaptionMinimize;
    options.fixedSize = 0;
    options.dragDisabled = 0;
    options.backgroundMargins = RECT{};
    return options;
}

bool runStartupHandler(MainWindow& window, VersionTexts& texts, const StartupSettings& settings) {
    texts.local = std::string(kLocalVersion);
    // A GET started before the window was made has run meanwhile; its answer is awaited
    // here, and nothing is skinned or shown before it is known. A retry asks again.
    PendingHttpGet* started = settings.versionFetch;
    auto fetch = [&] {
        if (PendingHttpGet* first = std::exchange(started, nullptr))
            return first->take();
        return httpGet(settings.versionUrl, settings.limits);
    };
    if (!checkVersion(settings.shell, fetch, settings.downloadPage, texts.remote))
        return false;
    window.attachSkin(mainWindowSkinOptions());
    setWindowText(window.hwnd(), kMainWindowCaption);
    dropArchive(); // silent: a failed drop shows up only when a restore needs the archive
    return true;
}

} // namespace yunti
