#pragma once
// The monitor a window is on and its work area (the monitor less the taskbar and any bars
// docked to its edges), where the library and the program place the windows they open
// beside or over another one so that the user can reach all of them.
//
// Both rectangles are in screen coordinates and in the physical pixels the system gives;
// sizes of the library's own windows are pixels of the window as created, so they must be
// brought to the same pixels before they are compared with these.

#include <windows.h>

namespace skinui {

struct MonitorAreas {
    RECT monitor{};
    RECT work{};
};

// The monitor that holds the largest part of `window`, or the nearest one when it is on
// none; the primary monitor for a null window (or when the system has no answer).
MonitorAreas monitorAreasOf(HWND window);

// The top-left corner that moves `rect` (its size kept) as little as it takes to lie wholly
// inside `area`. A rectangle wider or taller than the area lines up with the area's left or
// top edge, so that its title and its start stay in reach.
POINT placedInside(const RECT& rect, const RECT& area);

} // namespace skinui
