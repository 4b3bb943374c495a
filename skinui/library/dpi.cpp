#include "skinui/library/dpi.h"

namespace skinui {

namespace {

template <typename Function>
Function findProcedure(const wchar_t* module, const char* name, bool load) {
    HMODULE handle = ::GetModuleHandleW(module);
    if (!handle && load)
        handle = ::LoadLibraryW(module); // kept loaded: the procedure is kept too
    return handle
               ? reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(handle, name)))
               : nullptr;
}

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForSystemFn = UINT(WINAPI*)();
// shcore's GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y).
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
constexpr int EffectiveDpi = 0; // MDT_EFFECTIVE_DPI

GetDpiForWindowFn getDpiForWindow() {
    static const auto function =
        findProcedure<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow", false);
    return function;
}

// Only asked for where GetDpiForWindow is missing (8.1): loading shcore costs a start-up
// some milliseconds, which a system that has GetDpiForWindow never pays.
GetDpiForMonitorFn getDpiForMonitor() {
    static const auto function =
        findProcedure<GetDpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor", true);
    return function;
}

int monitorDpi(HMONITOR monitor) {
    UINT x = 0, y = 0;
    if (const auto function = monitor ? getDpiForMonitor() : nullptr;
        function && SUCCEEDED(function(monitor, EffectiveDpi, &x, &y)) && x > 0)
        return static_cast<int>(x);
    return systemDpi();
}

} // namespace

int systemDpi() {
    static const auto getDpiForSystem =
        findProcedure<GetDpiForSystemFn>(L"user32.dll", "GetDpiForSystem", false);
    if (getDpiForSystem) {
        if (const UINT dpi = getDpiForSystem(); dpi > 0)
            return static_cast<int>(dpi);
    }
    const HDC screen = ::GetDC(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : BaseDpi;
}

int windowDpi(HWND hwnd) {
    if (!hwnd || !::IsWindow(hwnd))
        return systemDpi();
    if (const auto function = getDpiForWindow()) {
        if (const UINT dpi = function(hwnd); dpi > 0)
            return static_cast<int>(dpi);
        return systemDpi();
    }
    return monitorDpi(::MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST));
}

int dpiAtPoint(POINT point) {
    if (getDpiForWindow()) {
        // Windows 10 on: the system DPI, the primary monitor's. A window made on another
        // monitor learns its own from windowDpi once it exists, and its maker lays it out
        // again then; asking shcore here would cost every start-up its loading.
        return systemDpi();
    }
    return monitorDpi(::MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST));
}

} // namespace skinui
