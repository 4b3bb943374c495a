/*
 * Caches a window's border and shadow as four 32-bit top-down DIB strips each and blends them onto
 * a frame. prepare compares the requested Shape with the last one and rebuilds the strips only
 * when it changed. It calls makeStrips, which wraps each strip's memory in a premultiplied GDI+
 * bitmap and draws into it with drawWindowBorder or drawWindowShadow. stampBorder and stampShadow
 * then AlphaBlend the strips onto a target DC, and draw nothing unless the last prepare succeeded.
 * Each Strip keeps the bitmap its DC held before, and selects it back before the strip's bitmap is
 * freed.
 */
#include "skinui/drawing/frame_decorations.h"

#include "skinui/drawing/frame.h"

#include <cmath>
#include <utility>

namespace skinui {

namespace gdip = Gdiplus::DllExports;

namespace {

// How far from the window's edges the outlines reach: the shadow's outer ring lies a pixel
// inside the edge, the border two pixels inside the margin, and no corner arc bends more
// than four pixels away from its sides; the rest is room for anti-aliasing. All of it grows
// with the scale.
int stripThickness(int m, const DisplayScale& scale) {
    // At 96 DPI with m = 5 a strip is 5 + 10 = 15 pixels thick.
    return scale.px(m) + scale.px(10);
}

} // namespace

// The moved-from strip gives up its saved bitmap handle, so only one destructor selects it back.
FrameDecorations::Strip::Strip(Strip&& other) noexcept
    : place(other.place), dc(std::move(other.dc)), bitmap(std::move(other.bitmap)),
      oldBitmap(std::exchange(other.oldBitmap, nullptr)) {}

FrameDecorations::Strip& FrameDecorations::Strip::operator=(Strip&& other) noexcept {
    if (this != &other) {
        // This DC's original bitmap is restored before the DC and bitmap are replaced, so the
        // bitmap is not deleted while still selected.
        if (dc && oldBitmap)
            ::SelectObject(dc.get(), oldBitmap);
        place = other.place;
        dc = std::move(other.dc);
        bitmap = std::move(other.bitmap);
        oldBitmap = std::exchange(other.oldBitmap, nullptr);
    }
    return *this;
}

FrameDecorations::Strip::~Strip() {
    if (dc && oldBitmap)
        ::SelectObject(dc.get(), oldBitmap); // the bitmap is deleted unselected
}

RECT clipPixels(const RectF& area) {
    // Each edge is rounded half up: x = 10.5 gives 11, x = 10.4 gives 10, and 10.5 with a width of
    // 20 gives a right edge of 31.
    const auto edge = [](double v) { return static_cast<LONG>(std::floor(v + 0.5)); };
    return RECT{edge(area.x), edge(area.y), edge(double(area.x) + area.width),
                edge(double(area.y) + area.height)};
}

bool FrameDecorations::prepare(int cx, int cy, int m, int frameStyle, bool shadow,
                               const DisplayScale& scale) {
    const Shape shape{cx, cy, m, frameStyle, shadow, scale};
    // A repeated shape returns the earlier result, including a failure, without trying again.
    if (shape_ == shape)
        return usable_;
    shape_ = shape;
    // The old strips are released before the new ones are made.
    border_ = Strips{};
    shadow_ = Strips{};
    const int t = stripThickness(m, scale);
    // Both window sides must exceed two strip thicknesses; with t = 15 the window needs cx > 30,
    // or the side strips would be empty or overlap the top and bottom ones. The shadow strips are
    // only made after the border strips succeed, and only when requested.
    usable_ = cx > 2 * t && cy > 2 * t && makeStrips(border_, shape, false) &&
              (!shadow || makeStrips(shadow_, shape, true));
    // Strips left half-made by a failure are dropped, so stamp finds no DCs.
    if (!usable_) {
        border_ = Strips{};
        shadow_ = Strips{};
    }
    return usable_;
}

bool FrameDecorations::makeStrips(Strips& strips, const Shape& shape, bool shadowOnly) {
    const int t = stripThickness(shape.m, shape.scale);
    // The top and bottom strips span the full width and the side strips fit between them, so the
    // corners belong to the top and bottom strips and no window pixel lies in two strips.
    const RECT places[4] = {
        {0, 0, shape.cx, t},
        {0, shape.cy - t, shape.cx, shape.cy},
        {0, t, t, shape.cy - t},
        {shape.cx - t, t, shape.cx, shape.cy - t},
    };
    for (int i = 0; i < 4; ++i) {
        Strip& strip = strips[static_cast<size_t>(i)];
        strip.place = places[i];
        const int width = places[i].right - places[i].left;
        const int height = places[i].bottom - places[i].top;

        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height; // top-down, so GDI+ can draw straight into it
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr; // zeroed by the system: fully transparent
        strip.dc.reset(::CreateCompatibleDC(nullptr));
        strip.bitmap.reset(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        // A failure returns with this strip partly set up; prepare then discards all the strips.
        if (!strip.dc || !strip.bitmap || !bits)
            return false;
        // The previously selected bitmap is kept so that Strip's destructor can select it back.
        strip.oldBitmap = ::SelectObject(strip.dc.get(), strip.bitmap.get());

        // The strip's pixels as a premultiplied GDI+ bitmap, as AlphaBlend reads them.
        Gdiplus::GpBitmap* raw = nullptr;
        // A stride of width * 4 bytes matches the DIB rows, so GDI+ draws straight into the
        // strip's memory.
        gdip::GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppPARGB,
                                        static_cast<BYTE*>(bits), &raw);
        UniqueGpImage image(raw);
        Gdiplus::GpGraphics* graphics = nullptr;
        if (image)
            gdip::GdipGetImageGraphicsContext(image.get(), &graphics);
        UniqueGpGraphics owned(graphics);
        if (!owned)
            return false;
        gdip::GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeAntiAlias);
        // Shifting by the strip's place lets the window-coordinate drawing routines land inside
        // this strip; whatever falls outside it is cut off.
        gdip::GdipTranslateWorldTransform(graphics, static_cast<float>(-places[i].left),
                                          static_cast<float>(-places[i].top),
                                          Gdiplus::MatrixOrderPrepend);
        // The shadow is always black here, drawn around the frame rectangle.
        if (shadowOnly)
            drawWindowShadow(graphics, frameRect(shape.cx, shape.cy, shape.m, shape.scale),
                             shape.frameStyle, 0x000000, shape.scale);
        else
            drawWindowBorder(graphics, shape.cx, shape.cy, shape.m, shape.frameStyle, shape.scale);
        // Sync flushing makes the drawing complete before the GDI+ bitmap over the strip's bits is
        // destroyed.
        gdip::GdipFlush(graphics, Gdiplus::FlushIntentionSync);
    }
    ::GdiFlush();
    return true;
}

void FrameDecorations::stampBorder(HDC target, const std::optional<RECT>& clip) const {
    if (usable_)
        stamp(border_, target, clip);
}

void FrameDecorations::stampShadow(HDC target) const {
    // shape_->shadow tells whether prepare made the shadow strips at all.
    if (usable_ && shape_ && shape_->shadow)
        stamp(shadow_, target, std::nullopt);
}

void FrameDecorations::stamp(const Strips& strips, HDC target, const std::optional<RECT>& clip) {
    if (!target)
        return;
    // Per-pixel source alpha with a constant alpha of 255: AlphaBlend expects the premultiplied
    // pixels makeStrips drew.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    for (const Strip& strip : strips) {
        if (!strip.dc)
            continue;
        RECT part = strip.place;
        if (clip) {
            // The source offset follows the clipped part. For example, strip (0, 0, 400, 15) with
            // clip (100, 5, 200, 50) blends part (100, 5, 200, 15) from strip pixel (100, 5), 100
            // x 10.
            if (!::IntersectRect(&part, &strip.place, &*clip))
                continue;
        }
        ::AlphaBlend(target, part.left, part.top, part.right - part.left, part.bottom - part.top,
                     strip.dc.get(), part.left - strip.place.left, part.top - strip.place.top,
                     part.right - part.left, part.bottom - part.top, blend);
    }
}

} // namespace skinui
