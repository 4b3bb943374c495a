/*
 * Wraps an element's drawing into the window's off-screen frame and brings the result to the
 * screen. beginElementPaint copies the stored background over the area, clips the frame to it and
 * redraws the elements below. The caller then draws its own look. endElementPaint adds the focus
 * border, redraws the elements above and lifts the clip. It then presents the area at once, starts
 * the element's fade timer, or leaves presenting to the caller. blendElementArea does the
 * presenting, straight to the window's DC or through its layer bitmap.
 */
#include "skinui/controls/element_painting.h"

#include "skinui/drawing/primitives.h"
#include "skinui/library/library.h"
#include "skinui/library/window_table.h"
#include "skinui/skin_window/element_dispatch.h"
#include "skinui/skin_window/hit_testing.h"
#include "skinui/skin_window/messages.h"
#include "skinui/skin_window/redraw_window.h"
#include "skinui/skin_window/skin_window.h"

namespace skinui {

namespace gdip = Gdiplus::DllExports;

namespace {

struct IntRect {
    int x, y, width, height;
};

// Casts each field toward zero, so {10.7, 3.2, 20.9, 5.5} becomes {10, 3, 20, 5}.
IntRect truncated(const RectF& rect) {
    return IntRect{static_cast<int>(rect.x), static_cast<int>(rect.y), static_cast<int>(rect.width),
                   static_cast<int>(rect.height)};
}

// Asks the visible elements with indices [first, last] that overlap rect to draw into the
// frame. The list is read again on each step: a handler may change it.
void repaintOverlapping(int windowIndex, int first, int last, const RectF& rect) {
    for (int index = first; index <= last; ++index) {
        const ElementRecord* element = elementRecord(windowIndex, index);
        // A missing record means the list is now shorter than index, so no later index exists
        // either and the walk ends.
        if (!element)
            return;
        if (element->visible && rectsIntersect(element->bounds, rect))
            dispatchToElement(windowIndex, index, element->hwnd, ElementRepaintMessage, 0,
                              RepaintAny, false);
    }
}

// Element indices are 1-based, so the count is also the last index; 0 when the window is gone.
int elementCount(int windowIndex) {
    const WindowRecord* window = windowRecord(windowIndex);
    return window ? static_cast<int>(window->elements.size()) : 0;
}

} // namespace

void beginElementPaint(int windowIndex, int elementIndex, const RectF& rect, int finishFade,
                       bool direct) {
    // Invalid indices and non-direct updates prepare nothing here.
    if (!isValidIndex(windowIndex, elementIndex, true) || !direct)
        return;
    WindowRecord* window = windowRecord(windowIndex);
    if (window->owner && window->owner->animating())
        return;
    // A nonzero finishFade first shows the area at full strength, ending any fade still on screen
    // before its pixels are replaced.
    if (finishFade != 0)
        blendElementArea(windowIndex, rect, 255);

    window = windowRecord(windowIndex);
    const IntRect area = truncated(rect);
    // Restores the area from windowBuffer, so the element draws over the window's own picture
    // rather than over its previous look.
    if (window->frame.dc() && window->windowBuffer.dc())
        ::BitBlt(window->frame.dc(), area.x, area.y, area.width, area.height,
                 window->windowBuffer.dc(), area.x, area.y, SRCCOPY);
    // Kept until endElementPaint: everything drawn in between stays inside the area.
    setClipRect(window->frame.graphics(), rect, Gdiplus::CombineModeReplace);
    // Only the elements below this one (lower indices) are drawn now; those above follow in
    // endElementPaint, after the caller's drawing, so the stacking holds.
    repaintOverlapping(windowIndex, 1, elementIndex - 1, rect);
}

void endElementPaint(int windowIndex, int elementIndex, const RectF& rect, int fadeAlpha,
                     bool direct, bool presentNow, bool leaveToCaller) {
    // Non-direct updates only restore the frame edges around rect; nothing reaches the screen.
    if (!direct) {
        restoreFrameEdges(windowIndex, rect, false);
        return;
    }
    WindowRecord* window = windowRecord(windowIndex);
    if (!window)
        return;
    const SkinWindow* owner = window->owner;
    // The dashed border goes only on the focused element and only while the window shows keyboard
    // focus, one line inside its bounds.
    if (owner && owner->focusedElement() == elementIndex && owner->keyboardFocusShown()) {
        if (const ElementRecord* element = elementRecord(windowIndex, elementIndex)) {
            const float line = static_cast<float>(window->scale.line());
            drawRectBorder(window->frame.graphics(), strokeInside(element->bounds, line),
                           BorderDashed, std::nullopt, line);
        }
    }
    repaintOverlapping(windowIndex, elementIndex + 1, elementCount(windowIndex), rect);

    // The handlers just dispatched may have removed the window, so its record is fetched again.
    window = windowRecord(windowIndex);
    if (!window)
        return;
    resetClip(window->frame.graphics());
    restoreFrameEdges(windowIndex, rect, true);
    // The frame is finished but the screen is left for the caller to update.
    if (leaveToCaller)
        return;
    if (presentNow) {
        blendElementArea(windowIndex, rect, 255);
        return;
    }
    window = windowRecord(windowIndex);
    // fadeAlpha 1 skips the fade even in a window that fades its elements.
    if (window && window->fadeElements != 0 && fadeAlpha != 1) {
        // The screen keeps the old look until the kind's timer ticks blend the new one in.
        const UINT_PTR timerId = elementTimerId(windowIndex, elementIndex);
        ::KillTimer(window->hwnd, timerId);
        ::SetTimer(window->hwnd, timerId, Library::instance().defaultTimerPeriod, nullptr);
        return;
    }
    blendElementArea(windowIndex, rect, 255);
}

void blendElementArea(int windowIndex, const RectF& rect, int alpha) {
    WindowRecord* window = windowRecord(windowIndex);
    if (!window || !window->frame.dc())
        return;
    // Pending GDI+ drawing is flushed so the GDI calls below read the finished frame.
    if (Gdiplus::GpGraphics* frameGraphics = window->frame.graphics())
        gdip::GdipFlush(frameGraphics, Gdiplus::FlushIntentionSync);
    const IntRect area = truncated(rect);
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(alpha), 0};
    // opacity -1 means the area goes straight to the window's DC; any other value blends into the
    // layer bitmap, which is then presented whole at the window's size.
    if (window->opacity == -1) {
        if (window->windowDC)
            ::AlphaBlend(window->windowDC.get(), area.x, area.y, area.width, area.height,
                         window->frame.dc(), area.x, area.y, area.width, area.height, blend);
        return;
    }
    if (!window->layer.dc())
        return;
    ::AlphaBlend(window->layer.dc(), area.x, area.y, area.width, area.height, window->frame.dc(),
                 area.x, area.y, area.width, area.height, blend);
    presentLayered(window->hwnd, window->layer.dc(),
                   window->windowRect.right - window->windowRect.left,
                   window->windowRect.bottom - window->windowRect.top);
}

bool drawImageInRect(Gdiplus::GpGraphics* graphics, Gdiplus::GpImage* image, const RectF& dest,
                     RectF source, bool useSource) {
    if (!graphics || !image)
        return false;
    // Without useSource the image's full width and height become the source size; source.x and
    // source.y are still used as given.
    if (!useSource) {
        UINT width = 0, height = 0;
        gdip::GdipGetImageWidth(image, &width);
        gdip::GdipGetImageHeight(image, &height);
        source.width = static_cast<float>(width);
        source.height = static_cast<float>(height);
    }
    // True only when GDI+ reports Ok.
    return gdip::GdipDrawImageRectRect(graphics, image, dest.x, dest.y, dest.width, dest.height,
                                       source.x, source.y, source.width, source.height,
                                       Gdiplus::UnitPixel, nullptr, nullptr,
                                       nullptr) == Gdiplus::Ok;
}

} // namespace skinui
