/*
 * Computes the message box's layout in 96-DPI pixels without any window: the button tables, the
 * strip cell for each icon kind, button places measured back from the right and bottom edges, the
 * box grown around a measured text, and its place on the screen. boxGeometry keeps the margins of
 * the first 320 x 150 box constant while the text grows. maxTextWidth reuses those unmeasured
 * margins, and boxPlace centres the box on the monitor before placedInside pulls it into the work
 * area.
 */
#include "skinui/message_box/box_layout.h"

#include <algorithm>

namespace skinui {

namespace {

// Float comparisons of the layout allow this much.
constexpr double Tolerance = 0.0000001;

} // namespace

std::vector<BoxButton> buttonSetOf(int buttonSet) {
    switch (buttonSet) {
    case 0:
        return {{"确认", ResultConfirm}};
    case 1:
        return {{"取消", ResultCancel}, {"确认", ResultConfirm}};
    case 2:
        return {{"放弃", ResultAbort}, {"重试", ResultRetry}, {"忽略", ResultIgnore}};
    case 3:
        return {{"取消", ResultCancel}, {"否", ResultNo}, {"是", ResultYes}};
    case 4:
        return {{"否", ResultNo}, {"是", ResultYes}};
    case 5:
        return {{"取消", ResultCancel}, {"重试", ResultRetry}};
    default:
        return {};
    }
}

int iconSourceX(int iconKind) {
    switch (iconKind) {
    case MB_ICONWARNING: // 48
        return 40;
    case MB_ICONQUESTION: // 32
        return 80;
    case MB_ICONINFORMATION: // 64
        return 120;
    case MB_USERICON: // 128
        return 160;
    default: // 16, and any kind the strip has no picture for
        return 0;
    }
}

int buttonCreateX(int position, int width) {
    constexpr int offsets[] = {83, 158, 233};
    // Position must be 1, 2 or 3; in a 320-wide box, button 2 is made at 320 - 158 = 162.
    return width - offsets[position - 1];
}

int buttonLayoutX(int position, int width) {
    constexpr int offsets[] = {85, 165, 245};
    return width - offsets[position - 1];
}

int buttonY(int height) {
    return height - 36;
}

BoxGeometry boxGeometry(int iconKind, const std::optional<RectF>& measured) {
    BoxGeometry box;
    box.text = iconKind == 0 ? makeRectF(30, 43, 260, 50) : makeRectF(85, 43, 200, 50);
    // With an icon the margins are 320 - 200 = 120 across and 150 - 50 = 100 down; without one
    // they are 60 and 100.
    const double marginWidth = box.width - double(box.text.width);
    const double marginHeight = box.height - double(box.text.height);
    if (!measured)
        return box;
    const RectF& m = *measured;
    if (m.width > box.text.width) {
        // A 250-wide text with an icon makes the box 250 + 120 = 370 wide and the text rectangle
        // 260, ten more than measured.
        box.width = static_cast<int>(double(m.width) + marginWidth);
        box.text.width = static_cast<float>(double(m.width) + 10);
        box.grewWider = true;
    }
    if (m.height > box.text.height) {
        box.height = static_cast<int>(double(m.height) + marginHeight);
        box.text.height = static_cast<float>(double(m.height) + 5);
        box.grewTaller = true;
    }
    // One line (lower than 30 px) sits a little lower.
    if (double(m.height) - 30 < -Tolerance)
        box.text.y += 4;
    return box;
}

int maxBoxWidth(const RECT& workArea) {
    // A 1920-wide work area allows 960; a 500-wide one would allow only 250, so the first width of
    // 320 holds instead.
    return std::max(MessageBoxWidth, static_cast<int>((workArea.right - workArea.left) / 2));
}

double maxTextWidth(int iconKind, int boxWidth) {
    const BoxGeometry first = boxGeometry(iconKind, std::nullopt);
    return boxWidth - (double(first.width) - double(first.text.width));
}

POINT boxPlace(const MonitorAreas& areas, int width, int height) {
    // Centred the way the box always was on the screen: the division in double precision,
    // truncated toward zero.
    const RECT& monitor = areas.monitor;
    // A box 370 wide on a monitor from 0 to 1920 gets left = 0 + (1550 / 2) = 775.
    const LONG left =
        monitor.left + static_cast<LONG>((double(monitor.right - monitor.left) - width) / 2);
    const LONG top =
        monitor.top + static_cast<LONG>((double(monitor.bottom - monitor.top) - height) / 2);
    return placedInside(RECT{left, top, left + width, top + height}, areas.work);
}

} // namespace skinui
