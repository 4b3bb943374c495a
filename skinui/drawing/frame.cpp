#include "skinui/drawing/frame.h"

#include "skinui/drawing/primitives.h"

namespace skinui {

namespace gdip = Gdiplus::DllExports;

int frameMargin(HWND hwnd) {
    return ::IsZoomed(hwnd) ? 0 : FrameMargin;
}

namespace {

// Strokes the outline of a rectangle (corner 0) or of the rounded rectangle roundRectPath
// builds, `width` pixels wide, all of it inside rect: the path runs (width - 1) / 2 inside
// the one-pixel outline, so a line of whole pixels covers whole pixels and no grey blur lies
// beside it. GDI+ rasterises a stroke over the bounding box of what it is given, so a
// window-sized closed outline costs as much as filling the window; the rounded one is
// drawn one side and one corner at a time, which costs only their own few pixels. A
// rectangle is one closed stroke, as drawRectBorder draws it: sides stroked apart would
// each cover the corner pixels they share, which then come out darker than the sides.
void strokeOutlineInPieces(Gdiplus::GpGraphics* graphics, const RectF& rect, float corner,
                           Argb argb, int width) {
    if (corner <= 0 && width == 1) {
        drawRectBorder(graphics, rect, argb);
        return;
    }
    UniqueGpPen pen = createPen(argb, static_cast<float>(width));
    if (!graphics || !pen)
        return;
    const double inset = (width - 1) / 2.0;
    const double x = rect.x + inset, y = rect.y + inset, d = corner;
    const double right = double(rect.x) + rect.width - 1 - inset;
    const double bottom = double(rect.y) + rect.height - 1 - inset;
    const auto f = [](double v) { return static_cast<float>(v); };
    if (corner <= 0) {
        gdip::GdipDrawRectangle(graphics, pen.get(), f(x), f(y), f(right - x), f(bottom - y));
        return;
    }
    const auto line = [&](double x1, double y1, double x2, double y2) {
        gdip::GdipDrawLine(graphics, pen.get(), f(x1), f(y1), f(x2), f(y2));
    };
    const double r = d / 2;
    const auto arc = [&](double ax, double ay, float start) {
        gdip::GdipDrawArc(graphics, pen.get(), f(ax), f(ay), corner, corner, start, 90.0f);
    };
    arc(x, y, 180);
    line(x + r, y, right - d + r, y);
    arc(right - d, y, 270);
    line(right, y + r, right, bottom - d + r);
    arc(right - d, bottom - d, 0);
    line(right - d + r, bottom, x + r, bottom);
    arc(x, bottom - d, 90);
    line(x, bottom - d + r, x, y + r);
}

} // namespace

RectF frameRect(int cx, int cy, int m, const DisplayScale& scale) {
    return frameRect(cx, cy, scale.px(m));
}

void drawWindowBorder(Gdiplus::GpGraphics* graphics, int cx, int cy, int m, int frameStyle,
                      const DisplayScale& scale) {
    if (!graphics)
        return;
    RectF rect = frameRect(cx, cy, m, scale);
    const int line = scale.line();
    // The dark outer line on the frame rectangle's edge, the light one right inside it; with
    // rounded corners of 6 and 4 unless the frame is square.
    const bool square = frameStyle == 0;
    strokeOutlineInPieces(graphics, rect, square ? 0.0f : scale.exactf(6),
                          rgbToArgb(0x000000, square ? 110 : 120), line);
    const float inward = static_cast<float>(line);
    adjustRect(inward, inward, -2 * inward, -2 * inward, rect);
    strokeOutlineInPieces(graphics, rect, square ? 0.0f : scale.exactf(4), rgbToArgb(0xFFFFFF, 70),
                          line);
}

void drawWindowShadow(Gdiplus::GpGraphics* graphics, const RectF& rect, int frameStyle,
                      COLORREF color, const DisplayScale& scale) {
    if (!graphics)
        return;
    static constexpr float squareCorners[4] = {4, 7, 11, 14};
    static constexpr float roundCorners[4] = {11, 14, 17, 20};
    static constexpr int alphas[4] = {75, 55, 25, 15};
    const float* corners = frameStyle == 0 ? squareCorners : roundCorners;
    const int line = scale.line();
    const float outward = static_cast<float>(line);
    RectF ring = rect;
    for (int i = 0; i < 4; ++i) {
        adjustRect(-outward, -outward, 2 * outward, 2 * outward, ring);
        strokeOutlineInPieces(graphics, ring, scale.exactf(corners[i]), rgbToArgb(color, alphas[i]),
                              line);
    }
}

void applyWindowRegion(HWND hwnd, int cx, int cy, int m, int corner) {
    const RECT corners = windowRegionCorners(cx, cy, m);
    if (HRGN region = ::CreateRoundRectRgn(corners.left, corners.top, corners.right, corners.bottom,
                                           corner, corner))
        ::SetWindowRgn(hwnd, region, TRUE); // the window owns the region from here on
}

RectF captionTitleRect(int cx, int m, int captionFlags, int captionButtonCount,
                       const DisplayScale& scale) {
    // Edges from the left take their distance from the left edge, those from the right
    // from the right edge, each scaled as a whole.
    const int rightReserve = m + 5 + 28 * captionButtonCount + ((captionFlags & 4) ? 11 : 0);
    const int left = ((captionFlags & 1) ? 28 : 8) + m;
    const int x = scale.px(left);
    const int width = cx - scale.px(rightReserve) - x;
    const int top = scale.px(m + 6);
    return makeRectF(static_cast<float>(x), static_cast<float>(top), static_cast<float>(width),
                     static_cast<float>(scale.px(m + 6 + 17) - top));
}

RectF captionIconRect(int m, const DisplayScale& scale) {
    const float at = static_cast<float>(scale.px(m + 6));
    const float size = static_cast<float>(scale.px(16));
    return makeRectF(at, at, size, size);
}

} // namespace skinui
