#include "support/screenshot.h"

#include "skinui/unique_handle.h"
#include "support/temp_folder.h"

#include <gdiplus.h>

namespace testing_support {

bool saveScreenshot(HWND window, const std::wstring& name) {
    RECT r{};
    ::GetWindowRect(window, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    HDC screen = ::GetDC(nullptr);
    skinui::UniqueDc memory(::CreateCompatibleDC(screen));
    skinui::UniqueGdiObject bitmap(::CreateCompatibleBitmap(screen, width, height));
    HGDIOBJ old = ::SelectObject(memory.get(), bitmap.get());
    ::BitBlt(memory.get(), 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    ::SelectObject(memory.get(), old);
    ::ReleaseDC(nullptr, screen);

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
    Gdiplus::DllExports::GdipDisposeImage(picture);
    return saved;
}

} // namespace testing_support
