#pragma once
// Screenshots kept for people to look at: what the screen shows of a window, saved as a PNG
// in the test build's artifacts folder (<build>/artifacts). GDI+ must have been started.

#include <windows.h>

#include <string>

namespace testing_support {

// Saves the screen's pixels under `window` (its window rectangle) as <build>/artifacts/<name>;
// a test failure when the picture cannot be made.
void saveScreenshot(HWND window, const std::wstring& name);

} // namespace testing_support
