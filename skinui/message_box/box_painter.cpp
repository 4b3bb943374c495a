#include "skinui/message_box/box_painter.h"

#include "skinui/drawing/primitives.h"
#include "skinui/library/color.h"
#include "skinui/library/library.h"
#include "skinui/library/window_table.h"
#include "skinui/message_box/box_layout.h"
#include "skinui/skin_image/scaled_picture.h"

#include "resource_ids.h"

#include <bit>
#include <cstdint>

namespace skinui {

namespace {

constexpr COLORREF White = 0xFFFFFF;

// The top band is 40.1 high: the float whose bits are 0x42206666.
constexpr float TopBandHeight = std::bit_cast<float>(std::uint32_t{0x42206666});

void band(Gdiplus::GpGraphics* graphics, const RectF& rect, int topAlpha, int bottomAlpha) {
    fillGradientRect(graphics, rect, rgbToArgb(White, topAlpha), rgbToArgb(White, bottomAlpha),
                     Gdiplus::LinearGradientModeVertical);
}

} // namespace

void paintMessageBox(HWND box, Gdiplus::GpGraphics* graphics, int width, int height) {
    if (!graphics)
        return;
    // Laid out at 96 DPI from the box's four edges; at a scale each edge lies px() of its
    // distance from the edge it is measured from.
    const DisplayScale scale = windowScale(findWindowIndex(box));
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float inset = static_cast<float>(scale.px(5));
    const float bottomBand = h - static_cast<float>(scale.px(40));
    band(graphics, makeRectF(inset, inset, w - 2 * inset, scale.exactf(TopBandHeight)), 1, 190);
    band(graphics,
         makeRectF(inset, static_cast<float>(scale.px(44)), w - 2 * inset,
                   bottomBand - static_cast<float>(scale.px(44))),
         188, 240);
    band(graphics, makeRectF(inset, bottomBand, w - 2 * inset, h - inset - bottomBand), 190, 1);
    // The separator: a line wide, its first row on the bottom band's top edge.
    const int line = scale.line();
    const float lineY = bottomBand + static_cast<float>(line - 1) / 2;
    const float lineInset = static_cast<float>(scale.px(6));
    drawLineArgb(graphics, rgbToArgb(White, 210), lineInset, lineY, w - lineInset, lineY,
                 static_cast<float>(line));

    const int iconKind =
        static_cast<int>(reinterpret_cast<INT_PTR>(::GetPropW(box, MessageBoxIconProperty)));
    if (iconKind == 0)
        return;
    // The strip drawn for the box's scale; its cell copied pixel for pixel where it fits.
    const ScaledPicture strip(IDR_MESSAGE_ICONS);
    strip.draw(graphics, makeRectF(static_cast<float>(iconSourceX(iconKind)), 0, 40, 40),
               scale.rect(makeRectF(30, 40, 40, 40)), scale);
}

} // namespace skinui
