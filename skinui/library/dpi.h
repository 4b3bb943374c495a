#pragma once
// Where the DPIs come from. The program declares itself per-monitor DPI aware in its
// manifest (Windows 10 1703 on: per-monitor v2; 8.1: per-monitor; 7 and 8: system-aware),
// so each window is drawn for the DPI of the monitor it is on. The calls that say which DPI
// that is exist only on newer systems; they are looked up at run time, and each function
// falls back to what the older system knows, down to the system DPI of Windows 7.

#include "skinui/library/display_scale.h"

#include <windows.h>

namespace skinui {

// The system DPI: GetDpiForSystem, else the screen's LOGPIXELSX.
int systemDpi();

// The DPI of a window: GetDpiForWindow (Windows 10 1607 on), else the DPI of its monitor
// (GetDpiForMonitor, 8.1 on), else the system DPI. A null or destroyed window gives the
// system DPI.
int windowDpi(HWND hwnd);

// The DPI of the monitor nearest a point of the screen, for a window about to be made
// there; the system DPI where the system cannot tell monitors apart.
int dpiAtPoint(POINT point);

} // namespace skinui
