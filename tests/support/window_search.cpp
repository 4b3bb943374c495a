/*
 * Finds windows by walking them. The forEach functions pass the address of a std::function as the
 * LPARAM of EnumWindows, EnumChildWindows or EnumThreadWindows to one CALLBACK routine,
 * visitWindow. visitWindow calls the function and ends the walk when it returns false.
 * findTopLevel and childAt use this to take the first window matching a process, visibility,
 * caption and class, or an offset from a parent.
 */
#include "support/window_search.h"

namespace testing_support {

std::wstring windowText(HWND hwnd) {
    wchar_t text[512] = {};
    // WM_GETTEXT reads a control of another process too (GetWindowText would not).
    ::SendMessageTimeoutW(hwnd, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_BLOCK,
                          2000, nullptr);
    // The text is cut at 511 characters plus the terminator. A window that does not answer within
    // 2 seconds yields an empty string.
    return text;
}

std::wstring windowClassName(HWND hwnd) {
    wchar_t name[128] = {};
    ::GetClassNameW(hwnd, name, 128);
    return name;
}

namespace {

BOOL CALLBACK visitWindow(HWND hwnd, LPARAM lParam) {
    // The pointer stays valid because the Enum functions call back before they return, while the
    // caller's std::function is still alive.
    return (*reinterpret_cast<const std::function<bool(HWND)>*>(lParam))(hwnd) ? TRUE : FALSE;
}

} // namespace

void forEachTopLevel(const std::function<bool(HWND)>& visit) {
    ::EnumWindows(visitWindow, reinterpret_cast<LPARAM>(&visit));
}

void forEachChild(HWND parent, const std::function<bool(HWND)>& visit) {
    ::EnumChildWindows(parent, visitWindow, reinterpret_cast<LPARAM>(&visit));
}

void forEachThreadWindow(const std::function<bool(HWND)>& visit) {
    ::EnumThreadWindows(::GetCurrentThreadId(), visitWindow, reinterpret_cast<LPARAM>(&visit));
}

HWND findTopLevel(DWORD processId, const wchar_t* caption, const wchar_t* windowClass) {
    HWND found = nullptr;
    forEachTopLevel([&](HWND hwnd) {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(hwnd, &owner);
        // Returning true skips a window of another process or a hidden one and goes on to the
        // next.
        if (owner != processId || !::IsWindowVisible(hwnd))
            return true;
        if (caption && windowText(hwnd) != caption)
            return true;
        if (windowClass && windowClassName(hwnd) != windowClass)
            return true;
        found = hwnd;
        return false;
    });
    return found;
}

HWND childAt(HWND window, int x, int y) {
    RECT outer{};
    ::GetWindowRect(window, &outer);
    HWND found = nullptr;
    forEachChild(window, [&](HWND child) {
        RECT inner{};
        ::GetWindowRect(child, &inner);
        // EnumChildWindows also visits grandchildren, so only direct children count. Offsets are
        // measured between window rectangles: a child at screen (110, 230) in a window at (100,
        // 200) matches (10, 30).
        if (::GetParent(child) == window && inner.left - outer.left == x &&
            inner.top - outer.top == y) {
            found = child;
            return false;
        }
        return true;
    });
    return found;
}

} // namespace testing_support
