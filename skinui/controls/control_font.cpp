/*
 * Resolves the font a control draws with: choose builds a font of its own from the chosen face,
 * size and style. get then hands out that font, the library default, or a copy rebuilt for the
 * asking window's DPI.
 */
#include "skinui/controls/control_font.h"

#include "skinui/library/fonts.h"
#include "skinui/library/library.h"

namespace skinui {

namespace {

UniqueGpFont fontFor(const FontChoice& choice, float size) {
    Gdiplus::GpFont* defaultFont = Library::instance().defaultFont.get();
    const std::string face = choice.face ? *choice.face : fontFamilyName(defaultFont);
    return createFontOrFallback(face, size, choice.style.value_or(Gdiplus::FontStyleRegular));
}

} // namespace

void ControlFont::choose(const FontChoice& choice) {
    release();
    choice_ = choice;
    if (!choice.face && !choice.size && !choice.style)
        return;
    own_ = fontFor(choice, choice.size.value_or(DefaultFontSize));
}

Gdiplus::GpFont* ControlFont::get(const DisplayScale& scale) const {
    if (!own_)
        return Library::instance().defaultFontFor(scale);
    if (scale.unscaled())
        return own_.get();
    // Rebuilt only when the asking DPI differs from the cached one, so two windows at different
    // DPIs asking in turn rebuild it each time.
    if (!scaled_ || scaledDpi_ != scale.dpi()) {
        scaled_ =
            fontFor(choice_, static_cast<float>(scale.px(choice_.size.value_or(DefaultFontSize))));
        scaledDpi_ = scale.dpi();
    }
    // If the rebuild gives no font, the unscaled own font is used.
    return scaled_ ? scaled_.get() : own_.get();
}

} // namespace skinui
