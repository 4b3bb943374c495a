/*
 * Paints the label and keeps its settings. create stores the options and registers the element;
 * the window's paint reaches paint() through handleMessage. Each setter stores its value, and all
 * but autoContrast call redraw so the next paint uses it. A paint draws the border, then the
 * gradient, then the text into the window's frame buffer, and endElementPaint brings the label's
 * whole area to the screen.
 */
#include "skinui/controls/skin_label.h"

#include "skinui/controls/element_painting.h"
#include "skinui/drawing/primitives.h"
#include "skinui/library/window_table.h"

namespace skinui {

namespace {

// 0xFFFFFFFF is read as "transparent", so a gradient colour of opaque white is filled as
// 0x00000000 rather than as white.
Argb gradientColor(Argb argb) {
    return argb == TransparentGradientColor ? 0x00000000 : argb;
}

} // namespace

// The options are stored before the element exists so that the redraw below, the label's first
// paint, already uses them; that redraw runs only when the base create found a skinned parent.
int SkinLabel::create(HWND parent, std::string_view text, int x, int y, int width, int height,
                      const LabelOptions& options) {
    font_.choose(options.font);
    textColor_ = options.textColor;
    gradientMode_ = options.gradientMode;
    gradientStartColor_ = options.gradientStartColor;
    gradientEndColor_ = options.gradientEndColor;
    alignment_ = options.alignment;
    formatFlags_ = options.formatFlags;
    trimming_ = options.trimming;
    hotkeyPrefix_ = options.hotkeyPrefix;
    textEffect_ = options.textEffect;
    borderStyle_ = options.borderStyle;
    text_ = std::string(text);

    SkinControl::create(parent,
                        makeRectF(static_cast<float>(x), static_cast<float>(y),
                                  static_cast<float>(width), static_cast<float>(height)),
                        ElementLabel, options.visible, false);
    if (options.visible && isCreated())
        redraw();
    return getElementId();
}

LRESULT SkinLabel::handleMessage(HWND, UINT message, WPARAM, LPARAM, int windowIndex,
                                 int elementIndex, bool direct) {
    // Every other message, input included, is ignored and answered with 0; WM_DESTROY frees the
    // font the label drew with.
    if (message == WM_PAINT)
        paint(windowIndex, elementIndex, direct);
    else if (message == WM_DESTROY)
        font_.release();
    return 0;
}

void SkinLabel::paint(int windowIndex, int elementIndex, bool direct) {
    const ElementRecord* element = elementRecord(windowIndex, elementIndex);
    // The record's bounds are in the window's pixels; pixelBounds serves when no record is found.
    // bounds stays as it is for endElementPaint, while r is reused for the border, the fill and
    // the text.
    const RectF bounds = element ? element->bounds : pixelBounds();
    RectF r = bounds;
    beginElementPaint(windowIndex, elementIndex, r, 0, direct);
    const WindowRecord* window = windowRecord(windowIndex);
    Gdiplus::GpGraphics* graphics = window ? window->frame.graphics() : nullptr;
    const DisplayScale scale = windowScale(windowIndex);
    if (graphics) {
        if (borderStyle_ != 0) {
            // The border is stroked one scaled line width inside the rectangle, so it stays within
            // the element's area.
            const float line = static_cast<float>(scale.line());
            drawRectBorder(graphics, strokeInside(r, line), borderStyle_, std::nullopt, line);
        }
        // Over the border: the fill stops one pixel short of the right and bottom edges.
        if (gradientMode_ != NoGradientFill)
            fillGradientRect(graphics, r, gradientColor(gradientStartColor_),
                             gradientColor(gradientEndColor_),
                             static_cast<Gdiplus::LinearGradientMode>(gradientMode_));
        if (!text_.empty()) {
            // 2 pixels inside the label at 96 DPI; at a scale each of the text's edges lies
            // where px() puts its 96-DPI place (not 2 pixels scaled in from the scaled
            // label, which could leave a pixel less than the text's characters take).
            r = getBounds();
            // Moves x and y in by 2 and shrinks width and height by 4: a label at (10, 10) of 100
            // by 20 puts its text at (12, 12) of 96 by 16, before scaling.
            adjustRect(2, 2, -4, -4, r);
            r = scale.rect(r);
            if (autoContrast_ == 1) {
                // window is not null here, since graphics came from it. textColor_ itself is
                // overwritten, so once auto-contrast is turned off the text keeps the last colour
                // it chose.
                const bool dark = isBackgroundDark(window->windowBuffer.dc(), r);
                textColor_ = rgbToArgb(dark ? 0xFFFFFF : 0x000000,
                                       static_cast<int>(textColor_ >> 24));
            }
            drawSkinText(r, graphics, text_, font_.get(scale), textColor_, alignment_,
                         static_cast<Gdiplus::StringTrimming>(trimming_),
                         static_cast<Gdiplus::HotkeyPrefix>(hotkeyPrefix_), formatFlags_,
                         textEffect_, AutomaticEffectColor, scale);
        }
    }
    // Ends with the label's full bounds, not the text rectangle that r has become.
    endElementPaint(windowIndex, elementIndex, bounds, 0, direct, direct);
}

std::string SkinLabel::text(std::optional<std::string_view> value) {
    if (value) {
        text_ = std::string(*value);
        redraw();
    }
    return text_;
}

void SkinLabel::setTextColor(Argb argb) {
    textColor_ = argb;
    redraw();
}

int SkinLabel::autoContrast(std::optional<int> value) {
    if (value)
        autoContrast_ = *value;
    return autoContrast_;
}

Argb SkinLabel::gradientStartColor(std::optional<Argb> value) {
    if (value) {
        gradientStartColor_ = *value;
        redraw();
    }
    return gradientStartColor_;
}

Argb SkinLabel::gradientEndColor(std::optional<Argb> value) {
    if (value) {
        gradientEndColor_ = *value;
        redraw();
    }
    return gradientEndColor_;
}

int SkinLabel::gradientMode(std::optional<int> value) {
    if (value) {
        gradientMode_ = *value;
        redraw();
    }
    return gradientMode_;
}

} // namespace skinui
