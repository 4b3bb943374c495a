/*
 * Creates GDI+ fonts by face name, in pixels, falling back to another family when the face is
 * missing, and reads the system's non-client font faces. familyFromName and fontOf are the two
 * steps every font here goes through. createDefaultFont tries its faces in turn, and
 * createFontOrFallback without a fallback takes the library's default font.
 */
#include "skinui/library/fonts.h"

#include "skinui/library/library.h"
#include "skinui/text_conversion.h"

namespace skinui {

namespace gdip = Gdiplus::DllExports;

const char* const DefaultFontFace = "宋体";

namespace {

UniqueGpFontFamily familyFromName(std::string_view face) {
    const std::wstring wide = toWide(face);
    Gdiplus::GpFontFamily* family = nullptr;
    // On failure any family GDI+ still handed back is deleted here, and an empty owner is
    // returned.
    if (gdip::GdipCreateFontFamilyFromName(wide.c_str(), nullptr, &family) != Gdiplus::Ok) {
        if (family)
            gdip::GdipDeleteFontFamily(family);
        return {};
    }
    return UniqueGpFontFamily(family);
}

UniqueGpFont fontOf(Gdiplus::GpFontFamily* family, float size, INT style) {
    Gdiplus::GpFont* font = nullptr;
    // The status is not checked; the owner gets the pointer as GDI+ left it, still null when GDI+
    // wrote none.
    gdip::GdipCreateFont(family, size, style, Gdiplus::UnitPixel, &font);
    return UniqueGpFont(font);
}

} // namespace

UniqueGpFont createDefaultFont() {
    // The second candidate is asked for first, so the caption face is always looked up once.
    const std::string captionFace = systemCaptionFontFace();
    for (const std::string& face : {std::string(DefaultFontFace), captionFace}) {
        if (UniqueGpFontFamily family = familyFromName(face))
            return fontOf(family.get(), DefaultFontSize, Gdiplus::FontStyleRegular);
    }
    return {};
}

std::string systemCaptionFontFace(NonClientFont kind) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
        return DefaultFontFace;
    const LOGFONTW* font = &metrics.lfCaptionFont;
    // Caption, and any kind not listed, reads lfCaptionFont.
    if (kind == NonClientFont::Menu)
        font = &metrics.lfMenuFont;
    else if (kind == NonClientFont::Message)
        font = &metrics.lfMessageFont;
    // wcsnlen stops at LF_FACESIZE, so a face name without its terminator is not read past.
    std::string face =
        toUtf8(std::wstring_view(font->lfFaceName, ::wcsnlen(font->lfFaceName, LF_FACESIZE)));
    if (face == "Tahoma")
        face = DefaultFontFace;
    if (!createFontOrFallback(face, DefaultFontSize, Gdiplus::FontStyleRegular))
        return DefaultFontFace;
    return face;
}

UniqueGpFont createFontOrFallback(std::string_view face, float size, INT style) {
    // Reads defaultFont at the time of the call; while startUp runs createDefaultFont it is still
    // null, so no fallback family is used then.
    return createFontOrFallback(face, size, style, Library::instance().defaultFont.get());
}

UniqueGpFont createFontOrFallback(std::string_view face, float size, INT style,
                                  Gdiplus::GpFont* fallback) {
    UniqueGpFontFamily family = familyFromName(face);
    if (!family && fallback)
        family = familyFromName(fontFamilyName(fallback));
    if (!family)
        return {};
    return fontOf(family.get(), size, style);
}

std::string fontFamilyName(Gdiplus::GpFont* font) {
    if (!font)
        return {};
    Gdiplus::GpFontFamily* family = nullptr;
    if (gdip::GdipGetFamily(font, &family) != Gdiplus::Ok || !family)
        return {};
    // The family GdipGetFamily hands back is owned here and deleted on return.
    UniqueGpFontFamily owner(family);
    WCHAR name[LF_FACESIZE] = {};
    gdip::GdipGetFamilyName(family, name, 0);
    return toUtf8(std::wstring_view(name, ::wcsnlen(name, LF_FACESIZE)));
}

} // namespace skinui
