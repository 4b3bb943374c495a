// The skinned window procedure.
//
// Sections: the installed procedure and its mend for unknown windows; forwardMessage; the
// message table; the left press; the system menu from the caption icon; the size and
// placement rules.

#include "skinui/skin_window/skin_window.h"

#include "skinui/library/window_table.h"
#include "skinui/skin_window/element_dispatch.h"
#include "skinui/skin_window/hit_testing.h"
#include "skinui/skin_window/messages.h"
#include "skinui/skin_window/window_limits.h"
#include "skinui/text_conversion.h"

#include <windowsx.h>

namespace skinui {

// A window whose property names no object, or an object whose record is no longer in the
// table (its window was detached), gets the default procedure: the pointer may be stale
// and is compared, never followed.
LRESULT CALLBACK SkinWindow::skinnedWindowProc(HWND hwnd, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
    auto* window = static_cast<SkinWindow*>(::GetPropW(hwnd, SkinWindowProperty));
    bool known = false;
    if (window) {
        // Both the handle and the owner must match, so a record for this window held by another
        // object does not count.
        for (const WindowRecord& record : windowTable()) {
            if (record.hwnd == hwnd && record.owner == window) {
                known = true;
                break;
            }
        }
    }
    if (!known)
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    // Only a window whose record still names this object gets the skinned procedure.
    return window->windowProcedure(hwnd, message, wParam, lParam);
}

LRESULT SkinWindow::forwardMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                   std::optional<LRESULT> fixedResult) {
    // Forwarding always uses the current previous procedure. WM_DESTROY calls forwardTo with its
    // own saved copy instead.
    return forwardTo(previousWndProc_, hwnd, message, wParam, lParam, fixedResult);
}

LRESULT SkinWindow::forwardTo(WNDPROC previous, HWND hwnd, UINT message, WPARAM wParam,
                              LPARAM lParam, std::optional<LRESULT> fixedResult) {
    if (messageHook_) {
        // The copy keeps the callable alive while it runs, even if the hook calls setMessageHook.
        const MessageHook hook = messageHook_; // the hook may replace itself
        const LRESULT result = hook(hwnd, message, wParam, lParam);
        // Only -1 lets the message go on; any other hook result, 0 included, is the message's
        // result.
        if (result != -1)
            return result;
    }
    // A fixed result still lets the hook see the message but keeps it from the previous procedure.
    // The size, paint, size-limit and placement cases use 0.
    if (fixedResult)
        return *fixedResult;
    // With no previous procedure stored, the default procedure answers.
    if (!previous)
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    return ::CallWindowProcW(previous, hwnd, message, wParam, lParam);
}

LRESULT SkinWindow::windowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The record of this window's slot in the table. The point is lParam split into two halves, so
    // for WM_SIZE it holds the width and height.
    WindowRecord* record = windowRecord(windowIndex_);
    const POINT point = pointFromLParam(lParam);

    switch (message) {
    case WM_DESTROY: {
        mouseTracking_ = false;
        // The previous procedure is saved before detachWindow undoes the attach, so the
        // application's own procedure still receives WM_DESTROY.
        const WNDPROC previous = previousWndProc_;
        detachWindow(hwnd);
        return forwardTo(previous, hwnd, message, wParam, lParam, std::nullopt);
    }
    case WM_MOVE:
    case WM_EXITSIZEMOVE:
        ::GetWindowRect(hwnd, &record->windowRect);
        break;
    case WM_SIZE:
        ::GetWindowRect(hwnd, &record->windowRect);
        handleSize(hwnd, point.x, point.y);
        // The resize is fully handled here, so the previous procedure never sees WM_SIZE.
        return forwardMessage(hwnd, message, wParam, lParam, 0);
    case WM_ACTIVATE:
        if (focusedElement_ != 0) {
            const int focused = focusedElement_;
            // wParam 0 is deactivation: the focused element repaints as having lost focus and gets
            // Blur. Any activation repaints it and gets Focus. The focused index itself is kept
            // either way.
            if (wParam == 0) {
                dispatchToElement(windowIndex_, focused, hwnd, ElementRepaintMessage, 0,
                                  RepaintLostFocus, true);
                callElementCallback(ElementEvent::Blur, focused);
            } else {
                dispatchToElement(windowIndex_, focused, hwnd, ElementRepaintMessage, 0,
                                  RepaintAny, true);
                callElementCallback(ElementEvent::Focus, focused);
            }
        }
        break;
    case WM_KILLFOCUS:
        // This runs only while the window stays active, that is, when the focus moved elsewhere
        // inside it. A disabled focused element keeps its index and is not repainted.
        if (focusedElement_ != 0 && ::GetActiveWindow() == hwnd) {
            const int focused = focusedElement_;
            const SkinControl* control = elementObject(windowIndex_, focused);
            if (control && !control->disabled_) {
                focusedElement_ = 0;
                dispatchToElement(windowIndex_, focused, hwnd, ElementRepaintMessage, 0,
                                  RepaintLostFocus, true);
            }
        }
        break;
    case WM_SETTEXT:
        // A null text draws an empty title. The break passes the message on, so the previous
        // procedure still stores the text.
        setCaptionTitle(lParam ? toUtf8(reinterpret_cast<const wchar_t*>(lParam)) : "", true,
                        true);
        break;
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        HDC dc = ::BeginPaint(hwnd, &paint);
        const RECT& r = paint.rcPaint;
        // Only the invalid rectangle is copied from the frame buffer. BeginPaint and EndPaint
        // validate the area even when there is no frame DC yet.
        if (dc && record->frame.dc())
            ::BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, record->frame.dc(),
                     r.left, r.top, SRCCOPY);
        ::EndPaint(hwnd, &paint);
        // A result of 0 keeps the previous procedure from painting over the copied frame.
        return forwardMessage(hwnd, message, wParam, lParam, 0);
    }
    case WM_CLOSE:
        // The effect plays before the break. WM_CLOSE then continues to the previous procedure as
        // usual.
        if (closeEffect_ != 0)
            playCloseEffect(hwnd);
        break;
    case WM_GETMINMAXINFO: {
        ::GetWindowRect(hwnd, &record->windowRect);
        RECT workArea{};
        if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0))
            workArea = RECT{};
        // The limits use this window's own DPI scale, so the minimum grows with it.
        fillSizeLimits(*reinterpret_cast<MINMAXINFO*>(lParam), workArea, captionButtons_.size(),
                       captionFlags_, record->scale);
        return forwardMessage(hwnd, message, wParam, lParam, 0);
    }
    case WM_WINDOWPOSCHANGING:
        // Only when the rule moved the window is it kept from the previous procedure. Every other
        // position change passes on normally.
        if (placeOnStateChange(*reinterpret_cast<WINDOWPOS*>(lParam),
                               ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)))
            return forwardMessage(hwnd, message, wParam, lParam, 0);
        break;
    case WM_NCCALCSIZE:
        // The proposed rectangle stays as it is: the client area is the whole window.
        if (wParam == 1)
            return 1;
        break;
    case WM_NCACTIVATE:
        // Returning at once skips the system's own caption drawing. Only a minimized window lets
        // activation pass on.
        if (wParam == 0)
            return 1;
        if (!::IsIconic(hwnd))
            return 0;
        break;
    case WM_KEYDOWN:
        handleKeyDown(hwnd, wParam, lParam);
        break;
    case WM_KEYUP:
        handleKeyUp(hwnd, wParam, lParam);
        break;
    case WM_CHAR:
        handleChar(hwnd, wParam, lParam);
        break;
    case WM_SYSKEYDOWN:
        // The result is dropped and the key still goes on to the previous procedure, so system
        // keys keep working.
        handleSysKeyDown(hwnd, wParam, lParam);
        break;
    case WM_COMMAND:
        // The system menu is shown with TrackPopupMenu, which reports its commands as
        // WM_COMMAND; they are system commands.
        ::SendMessageW(hwnd, WM_SYSCOMMAND, wParam, 0);
        break;
    case WM_TIMER:
        handleTimer(hwnd, wParam, lParam);
        break;
    case WM_MOUSEMOVE:
        if (!mouseTracking_) {
            TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, hwnd, 0};
            // TME_LEAVE asks for one WM_MOUSELEAVE. The flag is set only when the request
            // succeeded and is cleared on leave, so tracking is requested again after each leave.
            mouseTracking_ = ::TrackMouseEvent(&track) != FALSE;
        }
        routeMouseMessage(hwnd, message, wParam, lParam);
        break;
    case WM_LBUTTONDOWN: {
        const int element = routeMouseMessage(hwnd, message, wParam, lParam);
        handleLeftPress(hwnd, element, wParam, lParam);
        break;
    }
    case WM_LBUTTONUP: {
        const int element = routeMouseMessage(hwnd, message, wParam, lParam);
        if (element != 0)
            callElementCallback(ElementEvent::LButtonUp, element);
        break;
    }
    case WM_LBUTTONDBLCLK:
        ::SendMessageW(hwnd, WM_LBUTTONDOWN, DoubleClickMarker, lParam);
        return 0;
    case WM_RBUTTONDOWN: {
        const int element = routeMouseMessage(hwnd, message, wParam, lParam);
        if (element != 0) {
            const ElementRecord* hit = elementRecord(windowIndex_, element);
            // A right press on the caption icon opens the system menu before the RButtonDown
            // callback runs.
            if (hit && iconElement_.isCreated() && hit->id == iconElement_.getElementId())
                showSystemMenu(hwnd, lParam);
            callElementCallback(ElementEvent::RButtonDown, element);
        }
        break;
    }
    case WM_RBUTTONUP: {
        const int element = routeMouseMessage(hwnd, message, wParam, lParam);
        if (element != 0)
            callElementCallback(ElementEvent::RButtonUp, element);
        break;
    }
    case WM_MOUSEWHEEL:
        handleMouseWheel(hwnd, message, wParam, lParam);
        break;
    case WM_MOUSELEAVE:
        mouseTracking_ = false;
        if (hoverElement_ != 0) {
            // The hovered element repaints as left and the hover is cleared. Any capture is also
            // released, since the pointer is outside.
            dispatchToElement(windowIndex_, hoverElement_, hwnd, ElementRepaintMessage, 0,
                              RepaintMouseLeft, true);
            hoverElement_ = 0;
        }
        ::ReleaseCapture();
        break;
    case DpiChangedMessage:
        // The application's procedure gets it afterwards, for what the skin does not own.
        if (lParam)
            handleDpiChanged(hwnd, LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        break;
    case GetDpiScaledSizeMessage: {
        const LRESULT hooked = forwardMessage(hwnd, message, wParam, lParam);
        // A nonzero answer from the hook or the previous procedure wins, and a missing SIZE
        // pointer returns as is. Otherwise the layout size at the new DPI is written and TRUE
        // tells the system to use it.
        if (hooked || !lParam)
            return hooked;
        *reinterpret_cast<SIZE*>(lParam) = sizeForDpi(static_cast<int>(wParam));
        return TRUE;
    }
    case RegisterMnemonicMessage:
        // wParam is the element id and lParam the character.
        return storeMnemonic(wParam, lParam);
    case BackgroundImageMessage:
        return reinterpret_cast<LRESULT>(backgroundImage_.handle());
    case BackgroundColorMessage:
        return static_cast<LRESULT>(backgroundColor_);
    default:
        break;
    }
    return forwardMessage(hwnd, message, wParam, lParam);
}

// After a left press was routed to element e (0: none). A double click arrives here as a
// press with DoubleClickMarker.
void SkinWindow::handleLeftPress(HWND hwnd, int element, WPARAM wParam, LPARAM lParam) {
    if (wParam == DoubleClickMarker) {
        // A double click on no element maximizes or restores only within the caption band, and
        // only with CaptionMaximize set. The command is posted, so it runs after this handling
        // returns.
        if (element == 0) {
            const POINT point = pointFromLParam(lParam);
            // The caption band: the top 25 pixels at 96 DPI.
            if (point.y < scale().px(25) && (captionFlags_ & CaptionMaximize)) {
                ::SendMessageW(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
                ::PostMessageW(hwnd, WM_SYSCOMMAND, ::IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, 0);
                ::SendMessageW(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
            }
        } else {
            // A double click on an element reaches it as WM_LBUTTONDBLCLK, carrying the marker as
            // wParam, before the DoubleClick callback.
            dispatchToElement(windowIndex_, element, hwnd, WM_LBUTTONDBLCLK, wParam, lParam, true);
            callElementCallback(ElementEvent::DoubleClick, element);
        }
        return;
    }
    // A plain press only calls the callback. Hover, capture and dragging are left to
    // routeMouseMessage.
    if (element != 0)
        callElementCallback(ElementEvent::LButtonDown, element);
}

// The system menu opens at the click, offset by (5, 10) from it in screen coordinates.
void SkinWindow::showSystemMenu(HWND hwnd, LPARAM lParam) {
    const WindowRecord* record = windowRecord(windowIndex_);
    if (!record)
        return;
    const POINT point = pointFromLParam(lParam);
    // For example, with the window's left at 100 and a click at x 20 at 96 DPI, the menu opens at
    // x 125.
    const int x = static_cast<int>(record->windowRect.left + point.x + record->scale.px(5));
    const int y = static_cast<int>(record->windowRect.top + point.y + record->scale.px(10));
    ::SendMessageW(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    if (systemMenu_)
        ::TrackPopupMenu(systemMenu_, 0, x, y, 0, hwnd, nullptr);
    ::SendMessageW(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

void fillSizeLimits(MINMAXINFO& info, const RECT& workArea, std::size_t captionButtonCount,
                    int captionFlags, const DisplayScale& scale) {
    const LONG width = workArea.right - workArea.left;
    const LONG height = workArea.bottom - workArea.top;
    // For example, a work area of (0, 0, 1920, 1040) gives a maximized size of 1921 x 1040 at (0,
    // 0). An all-zero area gives 1 x 0.
    info.ptMaxSize = POINT{width + 1, height};
    info.ptMaxPosition = POINT{workArea.left, workArea.top};
    const LONG closeExtra = (captionFlags & CaptionClose) ? 11 : 0;
    // For example, three caption buttons with CaptionClose give 28*3 + 11 + 40 = 135 pixels at 96
    // DPI.
    info.ptMinTrackSize =
        POINT{scale.px(28 * static_cast<LONG>(captionButtonCount) + closeExtra + 40), scale.px(40)};
}

bool placeOnStateChange(WINDOWPOS& position, int screenWidth, int screenHeight) {
    constexpr UINT StateChanged = 0x8000; // SWP_STATECHANGED, set by ShowWindow
    // Only the low 16 bits of the flags are tested.
    const UINT flags = position.flags & 0xFFFF;
    // The rule needs a state change, a move and a show, all three together.
    if (!(flags & StateChanged) || (flags & SWP_NOMOVE) || !(flags & SWP_SHOWWINDOW))
        return false;
    // The right edge meets the screen's right edge and the top sits at the screen's height. For
    // example, on 1920 x 1080 a window 400 wide goes to (1520, 1080).
    position.x = screenWidth - position.cx;
    position.y = screenHeight;
    return true;
}

} // namespace skinui
