#pragma once
// Screenshots for a person to look at: what the screen shows of a window, kept as a PNG in
// <build>/artifacts. GDI+ must have been started.

#include <windows.h>

#include <string>

namespace testing_support {

// Saves the screen's pixels under `window`'s rectangle as <build>/artifacts/<name>; false
// when the picture could not be made or written.
bool saveScreenshot(HWND window, const std::wstring& name);

} // namespace testing_support
