/*
 * Runs the picture box's child window. create() registers the class and makes the window; place()
 * moves it at a scale; setPicture() stores the picture and repaints. A paint draws the skinned
 * background, then the picture through GDI+, then a focus frame, into an offscreen surface that is
 * copied to the screen at once. A left click, or a first Space or Enter, goes through press() to
 * the stored handler.
 */
#include "app/windows/picture_box.h"

#include "app/windows/child_painting.h"
#include "app/windows/offscreen_surface.h"

namespace yunti {

namespace gdip = Gdiplus::DllExports;

PictureBox::~PictureBox() {
    if (hwnd_ && ::IsWindow(hwnd_)) {
        ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        ::DestroyWindow(hwnd_);
    }
}

bool PictureBox::create(HWND parent, int x, int y, int width, int height, bool tabStop,
                        const skinui::DisplayScale& scale) {
    registerObjectClass<PictureBox>({kPictureBoxClassName, 0, IDC_HAND});
    const DWORD style = WS_CHILD | WS_VISIBLE | (tabStop ? WS_TABSTOP : 0);
    hwnd_ = ::CreateWindowExW(0, kPictureBoxClassName, L"", style, scale.px(x), scale.px(y),
                              scale.px(width), scale.px(height), parent, nullptr,
                              ::GetModuleHandleW(nullptr), this);
    return hwnd_ != nullptr;
}

void PictureBox::place(int x, int y, int width, int height, const skinui::DisplayScale& scale) {
    ::SetWindowPos(hwnd_, nullptr, scale.px(x), scale.px(y), scale.px(width), scale.px(height),
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void PictureBox::setPicture(Picture picture) {
    picture_ = std::move(picture);
    // Before create() there is no window, so the picture is only stored and appears at the first
    // paint after creation.
    if (hwnd_)
        ::InvalidateRect(hwnd_, nullptr, FALSE);
}

void PictureBox::paint(HDC dc) const {
    RECT client{};
    ::GetClientRect(hwnd_, &client);
    paintPicture(dc, client);
    // The focus frame comes last so that it is drawn over the picture.
    if (::GetFocus() == hwnd_)
        ::DrawFocusRect(dc, &client);
}

void PictureBox::paintPicture(HDC dc, const RECT& client) const {
    paintSkinnedBackground(hwnd_, dc, client.right, client.bottom);
    // Without a picture the box shows only the skin behind it.
    if (!picture_)
        return;
    Gdiplus::GpGraphics* raw = nullptr;
    gdip::GdipCreateFromHDC(dc, &raw);
    skinui::UniqueGpGraphics graphics(raw);
    // When GDI+ could not make a Graphics for the DC, the picture is skipped and only the
    // background is painted.
    if (graphics)
        picture_->draw(graphics.get(),
                       skinui::makeRectF(0, 0, static_cast<float>(client.right),
                                         static_cast<float>(client.bottom)),
                       scaleOf(hwnd_));
}

void PictureBox::press() {
    // A copy: the handler may destroy this box's window and, with it, the picker that owns
    // this object.
    const PressHandler handler = onLeftPress_;
    if (handler)
        handler();
}

LRESULT PictureBox::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        return 1; // WM_PAINT covers every pixel
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = ::BeginPaint(hwnd_, &ps);
        if (dc) {
            RECT client{};
            ::GetClientRect(hwnd_, &client);
            // If the surface could not be made, painting goes straight to the paint DC, and
            // present() then copies nothing.
            OffscreenSurface surface(dc, client.right, client.bottom);
            paint(surface.dc() ? surface.dc() : dc);
            surface.present();
        }
        ::EndPaint(hwnd_, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        // WM_PRINTCLIENT paints straight into the caller's DC, with no offscreen surface.
        paint(reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_LBUTTONDOWN:
        press();
        return 0;
    case WM_KEYDOWN: {
        constexpr LPARAM WasDown = LPARAM{1} << 30; // a repeat of a held key
        // A held key sends one press, not one press per auto-repeat; other keys go to the default
        // handling.
        if ((wParam == VK_SPACE || wParam == VK_RETURN) && !(lParam & WasDown)) {
            press();
            return 0;
        }
        return ::DefWindowProcW(hwnd_, message, wParam, lParam);
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        ::InvalidateRect(hwnd_, nullptr, FALSE); // the focus frame
        return 0;
    default:
        return ::DefWindowProcW(hwnd_, message, wParam, lParam);
    }
}

} // namespace yunti
