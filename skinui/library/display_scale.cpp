/*
 * Scales boxes by their edges and maps physical pixels back to 96-DPI units, using px() and
 * toLogical().
 */
#include "skinui/library/display_scale.h"

namespace skinui {

RectF DisplayScale::rect(const RectF& logical) const {
    if (unscaled())
        return logical;
    const int left = px(logical.x);
    const int top = px(logical.y);
    // Far edges come from x + width in double, so boxes that meet share one rounded edge: at 144
    // DPI, x 1 and width 1 span 2 to 3.
    const int right = px(double(logical.x) + logical.width);
    const int bottom = px(double(logical.y) + logical.height);
    return RectF{static_cast<float>(left), static_cast<float>(top),
                 static_cast<float>(right - left), static_cast<float>(bottom - top)};
}

double DisplayScale::logicalSize(int physical) const {
    // At 120 DPI, 523 pixels are 418.4 logical; 418 maps back to px(418) = 523, so 418 comes back.
    const double whole = std::floor(toLogical(physical) + 0.5);
    if (px(whole) == physical)
        return whole;
    return toLogical(physical);
}

RectF DisplayScale::toLogical(const RectF& physical) const {
    if (unscaled())
        return physical;
    return RectF{static_cast<float>(toLogical(double(physical.x))),
                 static_cast<float>(toLogical(double(physical.y))),
                 static_cast<float>(toLogical(double(physical.width))),
                 static_cast<float>(toLogical(double(physical.height)))};
}

} // namespace skinui
