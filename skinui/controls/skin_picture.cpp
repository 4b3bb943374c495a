/*
 * Shows a still or animated picture as an element. create or createFromIcon loads the image and
 * reads its frame count and delays. The window's WM_PAINT and WM_TIMER reach handleMessage: the
 * first paint of an animated picture draws a frame and arms a timer keyed by the element's index,
 * and each tick draws the next frame and re-arms it with that frame's delay. currentFrame_ is the
 * next frame to draw and shownFrame_ the last one drawn, so a repaint between ticks redraws what
 * is showing.
 */
#include "skinui/controls/skin_picture.h"

#include "skinui/controls/element_painting.h"
#include "skinui/drawing/primitives.h"
#include "skinui/library/window_table.h"

#include <algorithm>

namespace skinui {

// Delays are in hundredths of a second (see framePeriodMs); each 0 becomes MissingFrameDelay, so
// such a frame waits as long as a frame with no delay at all.
void fixZeroDelays(std::vector<std::int32_t>& delays) {
    std::replace(delays.begin(), delays.end(), std::int32_t{0}, std::int32_t{MissingFrameDelay});
}

// The delay times 10 gives milliseconds: a delay of 5 waits 50 ms. An index outside the list, as
// with an icon's empty list, waits MissingFrameDelay * 10.
int framePeriodMs(const std::vector<std::int32_t>& delays, int frameIndex) {
    // GIFs decoded by GDI+ carry one delay per frame; other pictures may have frames along
    // the time dimension without any.
    if (frameIndex < 0 || static_cast<size_t>(frameIndex) >= delays.size())
        return MissingFrameDelay * 10;
    return delays[static_cast<size_t>(frameIndex)] * 10;
}

SkinPicture::~SkinPicture() {
    // Removing the element here, while the object is still a picture, lets WM_DESTROY stop
    // the frame timer (the base destructor would reach only the base handler).
    const int index = findElementIndex(getWindowIndex(), getElementId());
    // destroy runs only while an element with this id exists and its record points at this object.
    if (index > 0 && elementObject(getWindowIndex(), index) == this)
        destroy();
}

void SkinPicture::readFrames() {
    frameCount_ = image_.frameCount();
    // A picture without per-frame delays leaves the list empty, so every frame waits the default.
    frameDelays_ = image_.frameDelays().value_or(std::vector<std::int32_t>{});
}

int SkinPicture::create(HWND parent, int x, int y, int width, int height,
                        std::span<const std::uint8_t> imageBytes, int animate,
                        bool fixZeroDelays, Argb borderStyle, int visible) {
    image_.loadFromBytes(imageBytes);
    animate_ = animate;
    borderStyle_ = borderStyle;
    SkinControl::create(parent,
                        makeRectF(static_cast<float>(x), static_cast<float>(y),
                                  static_cast<float>(width), static_cast<float>(height)),
                        ElementPicture, visible, true);
    readFrames();
    // The parameter hides the free function, hence the qualified name. Zero delays are replaced
    // only here; setImage keeps an image's delays as read.
    if (fixZeroDelays)
        skinui::fixZeroDelays(frameDelays_);
    if (visible)
        redraw();
    return getElementId();
}

int SkinPicture::createFromIcon(HWND parent, int x, int y, int width, int height, HICON icon,
                                Argb borderStyle, int visible) {
    image_.createFromIcon(icon);
    animate_ = 0;
    borderStyle_ = borderStyle;
    SkinControl::create(parent,
                        makeRectF(static_cast<float>(x), static_cast<float>(y),
                                  static_cast<float>(width), static_cast<float>(height)),
                        ElementPicture, visible, true);
    frameCount_ = image_.frameCount();
    frameDelays_.clear(); // an icon has none; its frame waits the default
    if (visible)
        redraw();
    return getElementId();
}

int SkinPicture::animate(std::optional<int> value) {
    if (value) {
        // Any change restarts from frame 0. Turning animation off also clears animationStarted_,
        // so the next paint draws frame 0 as a still; turning it on while already started leaves
        // the running timer to continue from frame 0.
        currentFrame_ = 0;
        animate_ = *value;
        if (*value == 0)
            animationStarted_ = false;
        redraw();
    }
    return animate_;
}

void SkinPicture::setImage(std::span<const std::uint8_t> imageBytes, bool redraw) {
    // currentFrame_ is kept; renderFrame wraps it to 0 when the new image has fewer frames.
    image_.loadFromBytes(imageBytes);
    readFrames();
    if (redraw)
        this->redraw();
}

void SkinPicture::drawFrame(int windowIndex, int elementIndex, const RectF& rect,
                            int frameIndex, bool direct) {
    beginElementPaint(windowIndex, elementIndex, rect, 0, direct);
    const WindowRecord* window = windowRecord(windowIndex);
    Gdiplus::GpGraphics* frameGraphics = window ? window->frame.graphics() : nullptr;
    if (image_.handle() && frameGraphics) {
        image_.selectFrame(frameIndex);
        drawImageInRect(frameGraphics, image_.handle(), rect, RectF{}, false);
    }
    if (borderStyle_ != 0 && frameGraphics) {
        const float line = static_cast<float>(window->scale.line());
        drawRectBorder(frameGraphics, strokeInside(rect, line), borderStyle_, std::nullopt, line);
    }
}

void SkinPicture::renderFrame(int windowIndex, int elementIndex, const RectF& rect, bool direct) {
    if (visible() != 0) {
        // Wraps after the last frame: with 3 frames, 0, 1 and 2 are drawn, then currentFrame_ 3
        // becomes 0.
        if (currentFrame_ >= frameCount_)
            currentFrame_ = 0;
        drawFrame(windowIndex, elementIndex, rect, currentFrame_, direct);
        shownFrame_ = currentFrame_;
        if (frameCount_ == 0) {
            endElementPaint(windowIndex, elementIndex, rect, 0, direct, true);
        } else {
            endElementPaint(windowIndex, elementIndex, rect, 0, direct, false, true);
            // The timer shows the next frame once this one has had its time.
            if (const WindowRecord* window = windowRecord(windowIndex)) {
                // The timer is reset to the delay of the frame just drawn: with delays {10, 20},
                // frame 0 stays 100 ms and frame 1 stays 200 ms.
                const UINT_PTR timerId = elementTimerId(windowIndex, elementIndex);
                ::KillTimer(window->hwnd, timerId);
                ::SetTimer(window->hwnd, timerId,
                           static_cast<UINT>(framePeriodMs(frameDelays_, currentFrame_)),
                           nullptr);
            }
            if (direct)
                blendElementArea(windowIndex, rect, 255);
        }
    }
    // Advances even when hidden, when nothing was drawn and no timer was armed.
    ++currentFrame_;
}

void SkinPicture::redrawShownFrame(int windowIndex, int elementIndex, const RectF& rect,
                                   bool direct) {
    // After setImage shownFrame_ may lie beyond the new image's frames; frame 0 is drawn then. The
    // timer is left as it is.
    const int frame = shownFrame_ < frameCount_ ? shownFrame_ : 0;
    drawFrame(windowIndex, elementIndex, rect, frame, direct);
    endElementPaint(windowIndex, elementIndex, rect, 0, direct, true);
}

LRESULT SkinPicture::handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM,
                                   int windowIndex, int elementIndex, bool direct) {
    const ElementRecord* element = elementRecord(windowIndex, elementIndex);
    const RectF rect = element ? element->bounds : pixelBounds();
    switch (message) {
    case WM_PAINT:
        if (animate_ == 0) {
            // Not animating: always frame 0. With frameCount_ above 0 this still arms a timer,
            // whose tick the WM_TIMER case below kills.
            currentFrame_ = 0;
            renderFrame(windowIndex, elementIndex, rect, direct);
        } else if (!animationStarted_) {
            renderFrame(windowIndex, elementIndex, rect, direct);
            animationStarted_ = true;
        } else {
            // The chain draws the frames; a repaint in between keeps the picture showing
            // instead of leaving the background there until the next tick.
            redrawShownFrame(windowIndex, elementIndex, rect, direct);
        }
        break;
    case WM_TIMER:
        // wParam is the timer's id; a tick that arrives after animation stopped, or with no
        // frames, kills the timer it came from.
        if (animate_ != 0 && frameCount_ > 0)
            renderFrame(windowIndex, elementIndex, rect, direct);
        else
            ::KillTimer(hwnd, wParam);
        break;
    case WM_DESTROY:
        // A still picture's paint arms the timer too; left running, its tick would reach the
        // element that takes over this index.
        ::KillTimer(hwnd, elementTimerId(windowIndex, elementIndex));
        // Animation state is reset only for an animating picture; a still picture's counters stay
        // as they were.
        if (animate_ != 0) {
            currentFrame_ = 0;
            frameCount_ = 0;
            animate_ = 0;
            animationStarted_ = false;
        }
        image_.dispose();
        break;
    default:
        break;
    }
    return 0;
}

} // namespace skinui
