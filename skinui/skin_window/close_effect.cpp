/*
 * Builds each close animation as a list of frames and plays it on a layered window.
 * closeEffectFrames turns an effect number, the starting opacity and the window size into frames.
 * playCloseEffect first makes sure the window has a layer copy of its picture. Then, for each
 * frame, it clears a scratch buffer, draws the layer into it and shows it: for fade and zoom by
 * stretching the whole layer, for wipes line by line through wipeFrame. While it runs, animating_
 * is set, so mouse routing and element timers ignore their messages.
 */
#include "skinui/skin_window/close_effect.h"

#include "skinui/drawing/frame.h"
#include "skinui/library/window_table.h"
#include "skinui/skin_window/element_dispatch.h"
#include "skinui/skin_window/skin_window.h"

namespace skinui {

namespace gdip = Gdiplus::DllExports;

std::vector<CloseEffectFrame> closeEffectFrames(int effect, int opacity, int width, int height,
                                                const DisplayScale& scale) {
    std::vector<CloseEffectFrame> frames;
    if (effect == 0)
        return frames;
    if (effect == 1) {
        // Alpha drops by the integer step opacity / 25: at opacity 255 the frames run 255, 245 …
        // 15, so no frame reaches 0.
        for (int i = 1; i <= 25; ++i)
            frames.push_back({opacity - (opacity / 25) * (i - 1), 0, 0, width, height, 0, 8});
        return frames;
    }
    if (effect == 2) {
        const double k = scale.factor();
        const int margin = scale.px(5);
        double s = 0;
        for (int i = 1; i <= 20; ++i) {
            CloseEffectFrame frame;
            frame.alpha = opacity - (opacity / 20) * (i - 1);
            // Frames 1 to 3 grow the rectangle around the window: at scale 1, frame 3 has d = 4.5,
            // so x = y = -2 (truncated toward zero) and each side grows by 4.
            if (i <= 3) {
                const double d = 1.5 * i * k;
                frame.x = frame.y = static_cast<int>(-d / 2);
                frame.width = static_cast<int>(width + d);
                frame.height = static_cast<int>(height + d);
            } else {
                // From frame 4 on, the rectangle starts from the margin and shrinks by s: at scale
                // 1, frame 4 gives x = 1 - 5 = -4 and a width of width + 8.
                s += 2 * k;
                frame.x = frame.y = static_cast<int>(s / 2.0 - margin);
                frame.width = static_cast<int>(width + 2.0 * margin - s);
                frame.height = static_cast<int>(height + 2.0 * margin - s);
            }
            // Sleeps 14 ms on frame 1, falling to 1 ms from frame 14 on.
            frame.sleepMs = 15 - i > 0 ? 15 - i : 1;
            frames.push_back(frame);
        }
        return frames;
    }
    const int distance = wipesColumns(effect) ? width : height;
    for (int i = 1; i <= 25; ++i) {
        CloseEffectFrame frame{opacity - (opacity / 25) * (i - 1), 0, 0, width, height, 0, 8};
        // The offset advances by distance / 25: a 500-pixel column wipe moves 20 a frame and ends
        // at 480.
        frame.offset = (distance / 25) * (i - 1);
        frames.push_back(frame);
    }
    return frames;
}

int wipeLineAlpha(int alpha, int lines, int j, int band) {
    if (j < lines - band)
        return alpha;
    return static_cast<int>(alpha / static_cast<double>(band) * (lines - j));
}

namespace {

void clearTransparent(const BackBuffer& buffer) {
    if (Gdiplus::GpGraphics* graphics = buffer.graphics()) {
        // Alpha 0 everywhere, so whatever a frame does not draw stays invisible; the flush
        // completes the clear before GDI draws through the DC.
        gdip::GdipGraphicsClear(graphics, 0x00FFFFFF);
        gdip::GdipFlush(graphics, Gdiplus::FlushIntentionSync);
    }
}

void blend(HDC destination, int dx, int dy, int dw, int dh, HDC source, int sx, int sy, int sw,
           int sh, int alpha) {
    if (!destination || !source || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return;
    // AlphaFormat 0 applies only the constant alpha and ignores the source's own per-pixel alpha.
    const BLENDFUNCTION function{AC_SRC_OVER, 0, static_cast<BYTE>(alpha), 0};
    ::AlphaBlend(destination, dx, dy, dw, dh, source, sx, sy, sw, sh, function);
}

} // namespace

// Runs inside WM_CLOSE and blocks until the last frame; the previous procedure then closes
// the window as usual. The layer buffer and WS_EX_LAYERED stay afterwards.
void SkinWindow::playCloseEffect(HWND hwnd) {
    WindowRecord* record = windowRecord(windowIndex_);
    if (!record)
        return;
    const int w = record->windowRect.right - record->windowRect.left;
    const int h = record->windowRect.bottom - record->windowRect.top;
    animating_ = true;

    // An opacity of -1 means the window has no layer yet; the animation needs one to draw from.
    if (record->opacity == -1) {
        // Copy the frame without its 5-pixel margin into a new layer.
        record->layer = BackBuffer::compatibleWith(nullptr);
        record->layer.createBackBuffer(w, h);
        addWindowStyle(hwnd, WS_EX_LAYERED, true);
        blend(record->layer.dc(), 5, 5, w - 10, h - 10, record->frame.dc(), 5, 5, w - 10, h - 10,
              255);
        // From here the window is layered and the frames start from full opacity.
        record->opacity = 255;
    }

    BackBuffer scratch = BackBuffer::compatibleWith(nullptr);
    scratch.createBackBuffer(w, h);

    for (const CloseEffectFrame& frame : closeEffectFrames(closeEffect_, record->opacity, w, h)) {
        clearTransparent(scratch);
        if (closeEffect_ == 1 || closeEffect_ == 2) {
            blend(scratch.dc(), frame.x, frame.y, frame.width, frame.height, record->layer.dc(), 0,
                  0, w, h, frame.alpha);
            presentLayered(hwnd, scratch.dc(), w, h);
        } else {
            wipeFrame(scratch.dc(), w, h, frame.alpha, frame.offset, closeEffect_);
        }
        ::Sleep(static_cast<DWORD>(frame.sleepMs));
    }

    // A last, fully transparent frame, so nothing shows while the window closes.
    clearTransparent(scratch);
    presentLayered(hwnd, scratch.dc(), w, h);
    scratch.reset();
    animating_ = false;
}

// One wipe frame: the lines that remain, copied from the layer one by one with their alpha,
// then shown.
void SkinWindow::wipeFrame(HDC destinationDC, int w, int h, int alpha, int offset, int mode) {
    const WindowRecord* record = windowRecord(windowIndex_);
    if (!record)
        return;
    const HDC layer = record->layer.dc();
    const int lines = (wipesColumns(mode) ? w : h) - offset;
    const int band = record->scale.px(100);
    // Line j counts from the edge that stays: mode 3 draws column w - j, mode 4 column j, mode 5
    // row h - j, the rest row j. The highest j, with the lowest alpha, lies at the moving edge.
    for (int j = 1; j <= lines; ++j) {
        const int lineAlpha = wipeLineAlpha(alpha, lines, j, band);
        switch (mode) {
        case 3:
            blend(destinationDC, w - j, 0, 1, h, layer, w - j, 0, 1, h, lineAlpha);
            break;
        case 4:
            blend(destinationDC, j, 0, 1, h, layer, j, 0, 1, h, lineAlpha);
            break;
        case 5:
            blend(destinationDC, 0, h - j, w, 1, layer, 0, h - j, w, 1, lineAlpha);
            break;
        default:
            blend(destinationDC, 0, j, w, 1, layer, 0, j, w, 1, lineAlpha);
            break;
        }
    }
    presentLayered(record->hwnd, destinationDC, w, h);
}

} // namespace skinui
