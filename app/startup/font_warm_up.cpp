/*
 * Realises a list of fonts on a worker thread. Each font is created, selected into a memory DC,
 * measured and freed. Only the worker touches the list. The destructor joins the worker, so
 * destroying the object blocks until every face has been measured.
 */
#include "app/startup/font_warm_up.h"

#include "skinui/unique_handle.h"

#include <system_error>
#include <utility>

namespace yunti {

namespace {

void realise(const std::vector<LOGFONTW>& fonts) {
    const skinui::UniqueDc dc(::CreateCompatibleDC(nullptr));
    if (!dc)
        return;
    for (const LOGFONTW& logFont : fonts) {
        // A font that cannot be created is skipped, and the rest still load.
        skinui::UniqueGdiObject font(::CreateFontIndirectW(&logFont));
        if (!font)
            continue;
        // Selecting and measuring the font makes GDI load its face. The previous object goes back
        // into the DC before the font is freed.
        const HGDIOBJ previous = ::SelectObject(dc.get(), font.get());
        TEXTMETRICW metrics{};
        ::GetTextMetricsW(dc.get(), &metrics);
        ::SelectObject(dc.get(), previous);
    }
}

} // namespace

FontWarmUp::FontWarmUp(std::vector<LOGFONTW> fonts) {
    try {
        // The list is moved into the lambda, so the worker owns it and the caller's vector may go
        // at once.
        worker_ = std::thread([fonts = std::move(fonts)] { realise(fonts); });
    } catch (const std::system_error&) {
        // No thread: the faces load when they are first used, as without this object.
    }
}

FontWarmUp::~FontWarmUp() {
    if (worker_.joinable())
        worker_.join();
}

} // namespace yunti
