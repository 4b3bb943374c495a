/*
 * Captures what a window looks like. saveScreenshot copies the screen under the window's rectangle
 * into a bitmap and writes it as a PNG through the GDI+ flat API. capturePixels makes a top-down
 * 32-bit DIB section of the window's size and lets a drawing routine fill it, either from the
 * screen (screenPixels) or from the window's own WM_PRINTCLIENT painting (printedPixels).
 * screenSettled builds a polling condition on screenPixels, keeping the last picture and the time
 * it first appeared in state shared across calls.
 */
#include "support/screenshot.h"

#include "skinui/unique_handle.h"
#include "support/temp_folder.h"

#include <gdiplus.h>

#include <chrono>
#include <memory>

namespace testing_support {

bool saveScreenshot(HWND window, const std::wstring& name) {
    RECT r{};
    ::GetWindowRect(window, &r);
    // The window rectangle includes the frame, so the picture holds the caption and borders too.
    const int width = r.right - r.left, height = r.bottom - r.top;
    HDC screen = ::GetDC(nullptr);
    skinui::UniqueDc memory(::CreateCompatibleDC(screen));
    skinui::UniqueGdiObject bitmap(::CreateCompatibleBitmap(screen, width, height));
    // The old object is selected back before the bitmap is handed to GDI+, so the bitmap is no
    // longer held by the memory DC.
    HGDIOBJ old = ::SelectObject(memory.get(), bitmap.get());
    ::BitBlt(memory.get(), 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    ::SelectObject(memory.get(), old);
    ::ReleaseDC(nullptr, screen);

    // The folder sits beside the program's folder. For a program in C:\build\bin this is
    // C:\build\bin\..\artifacts, that is C:\build\artifacts.
    const std::wstring folder = programFolder() + L"\\..\\artifacts";
    makeFolders(folder);
    Gdiplus::GpBitmap* picture = nullptr;
    if (Gdiplus::DllExports::GdipCreateBitmapFromHBITMAP(static_cast<HBITMAP>(bitmap.get()),
                                                         nullptr, &picture) != Gdiplus::Ok ||
        !picture)
        return false;
    // The PNG encoder's class id.
    const CLSID png = {
        0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
    const bool saved = Gdiplus::DllExports::GdipSaveImageToFile(
                           picture, (folder + L"\\" + name).c_str(), &png, nullptr) == Gdiplus::Ok;
    // The GDI+ image is disposed whether or not saving succeeded. The HBITMAP stays with its
    // UniqueGdiObject owner.
    Gdiplus::DllExports::GdipDisposeImage(picture);
    return saved;
}

namespace {

// A top-down 32-bit picture of `window`'s size, drawn by `draw` into a memory DC that holds
// it (the DC and where the window lies on the screen are handed over).
std::vector<std::uint32_t> capturePixels(HWND window,
                                         const std::function<void(HDC, const RECT&)>& draw) {
    RECT r{};
    if (!::GetWindowRect(window, &r) || r.right <= r.left || r.bottom <= r.top)
        return {};
    const int width = r.right - r.left, height = r.bottom - r.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so element 0 of the pixels is the top-left pixel
    // of the window.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC screen = ::GetDC(nullptr);
    skinui::UniqueDc memory(::CreateCompatibleDC(screen));
    skinui::UniqueGdiObject bitmap(
        ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    ::ReleaseDC(nullptr, screen);
    std::vector<std::uint32_t> pixels;
    // If the DC, the section or its bits could not be made, the result is empty, the same as for
    // an empty or unreadable rectangle.
    if (memory && bitmap && bits) {
        HGDIOBJ old = ::SelectObject(memory.get(), bitmap.get());
        draw(memory.get(), r);
        ::GdiFlush();
        const auto* first = static_cast<const std::uint32_t*>(bits);
        // A 100 x 40 window gives 4000 values, row after row from the top.
        pixels.assign(first, first + static_cast<std::size_t>(width) * height);
        ::SelectObject(memory.get(), old);
    }
    return pixels;
}

} // namespace

std::vector<std::uint32_t> screenPixels(HWND window) {
    return capturePixels(window, [](HDC target, const RECT& r) {
        // The screen is copied from the window's screen position into the picture's origin.
        HDC screen = ::GetDC(nullptr);
        ::BitBlt(target, 0, 0, r.right - r.left, r.bottom - r.top, screen, r.left, r.top, SRCCOPY);
        ::ReleaseDC(nullptr, screen);
    });
}

std::vector<std::uint32_t> printedPixels(HWND window) {
    // Only the client area is asked for. It is drawn at the picture's top-left corner even though
    // the picture is the size of the whole window.
    return capturePixels(window, [window](HDC target, const RECT&) {
        ::SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(target), PRF_CLIENT);
    });
}

std::function<bool()> screenSettled(HWND window, int stillMs) {
    using Clock = std::chrono::steady_clock;
    struct Seen {
        std::vector<std::uint32_t> pixels;
        Clock::time_point since;
    };
    // The state sits in a shared_ptr because std::function copies its lambda, and every copy must
    // see the same last picture and time.
    auto seen = std::make_shared<Seen>();
    return [window, stillMs, seen] {
        std::vector<std::uint32_t> now = screenPixels(window);
        const Clock::time_point at = Clock::now();
        // An empty capture never counts as settled, and any change restarts the clock. The first
        // call is always false because seen->pixels starts empty.
        if (now.empty() || now != seen->pixels) {
            seen->pixels = std::move(now);
            seen->since = at;
            return false;
        }
        // With stillMs 150, the same pixels seen at 0, 60 and 160 ms give false, false, then true.
        return at - seen->since >= std::chrono::milliseconds(stillMs);
    };
}

} // namespace testing_support
