#pragma once
// A skinned window's frame: the margin band around it, its two-line border, the four-ring
// shadow of a layered window, the rounded region of an ordinary window, and where the
// caption title goes. The drawing routines work on any graphics; the window renderer
// passes its frame buffer.
//
// Margins are given in the layout's 96-DPI pixels (FrameMargin or 0) with the window's
// scale; sizes (cx, cy) are the window's own pixels. At a scale the margin is px(m), the
// border's two lines and the shadow's four rings are each line() pixels wide and lie side by
// side, and the corners grow with the scale: at 96 DPI every pixel is as the layout gives it.

#include "skinui/library/color.h"
#include "skinui/library/display_scale.h"
#include "skinui/library/rect_f.h"

#include <windows.h>
#include <gdiplus.h>

namespace skinui {

// The band around the frame that holds a layered window's shadow and that the region cuts
// off an ordinary window: 5 pixels, none while the window is maximized.
constexpr int FrameMargin = 5;

// FrameMargin, or 0 when the window is maximized (96-DPI pixels).
int frameMargin(HWND hwnd);

// (m, m, cx - 2m, cy - 2m), m in the window's pixels: the window without its margin band.
constexpr RectF frameRect(int cx, int cy, int m) {
    return RectF{static_cast<float>(m), static_cast<float>(m), static_cast<float>(cx - 2 * m),
                 static_cast<float>(cy - 2 * m)};
}

// The frame rectangle of a window cx x cy with the margin m (96-DPI pixels) at a scale.
RectF frameRect(int cx, int cy, int m, const DisplayScale& scale);

// The border on the frame rectangle: a dark outer line and a light one a line inside it,
// square for frameStyle 0 and rounded otherwise.
void drawWindowBorder(Gdiplus::GpGraphics* graphics, int cx, int cy, int m, int frameStyle,
                      const DisplayScale& scale = DisplayScale());

// Four outlines, each a line wide, side by side outside rect in `color` (0x00BBGGRR),
// darkest nearest to it: 1 to 4 pixels out at 96 DPI.
void drawWindowShadow(Gdiplus::GpGraphics* graphics, const RectF& rect, int frameStyle,
                      COLORREF color, const DisplayScale& scale = DisplayScale());

// The corners of the rounded region applyWindowRegion builds (CreateRoundRectRgn's
// arguments); the right and bottom ones are one more, so that those edges are inclusive.
constexpr RECT windowRegionCorners(int cx, int cy, int m) {
    return RECT{m, m, cx - m + 1, cy - m + 1};
}

// Gives the window a region without its margin band, with corner ellipses of `corner`
// pixels (0: a rectangle); m and corner are the window's own pixels. The window owns the
// region afterwards. When the region cannot be made the window keeps the one it has.
void applyWindowRegion(HWND hwnd, int cx, int cy, int m, int corner);

// Where the caption title goes in a window cx wide with the given caption flags and number
// of caption buttons: right of the icon (or 8 pixels in), left of the buttons, 17 high.
// The width is 0 or less when there is no room.
RectF captionTitleRect(int cx, int m, int captionFlags, int captionButtonCount,
                       const DisplayScale& scale = DisplayScale());

// Where the caption icon goes: (m + 6, m + 6), 16 x 16 at 96 DPI, in the window's pixels.
RectF captionIconRect(int m, const DisplayScale& scale = DisplayScale());

} // namespace skinui
