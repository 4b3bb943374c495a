/*
 * Small Win32 and GDI+ queries: a window's icon, and a text's bounding box, where the UTF-8
 * overload converts the text and hands it on to the UTF-16 one.
 */
#include "skinui/library/helpers.h"

#include "skinui/text_conversion.h"

#include <string>

namespace skinui {

HICON windowIconOf(HWND hwnd) {
    // WM_GETICON is sent, so the window's own procedure answers first; the class icon is read only
    // when both answers are null.
    if (auto icon = reinterpret_cast<HICON>(::SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0)))
        return icon;
    if (auto icon = reinterpret_cast<HICON>(::SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0)))
        return icon;
    return reinterpret_cast<HICON>(::GetClassLongPtrW(hwnd, GCLP_HICON));
}

std::optional<RectF> measureString(Gdiplus::GpGraphics* graphics, std::string_view text,
                                   Gdiplus::GpFont* font, Gdiplus::GpStringFormat* format,
                                   const RectF& layout) {
    // Measured up to the first NUL, as the text would be drawn.
    return measureString(graphics, std::wstring_view(toWide(text.substr(0, text.find('\0')))), font,
                         format, layout);
}

std::optional<RectF> measureString(Gdiplus::GpGraphics* graphics, std::wstring_view text,
                                   Gdiplus::GpFont* font, Gdiplus::GpStringFormat* format,
                                   const RectF& layout) {
    if (!graphics || !font)
        return std::nullopt;
    const std::wstring wide(text); // GDI+ wants a terminated string
    const Gdiplus::RectF layoutRect = toGpRectF(layout);
    Gdiplus::RectF bounds;
    // The length is passed, so NULs inside the text are measured too; the fitted character and
    // line counts are not asked for.
    if (Gdiplus::DllExports::GdipMeasureString(graphics, wide.c_str(),
                                               static_cast<INT>(wide.size()), font, &layoutRect,
                                               format, &bounds, nullptr, nullptr) != Gdiplus::Ok)
        return std::nullopt;
    return fromGpRectF(bounds);
}

} // namespace skinui
