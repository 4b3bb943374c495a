#include "skinui/library/monitor_areas.h"

#include <algorithm>

namespace skinui {

MonitorAreas monitorAreasOf(HWND window) {
    const HMONITOR monitor = window ? ::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST)
                                    : ::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (monitor && ::GetMonitorInfoW(monitor, &info))
        return {info.rcMonitor, info.rcWork};
    // The primary screen, as the system metrics give it.
    const RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    RECT work = screen;
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return {screen, work};
}

POINT placedInside(const RECT& rect, const RECT& area) {
    // The far edge first, then the near one: a rectangle larger than the area keeps its near
    // edge on the area's.
    auto inside = [](LONG from, LONG to, LONG areaFrom, LONG areaTo) {
        const LONG size = to - from;
        return std::max(std::min(from, areaTo - size), areaFrom);
    };
    return POINT{inside(rect.left, rect.right, area.left, area.right),
                 inside(rect.top, rect.bottom, area.top, area.bottom)};
}

} // namespace skinui
