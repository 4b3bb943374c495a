#pragma once
// Screenshots for a person to look at: what the screen shows of a window, kept as a PNG in
// <build>/artifacts. GDI+ must have been started.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// Saves the screen's pixels under `window`'s rectangle as <build>/artifacts/<name>; false
// when the picture could not be made or written.
bool saveScreenshot(HWND window, const std::wstring& name);

// What the screen shows under `window`'s rectangle, row by row from the top.
std::vector<std::uint32_t> screenPixels(HWND window);
// What `window` paints of its client area when asked to print it (WM_PRINTCLIENT), in a
// picture of the window's size, row by row from the top: what it shows, whatever covers it.
std::vector<std::uint32_t> printedPixels(HWND window);

// A condition for waitUntil (waiting.h): true once the screen under `window` has shown the
// same pixels for `stillMs` (a fade-in, a first paint or a pressed look is over). For a
// window of another process, whose own state a test cannot read.
std::function<bool()> screenSettled(HWND window, int stillMs = 150);

} // namespace testing_support
