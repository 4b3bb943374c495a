/*
 * Draws window background pictures with GDI+. drawBackgroundImage clips the graphics to a
 * rectangle or a rounded path, then draws the picture in one of three ways: stretched over the
 * rectangle, at its natural size, or through an intermediate bitmap whose right and bottom edges
 * fade into a colour. nineGridParts splits a destination and a picture into nine matching source
 * and destination rectangles, and drawNineGrid draws them one by one. Every draw goes through
 * drawImage, which takes its source rectangle in the picture's own pixels.
 */
#include "skinui/drawing/background.h"

#include "skinui/drawing/primitives.h"
#include "skinui/unique_handle.h"

namespace skinui {

namespace gdip = Gdiplus::DllExports;

namespace {

float asFloat(double value) {
    return static_cast<float>(value);
}

void drawImage(Gdiplus::GpGraphics* graphics, Gdiplus::GpImage* image, const RectF& dest,
               const RectF& source, Gdiplus::GpImageAttributes* attributes = nullptr) {
    // GdipDrawImageRectRect maps `source` onto `dest`, so unequal sizes scale the picture. The
    // returned status is not looked at.
    gdip::GdipDrawImageRectRect(graphics, image, dest.x, dest.y, dest.width, dest.height, source.x,
                                source.y, source.width, source.height, Gdiplus::UnitPixel,
                                attributes, nullptr, nullptr);
}

// The picture at its natural size on an opaque bg bitmap of width x height, its bottom and
// right edges fading from transparent into bg. Null when GDI+ cannot make the bitmap.
UniqueGpImage fadedEdgesBitmap(Gdiplus::GpImage* image, int imageWidth, int imageHeight, int width,
                               int height, Argb bg, const DisplayScale& scale) {
    Gdiplus::GpBitmap* bitmap = nullptr;
    // A stride of 0 with no scan0 makes GDI+ allocate the bitmap's memory itself.
    gdip::GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &bitmap);
    UniqueGpImage owner(bitmap);
    if (!owner)
        return owner;
    Gdiplus::GpGraphics* context = nullptr;
    gdip::GdipGetImageGraphicsContext(owner.get(), &context);
    UniqueGpGraphics graphics(context);
    if (!graphics)
        return owner;
    // An opaque clear leaves the area beyond the picture in bg, so the fades below end in the same
    // colour.
    gdip::GdipGraphicsClear(graphics.get(), withAlpha(bg, 255));
    // The picture is drawn at its scaled natural size at the bitmap's top left; whatever exceeds
    // width x height is cut off.
    gdip::GdipDrawImageRect(graphics.get(), image, 0, 0, static_cast<float>(scale.px(imageWidth)),
                            static_cast<float>(scale.px(imageHeight)));
    // For example, a 300 x 80 picture gets fx = 100 and fy = 40.
    const EdgeFadeSizes fade = edgeFadeSizes(imageWidth, imageHeight);
    const float iw = static_cast<float>(imageWidth), ih = static_cast<float>(imageHeight);
    const float fx = static_cast<float>(fade.fx), fy = static_cast<float>(fade.fy);
    // The band is built in 96-DPI picture coordinates and scaled as a whole. fillGradientRect
    // fills one pixel less than it is given, which the +1 makes up; a fy of 40 gives a 41-high
    // band whose fill is 40 high. The band is only as wide as the picture.
    fillGradientRect(graphics.get(), scale.rect(makeRectF(0, ih - fy, iw, fy + 1)),
                     withAlpha(bg, 0), withAlpha(bg, 255), Gdiplus::LinearGradientModeVertical);
    // The same for the right edge: a horizontal band fx + 1 wide, transparent at its left and
    // opaque bg at its right.
    fillGradientRect(graphics.get(), scale.rect(makeRectF(iw - fx, 0, fx + 1, ih)),
                     withAlpha(bg, 0), withAlpha(bg, 255), Gdiplus::LinearGradientModeHorizontal);
    return owner;
}

} // namespace

void drawBackgroundImage(Gdiplus::GpGraphics* graphics, const SkinImage& image, const RectF& rect,
                         int corner, Argb bgArgb, int stretch,
                         Gdiplus::GpImageAttributes* attributes, bool fadeEdges,
                         const DisplayScale& scale) {
    Gdiplus::GpImage* handle = image.handle();
    // An early return here leaves the caller's clip in place.
    if (!graphics || !handle)
        return;
    UniqueGpPath path;
    // CombineModeReplace discards any clip the graphics already had.
    if (corner != 0) {
        path = roundRectPath2(rect, corner);
        setClipPath(graphics, path.get(), Gdiplus::CombineModeReplace);
    } else {
        setClipRect(graphics, rect, Gdiplus::CombineModeReplace);
    }
    const int iw = image.width(), ih = image.height();
    const RectF natural = makeRectF(0, 0, static_cast<float>(iw), static_cast<float>(ih));
    // The whole picture is stretched over rect.
    if (stretch == 1) {
        drawImage(graphics, handle, rect, natural, attributes);
    } else if (fadeEdges) {
        // Truncated to whole pixels, so a rect 200.7 wide makes a 200-wide bitmap.
        const int width = static_cast<int>(rect.width), height = static_cast<int>(rect.height);
        // When the bitmap cannot be made nothing is drawn, but the clip is still reset below.
        if (UniqueGpImage faded = fadedEdgesBitmap(handle, iw, ih, width, height, bgArgb, scale))
            drawImage(graphics, faded.get(), rect, makeRectF(0, 0, rect.width, rect.height),
                      attributes);
    } else {
        // At natural size the picture may reach past rect; the clip set above trims it.
        drawImage(graphics, handle,
                  makeRectF(rect.x, rect.y, static_cast<float>(scale.px(iw)),
                            static_cast<float>(scale.px(ih))),
                  natural, attributes);
    }
    // Resetting leaves the graphics with no clip at all, including any the caller set beforehand.
    resetClip(graphics);
}

NineGridParts nineGridParts(int imageWidth, int imageHeight, const RectF& dest, const RectF& centre,
                            const DisplayScale& scale) {
    // L and T are the left and top corner sizes, and R and B the right and bottom ones, taken from
    // what the centre leaves of the picture. For example, a 30 x 30 picture with centre (10, 10,
    // 10, 10) gives L = T = R = B = 10.
    const double iw = imageWidth, ih = imageHeight;
    const double X = dest.x, Y = dest.y, W = dest.width, H = dest.height;
    const double L = centre.x, T = centre.y, cw = centre.width, ch = centre.height;
    const double R = iw - L - cw, B = ih - T - ch;
    // The corners' sizes on the screen: the picture's at 96 DPI.
    const auto onScreen = [&](double v) { return scale.unscaled() ? v : double(scale.px(v)); };
    const double dL = onScreen(L), dT = onScreen(T), dR = onScreen(R), dB = onScreen(B);
    auto rect = [](double x, double y, double w, double h) {
        return makeRectF(asFloat(x), asFloat(y), asFloat(w), asFloat(h));
    };
    // midW and midH are negative when dest is smaller than its two corners together. srcMidW
    // equals cw. For example, with 10-pixel corners and an unscaled 100 x 50 dest at (0, 0): midW
    // = 80, midH = 30, and the top part maps source (10, 0, 10, 10) onto (10, 0, 80, 10).
    const double midW = W - dL - dR, midH = H - dT - dB, srcMidW = iw - L - R;
    return NineGridParts{{
        {rect(X, Y, dL, dT), rect(0, 0, L, T)},
        {rect(X + dL, Y, midW, dT), rect(L, 0, srcMidW, T)},
        {rect(X + W - dR, Y, dR, dT), rect(iw - R, 0, R, T)},
        {rect(X, Y + dT, dL, midH), rect(0, T, L, ch)},
        {rect(X + dL, Y + dT, midW, midH), rect(L, T, cw, ch)},
        {rect(X + W - dR, Y + dT, dR, midH), rect(iw - R, T, R, ch)},
        {rect(X, Y + H - dB, dL, dB), rect(0, ih - B, L, B)},
        {rect(X + dL, Y + H - dB, midW, dB), rect(L, ih - B, srcMidW, B)},
        {rect(X + W - dR, Y + H - dB, dR, dB), rect(iw - R, ih - B, R, B)},
    }};
}

void drawNineGrid(Gdiplus::GpGraphics* graphics, Gdiplus::GpImage* image, const RectF& dest,
                  const RectF& centre, const DisplayScale& scale) {
    if (!graphics || !image)
        return;
    // The sizes stay 0 if GDI+ cannot report them.
    UINT iw = 0, ih = 0;
    gdip::GdipGetImageWidth(image, &iw);
    gdip::GdipGetImageHeight(image, &ih);
    const NineGridParts grid =
        nineGridParts(static_cast<int>(iw), static_cast<int>(ih), dest, centre, scale);
    // The parts are drawn in array order, one draw per part, with no image attributes.
    for (const NineGridPart& part : grid.parts)
        drawImage(graphics, image, part.dest, part.source);
}

} // namespace skinui
