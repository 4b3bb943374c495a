/*
 * Paints, places and creates the child controls of a skinned window. Owner-drawn buttons and
 * labels are drawn into an offscreen surface in layers, then presented: first the background
 * copied from the parent's skin frame buffer (or white), then a GDI+ rounded gradient face for
 * buttons, then the control's text in its own font. Placement and creation turn 96-DPI coordinates
 * into pixels through a DisplayScale, taken from the top-level window's skin record or from the
 * window's DPI. Window text is UTF-8 on this side and wide text on the Win32 side.
 */
#include "app/windows/child_painting.h"

#include "app/windows/offscreen_surface.h"
#include "skinui/drawing/primitives.h"
#include "skinui/library/dpi.h"
#include "skinui/library/window_table.h"
#include "skinui/text_conversion.h"

#include <vector>

namespace yunti {

namespace gdip = Gdiplus::DllExports;

namespace {

// Button faces: a soft vertical gradient in a rounded outline; darker while pressed.
constexpr skinui::Argb kFaceTop = 0xFFFDFEFF;
constexpr skinui::Argb kFaceBottom = 0xFFDCEBFA;
constexpr skinui::Argb kPressedTop = 0xFFC9DEF4;
constexpr skinui::Argb kPressedBottom = 0xFFE4EFFB;
constexpr skinui::Argb kOutline = 0xFF7FAEDB;
constexpr skinui::Argb kFocusOutline = 0xFF3F83C7;
constexpr skinui::Argb kDisabledFace = 0xFFF0F0F0;
constexpr skinui::Argb kDisabledOutline = 0xFFC0C0C0;
constexpr COLORREF kTextColor = RGB(0x33, 0x33, 0x33);
constexpr COLORREF kDisabledTextColor = RGB(0xA0, 0xA0, 0xA0);
constexpr float kButtonCorner = 6.0f;
constexpr int kFocusInset = 3;

// Returns an empty handle when dc is null or GDI+ makes no graphics, so callers check it before
// drawing; anti-aliasing keeps the rounded corners smooth.
skinui::UniqueGpGraphics graphicsOn(HDC dc) {
    Gdiplus::GpGraphics* graphics = nullptr;
    if (dc)
        gdip::GdipCreateFromHDC(dc, &graphics);
    skinui::UniqueGpGraphics owned(graphics);
    if (owned)
        gdip::GdipSetSmoothingMode(owned.get(), Gdiplus::SmoothingModeAntiAlias);
    return owned;
}

// The face at `scale`: its outline a line wide, its corners grown with the scale.
void drawButtonFace(HDC dc, int width, int height, UINT state, const skinui::DisplayScale& scale) {
    skinui::UniqueGpGraphics graphics = graphicsOn(dc);
    if (!graphics)
        return;
    const float line = static_cast<float>(scale.line());
    const float corner = scale.exactf(kButtonCorner);
    // The half-pixel origin puts a one-pixel line on pixel centres rather than across two pixels.
    const skinui::RectF face = skinui::strokeInside(
        skinui::RectF{0.5f, 0.5f, static_cast<float>(width), static_cast<float>(height)}, line);
    const bool disabled = state & ODS_DISABLED;
    const bool pressed = state & ODS_SELECTED;
    // Disabled wins over pressed and focus: a flat face with its own outline, then an early
    // return.
    if (disabled) {
        skinui::drawRoundRect(graphics.get(), face, corner, kDisabledFace, true, kDisabledOutline,
                              true, line);
        return;
    }
    // The gradient is clipped to the rounded path so its square corners stay inside the outline;
    // if no path is made, only the outline is drawn.
    if (skinui::UniqueGpPath path = skinui::roundRectPath(face, corner)) {
        skinui::setClipPath(graphics.get(), path.get());
        skinui::fillGradientRect(graphics.get(), face, pressed ? kPressedTop : kFaceTop,
                                 pressed ? kPressedBottom : kFaceBottom);
        skinui::resetClip(graphics.get());
    }
    // The outline goes on last without a fill (colour 0, fill off), darker while the button has
    // the focus.
    skinui::drawRoundRect(graphics.get(), face, corner, 0, false,
                          (state & ODS_FOCUS) ? kFocusOutline : kOutline, true, line);
}

// The control's own font is selected only when WM_GETFONT returns one, and the old font is put
// back afterwards. The transparent mode lets the copied skin show through the text, and
// DT_NOPREFIX keeps '&' literal.
void drawItemText(HDC dc, const DRAWITEMSTRUCT& item, RECT box, UINT format, COLORREF color) {
    const std::wstring text = skinui::toWide(windowText(item.hwndItem));
    const auto font = reinterpret_cast<HFONT>(::SendMessageW(item.hwndItem, WM_GETFONT, 0, 0));
    const HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, color);
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, format | DT_NOPREFIX);
    if (oldFont)
        ::SelectObject(dc, oldFont);
}

} // namespace

skinui::UniqueGdiObject createUiFont(int pixelHeight, int weight) {
    LOGFONTW font{};
    // A negative height asks for character height: pixelHeight 16 gives lfHeight -16.
    font.lfHeight = -pixelHeight;
    font.lfWeight = weight;
    font.lfCharSet = GB2312_CHARSET;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    ::lstrcpynW(font.lfFaceName, kUiFontFace, LF_FACESIZE);
    return skinui::UniqueGdiObject(::CreateFontIndirectW(&font));
}

skinui::DisplayScale scaleOf(HWND hwnd) {
    // Looks up the root window in the window table; a record gives the skin's scale, otherwise the
    // scale comes from the DPI of hwnd itself.
    const HWND root = hwnd ? ::GetAncestor(hwnd, GA_ROOT) : nullptr;
    if (const skinui::WindowRecord* record =
            skinui::windowRecord(skinui::findWindowIndex(root ? root : hwnd)))
        return record->scale;
    return skinui::DisplayScale(skinui::windowDpi(hwnd));
}

void placeChild(HWND child, int x, int y, int width, int height,
                const skinui::DisplayScale& scale) {
    // Each edge is converted on its own and the size is the difference, so a neighbour starting at
    // x + width gets the same pixel edge.
    const int left = scale.px(x), top = scale.px(y);
    ::SetWindowPos(child, nullptr, left, top, scale.px(x + width) - left,
                   scale.px(y + height) - top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void paintSkinnedBackground(HWND child, HDC dc, int width, int height) {
    // The parent counts as skinned only when the window table holds it and its frame buffer has a
    // DC. MapWindowPoints gives the child's origin in the parent's client coordinates, which is
    // where the copy is read from.
    HWND parent = ::GetParent(child);
    const skinui::WindowRecord* record = skinui::windowRecord(skinui::findWindowIndex(parent));
    if (record && record->frame.dc()) {
        // The skinned window's client area is its whole window, and its frame buffer holds
        // exactly what it shows there.
        POINT origin{0, 0};
        ::MapWindowPoints(child, parent, &origin, 1);
        ::BitBlt(dc, 0, 0, width, height, record->frame.dc(), origin.x, origin.y, SRCCOPY);
        return;
    }
    // White fills the whole item while the parent is not skinned.
    RECT all{0, 0, width, height};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
}

void repaintChildrenOnSize(skinui::SkinWindow& skin) {
    // The hook acts only on WM_SIZE, invalidating the window and all its children; it returns -1
    // for every message.
    skin.setMessageHook([](HWND hwnd, UINT message, WPARAM, LPARAM) -> LRESULT {
        if (message == WM_SIZE)
            ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
        return -1;
    });
}

void drawPushButton(const DRAWITEMSTRUCT& item) {
    const int width = item.rcItem.right - item.rcItem.left;
    const int height = item.rcItem.bottom - item.rcItem.top;
    OffscreenSurface surface(item.hDC, width, height);
    // Without an offscreen DC, every layer is drawn straight onto the item's DC.
    const HDC dc = surface.dc() ? surface.dc() : item.hDC;
    paintSkinnedBackground(item.hwndItem, dc, width, height);
    const skinui::DisplayScale scale = scaleOf(item.hwndItem);
    // Passing one less than the size keeps the outline inside the item: for a 75 x 24 button the
    // face ends at 74.5 x 23.5.
    drawButtonFace(dc, width - 1, height - 1, item.itemState, scale);
    RECT box{0, 0, width, height};
    // While pressed, the text moves one line width right and down.
    if (item.itemState & ODS_SELECTED)
        ::OffsetRect(&box, scale.line(), scale.line());
    drawItemText(dc, item, box, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                 (item.itemState & ODS_DISABLED) ? kDisabledTextColor : kTextColor);
    // The focus cue: a dotted frame inside the face, unless the system hides focus frames
    // until the keyboard is used.
    if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
        // For example, an inset of 3 pixels on a 75 x 24 button gives a focus frame of {3, 3, 72,
        // 21}.
        const int inset = scale.px(kFocusInset);
        RECT focus{inset, inset, width - inset, height - inset};
        ::DrawFocusRect(dc, &focus);
    }
    surface.present();
}

void drawLabel(const DRAWITEMSTRUCT& item) {
    const int width = item.rcItem.right - item.rcItem.left;
    const int height = item.rcItem.bottom - item.rcItem.top;
    OffscreenSurface surface(item.hDC, width, height);
    const HDC dc = surface.dc() ? surface.dc() : item.hDC;
    paintSkinnedBackground(item.hwndItem, dc, width, height);
    drawItemText(dc, item, RECT{0, 0, width, height}, DT_LEFT | DT_VCENTER | DT_SINGLELINE,
                 kTextColor);
    surface.present();
}

HWND createControl(HWND parent, const wchar_t* className, std::string_view text, DWORD style, int x,
                   int y, int width, int height, int id, HFONT font, DWORD exStyle,
                   const skinui::DisplayScale& scale) {
    const int left = scale.px(x), top = scale.px(y);
    // The id travels in the HMENU parameter, as child windows take it; the size is computed as in
    // placeChild.
    HWND control = ::CreateWindowExW(
        exStyle, className, skinui::toWide(text).c_str(), WS_CHILD | WS_VISIBLE | style, left, top,
        scale.px(x + width) - left, scale.px(y + height) - top, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
    // FALSE means the control does not repaint now. WM_SETFONT does not hand the font over, so the
    // caller keeps it alive.
    if (control && font)
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

std::string windowText(HWND hwnd) {
    const int length = ::GetWindowTextLengthW(hwnd);
    // A zero or failed length gives the empty text. The buffer holds one more character for the
    // terminator, and copied is clamped at 0.
    if (length <= 0)
        return {};
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1);
    const int copied = ::GetWindowTextW(hwnd, buffer.data(), length + 1);
    return skinui::toUtf8(std::wstring_view(buffer.data(), copied > 0 ? copied : 0));
}

void setWindowText(HWND hwnd, std::string_view text) {
    ::SetWindowTextW(hwnd, skinui::toWide(text).c_str());
}

} // namespace yunti
