/*
 * Draws a glowing text the long way, as a reference for tests. drawGlowTextDirectly turns an
 * alignment code into a string format, may centre the box vertically, calls drawGlowDirectly, then
 * draws the text itself on top. drawGlowDirectly draws the text four times at one-pixel offsets
 * into a scratch bitmap. It shrinks that bitmap to a third with bilinear filtering and stretches
 * it back over the target, which blurs the text into a halo. Every GDI+ object made here is owned
 * by a unique handle.
 */
#pragma once
// The glow behind a text drawn the long way, every time from the text: the reference the
// library's kept halos are compared with.

#include "skinui/drawing/skin_string_format.h"
#include "skinui/drawing/text.h"
#include "skinui/library/helpers.h"
#include "skinui/library/library.h"
#include "skinui/text_conversion.h"
#include "skinui/unique_handle.h"

#include <windows.h>
#include <gdiplus.h>

#include <string>
#include <string_view>

namespace skinui::testing {

// The text thickened by a pixel into a bitmap of (r.width + 2) x (r.height + 2), shrunk to a
// third of that with bilinear filtering, and drawn enlarged into (r.x - 2, r.y - 2,
// r.width + 2, r.height + 3) of `graphics`.
inline void drawGlowDirectly(const RectF& r, Gdiplus::GpGraphics* graphics, const wchar_t* text,
                             Gdiplus::GpStringFormat* format, Gdiplus::GpFont* font, Argb argb) {
    namespace gdip = Gdiplus::DllExports;
    // The scratch bitmap is two pixels larger each way, so the copies offset by up to (2, 2) still
    // fit. For a 100 x 20 box it is 102 x 22, and the small bitmap is 34 x 7, each third
    // truncated.
    const float width = static_cast<float>(double(r.width) + 2);
    const float height = static_cast<float>(double(r.height) + 2);
    const int bigWidth = static_cast<int>(width), bigHeight = static_cast<int>(height);
    const int smallWidth = static_cast<int>(double(width) / 3);
    const int smallHeight = static_cast<int>(double(height) / 3);
    Gdiplus::GpBitmap* big = nullptr;
    Gdiplus::GpBitmap* small = nullptr;
    gdip::GdipCreateBitmapFromScan0(bigWidth, bigHeight, 0, PixelFormat32bppARGB, nullptr, &big);
    gdip::GdipCreateBitmapFromScan0(smallWidth, smallHeight, 0, PixelFormat32bppARGB, nullptr,
                                    &small);
    // Both bitmaps are wrapped before the check, so whichever one was made is released on the
    // early return.
    UniqueGpImage bigImage(big), smallImage(small);
    if (!big || !small)
        return;
    Gdiplus::GpGraphics* raw = nullptr;
    gdip::GdipGetImageGraphicsContext(big, &raw);
    UniqueGpGraphics bigGraphics(raw);
    gdip::GdipSetSmoothingMode(raw, Gdiplus::SmoothingModeAntiAlias);
    gdip::GdipSetTextRenderingHint(raw, Gdiplus::TextRenderingHintAntiAliasGridFit);
    Gdiplus::GpSolidFill* fill = nullptr;
    gdip::GdipCreateSolidFill(argb, &fill);
    UniqueGpBrush brush(fill);
    // The offsets (1,1), (1,2), (2,1) and (2,2) thicken each stroke by a pixel before the blur.
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 2; ++j) {
            const Gdiplus::RectF layout(static_cast<float>(i), static_cast<float>(j), width,
                                        height);
            gdip::GdipDrawString(raw, text, ::lstrlenW(text), font, &layout, format, fill);
        }
    // The big bitmap's graphics is released before that bitmap becomes the source of the
    // reduction.
    bigGraphics.reset();
    gdip::GdipGetImageGraphicsContext(small, &raw);
    UniqueGpGraphics smallGraphics(raw);
    gdip::GdipSetSmoothingMode(raw, Gdiplus::SmoothingModeAntiAlias);
    gdip::GdipSetCompositingQuality(raw, Gdiplus::CompositingQualityGammaCorrected);
    gdip::GdipSetInterpolationMode(raw, Gdiplus::InterpolationModeHighQualityBilinear);
    gdip::GdipDrawImageRectRect(raw, big, 0, 0, static_cast<float>(smallWidth),
                                static_cast<float>(smallHeight), 0, 0, width, height,
                                Gdiplus::UnitPixel, nullptr, nullptr, nullptr);
    smallGraphics.reset();
    // The small bitmap is stretched back two pixels up and left, to width x (r.height + 3). The
    // 102 x 22 example lands as 102 x 23.
    gdip::GdipDrawImageRectRect(graphics, small, static_cast<float>(double(r.x) - 2),
                                static_cast<float>(double(r.y) - 2), width,
                                static_cast<float>(double(r.height) + 3), 0, 0,
                                static_cast<float>(smallWidth), static_cast<float>(smallHeight),
                                Gdiplus::UnitPixel, nullptr, nullptr, nullptr);
}

// drawSkinText with the glow effect and its automatic colour, the glow drawn directly.
inline void drawGlowTextDirectly(const RectF& rect, Gdiplus::GpGraphics* graphics,
                                 std::string_view text, Gdiplus::GpFont* font, Argb argb,
                                 int alignment, Gdiplus::StringTrimming trimming) {
    SkinStringFormat format;
    format.useGenericTypographic();
    // Codes 0 to 2 align horizontally only. Higher codes map to code - 3 and also centre
    // vertically, so 4 becomes StringAlignment 1 plus vertical centring.
    format.setAlign(static_cast<Gdiplus::StringAlignment>(alignment <= 2 ? alignment : alignment - 3));
    format.setTrimming(trimming);
    // Clears the generic typographic format's own flags, because setFlags replaces them all.
    format.setFlags(0);
    format.setHotkeyPrefix(Gdiplus::HotkeyPrefixNone);
    RectF r = rect;
    // If measuring fails, the box stays as given.
    if (alignment > 2)
        if (auto measured = measureString(graphics, text, font, format.handle(), RectF{}))
            r = centredVertically(r, measured->height);
    const std::wstring wide = toWide(text);
    // The glow is drawn first, in the colour derived from argb, so the text drawn next in argb
    // lies over it in the same box r.
    drawGlowDirectly(r, graphics, wide.c_str(), format.handle(), font, automaticEffectColor(argb));
    Gdiplus::GpSolidFill* fill = nullptr;
    Gdiplus::DllExports::GdipCreateSolidFill(argb, &fill);
    UniqueGpBrush brush(fill);
    const Gdiplus::RectF layout(r.x, r.y, r.width, r.height);
    Gdiplus::DllExports::GdipDrawString(graphics, wide.c_str(), ::lstrlenW(wide.c_str()), font,
                                        &layout, format.handle(), fill);
}

} // namespace skinui::testing
