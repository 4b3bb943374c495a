/*
 * Paints the push-button element and runs its fade. handleMessage sends paint and mouse messages
 * to paint, which picks a look with buttonLookFor and draws the face between beginElementPaint and
 * endElementPaint. paint remembers the message so that a repeat is skipped. Timer ticks go to
 * fadeStep, which blends the new look in 51 alpha at a time. create and text keep the window's
 * access key in step with the caption through registerMnemonic. buttonFaceColors and
 * drawButtonFace are free functions, so a face can be drawn without a button.
 */
#include "skinui/controls/skin_button.h"

#include "skinui/controls/element_painting.h"
#include "skinui/drawing/primitives.h"
#include "skinui/drawing/text.h"
#include "skinui/library/window_table.h"
#include "skinui/skin_window/messages.h"
#include "skinui/skin_window/skin_window.h"
#include "skinui/text_conversion.h"

#include <algorithm>

namespace skinui {

namespace gdip = Gdiplus::DllExports;

namespace {

// Each tick of a fade raises the alpha by this much.
constexpr int FadeStep = 51;

} // namespace

// Each case fills the struct in declaration order: fill, gradient top, gradient bottom, outer
// border, inner border. Any other state gets the all-zero struct.
ButtonFaceColors buttonFaceColors(int state) {
    switch (state) {
    case ButtonDisabled:
        return {rgbToArgb(0x606060, 60), rgbToArgb(0x000000, 0), rgbToArgb(0x000000, 0),
                rgbToArgb(0x000000, 50), rgbToArgb(0xFFFFFF, 40)};
    case ButtonNormal:
        return {rgbToArgb(0xFFFFFF, 170), rgbToArgb(0xFFFFFF, 180), rgbToArgb(0x000000, 60),
                rgbToArgb(0x000000, 80), rgbToArgb(0xFFFFFF, 60)};
    case ButtonHover:
        return {rgbToArgb(0xFFFFFF, 170), rgbToArgb(0xFFFFFF, 180), rgbToArgb(0xFF8800, 110),
                rgbToArgb(0xC06000, 110), rgbToArgb(0xFFFFFF, 30)};
    case ButtonPressed:
        return {rgbToArgb(0xFFFFFF, 170), rgbToArgb(0x000000, 60), rgbToArgb(0xFFFFFF, 0),
                rgbToArgb(0x000000, 80), rgbToArgb(0xFFFFFF, 60)};
    case ButtonFocused:
        return {rgbToArgb(0xFFFFFF, 170), rgbToArgb(0xFFFFFF, 180), rgbToArgb(0xFF8800, 90),
                rgbToArgb(0xC06000, 110), rgbToArgb(0xFFFFFF, 60)};
    default:
        return {};
    }
}

ButtonLook buttonLookFor(UINT message, bool disabled, bool focused) {
    // Disabled wins over every message, so a disabled button never shows hover or pressed.
    if (disabled)
        return {ButtonDisabled, 204};
    switch (message) {
    case WM_MOUSEMOVE:
        // Hover starts lower: from 153 it takes two blend ticks (204, then 255) before the
        // stopping tick, against one from 204.
        return {ButtonHover, 153};
    case WM_LBUTTONDOWN:
    // The release keeps the pressed look until the next move or paint replaces it.
    case WM_LBUTTONUP:
        return {ButtonPressed, 204};
    default:
        // Any other message, WM_PAINT included, gives focused or normal.
        return {focused ? ButtonFocused : ButtonNormal, 204};
    }
}

void drawButtonFace(Gdiplus::GpGraphics* graphics, Gdiplus::GpImage* icon, const RectF& rect,
                    std::string_view caption, Argb captionColor, Gdiplus::GpFont* font,
                    int textEffect, bool roundedCorners, int state, const DisplayScale& scale) {
    if (!graphics)
        return;
    const ButtonFaceColors colors = buttonFaceColors(state);
    // The two borders side by side, each a line wide; the caption a line down and right
    // when pressed.
    const float line = static_cast<float>(scale.line());
    // inner lies one line in from rect, where the inner border goes.
    RectF inner = rect;
    adjustRect(line, line, -2 * line, -2 * line, inner);
    RectF captionRect = inner;
    // Pressed moves only the caption area, and with it the icon; the face stays put.
    if (state == ButtonPressed)
        adjustRect(line, line, 0, 0, captionRect);

    UniqueGpPath clip;
    // The fill and gradient are clipped to a rounded path so their square corners do not show past
    // the rounded borders.
    if (roundedCorners) {
        clip = roundRectPath2(inner, scale.px(3));
        setClipPath(graphics, clip.get(), Gdiplus::CombineModeReplace);
    }
    fillRect(graphics, rect, colors.fill);
    fillGradientRect(graphics, rect, colors.gradientTop, colors.gradientBottom,
                     Gdiplus::LinearGradientModeVertical);
    if (roundedCorners) {
        // The clip is lifted before the borders, which lie partly outside inner and would
        // otherwise be cut.
        clip.reset();
        resetClip(graphics);
        drawRoundRect(graphics, strokeInside(rect, line), scale.exactf(7), 0, false,
                      colors.outerBorder, true, line);
        drawRoundRect(graphics, strokeInside(inner, line), scale.exactf(6), 0, false,
                      colors.innerBorder, true, line);
    } else {
        drawRectBorder(graphics, strokeInside(rect, line), colors.outerBorder, std::nullopt, line);
        drawRectBorder(graphics, strokeInside(inner, line), colors.innerBorder, std::nullopt, line);
    }

    if (icon) {
        // At its own size (its 96-DPI size at the scale) at the left, 2 px in; centred
        // vertically when it is lower than the room there.
        UINT width = 0, height = 0;
        gdip::GdipGetImageWidth(icon, &width);
        gdip::GdipGetImageHeight(icon, &height);
        const float iconWidth = static_cast<float>(scale.px(width));
        const float iconHeight = static_cast<float>(scale.px(height));
        const float inset = static_cast<float>(scale.px(2));
        // Trace: caption height 30, px(height) 16 and inset 2 give room 26; 16 < 26, so y is
        // captionRect.y + 7, truncated to a whole pixel. An icon as tall as the room or taller is
        // put one inset from the top.
        const float room = captionRect.height - 2 * inset;
        const float y = iconHeight < room
                            ? static_cast<float>(static_cast<int>(
                                  captionRect.y + (captionRect.height - iconHeight) / 2))
                            : captionRect.y + inset;
        gdip::GdipDrawImageRect(graphics, icon, captionRect.x + inset, y, iconWidth, iconHeight);
    }

    // Ellipsis trimming and no wrapping keep the caption on one line; HotkeyPrefixShow hides the
    // "&" and underlines the character after it.
    drawSkinText(captionRect, graphics, caption, font, captionColor, TextAlignCenterMiddle,
                 Gdiplus::StringTrimmingEllipsisCharacter, Gdiplus::HotkeyPrefixShow,
                 Gdiplus::StringFormatFlagsNoWrap, textEffect, AutomaticEffectColor, scale);
}

std::optional<wchar_t> mnemonicOf(std::string_view caption) {
    // Only the first "&" counts: "&Open" gives 'O', while "Save &" leaves an empty rest and gives
    // 0.
    const size_t amp = caption.find('&');
    if (amp == std::string_view::npos)
        return std::nullopt;
    // Converted first, so the key is the first wide character after "&" rather than a single byte
    // of the caption.
    const std::wstring rest = toWide(caption.substr(amp + 1));
    return rest.empty() ? L'\0' : rest.front();
}

bool registerMnemonic(HWND hwnd, int elementId, std::string_view caption) {
    // Ids start at 1, so 0 names no element and is refused.
    if (!hwnd || elementId == 0)
        return false;
    const std::optional<wchar_t> key = mnemonicOf(caption);
    if (!key) {
        // A caption without "&": an access key the button's earlier caption had goes, or
        // Alt and that key would still click it.
        ::SendMessageW(hwnd, RegisterMnemonicMessage, static_cast<WPARAM>(elementId), 0);
        return false;
    }
    // Only a reply of 1 counts as accepted.
    return ::SendMessageW(hwnd, RegisterMnemonicMessage, static_cast<WPARAM>(elementId),
                          static_cast<LPARAM>(*key)) == 1;
}

int SkinButton::create(HWND parent, std::string_view caption, int x, int y, int width,
                       int height, const ButtonOptions& options) {
    textColor_ = options.textColor;
    font_.choose(options.font);
    textEffect_ = options.textEffect;
    text_ = std::string(caption);
    SkinControl::create(parent,
                        makeRectF(static_cast<float>(x), static_cast<float>(y),
                                  static_cast<float>(width), static_cast<float>(height)),
                        ElementButton, options.visible, true);
    // Without an element id (the parent is not skinned) no key is registered.
    if (isCreated()) {
        if (const WindowRecord* window = windowRecord(getWindowIndex()))
            registerMnemonic(window->hwnd, getElementId(), text_);
    }
    // Decided after registration because the default depends on the window the button joined; the
    // first paint below waits until it is known.
    if (options.roundedCorners) {
        roundedCorners_ = *options.roundedCorners;
    } else {
        const SkinWindow* owner = windowObject(getWindowIndex());
        roundedCorners_ = owner && owner->frameStyle() != 0;
    }
    if (options.visible && isCreated())
        redraw();
    return getElementId();
}

std::string SkinButton::text(std::optional<std::string_view> caption) {
    if (caption) {
        text_ = std::string(*caption);
        // Before creation the caption is only stored; no key is registered for it.
        if (isCreated()) {
            if (const WindowRecord* window = windowRecord(getWindowIndex()))
                registerMnemonic(window->hwnd, getElementId(), text_);
        }
        redraw();
    }
    return text_;
}

LRESULT SkinButton::handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM, int windowIndex,
                                  int elementIndex, bool direct) {
    switch (message) {
    // Each look change goes through paint, where the message selects the look.
    case WM_PAINT:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        paint(hwnd, message, windowIndex, elementIndex, direct);
        break;
    case WM_TIMER:
        fadeStep(hwnd, wParam, windowIndex, elementIndex);
        break;
    case WM_DESTROY:
        // A fade still running would tick on for whatever element takes this index.
        if (const WindowRecord* window = windowRecord(windowIndex))
            ::KillTimer(window->hwnd, elementTimerId(windowIndex, elementIndex));
        // Resetting the fade and releasing the font leaves nothing of the button in use once its
        // element is gone.
        fadeAlpha_ = 0;
        font_.release();
        break;
    default:
        break;
    }
    return 0;
}

void SkinButton::paint(HWND, UINT message, int windowIndex, int elementIndex, bool direct) {
    const bool isDisabled = disabled() != 0;
    // WM_PAINT always redraws. Other messages are dropped when they repeat the last one (a stream
    // of moves draws hover once) or, on a direct update, when the button is disabled.
    if (message != WM_PAINT && ((isDisabled && direct) || message == lastMessage_))
        return;
    const SkinWindow* owner = windowObject(windowIndex);
    // The element that holds the press keeps its pressed look while the mouse moves over it.
    if (message == WM_MOUSEMOVE && owner && owner->pressedElement() == elementIndex)
        return;
    const ElementRecord* element = elementRecord(windowIndex, elementIndex);
    if (!element)
        return;
    const RectF rect = element->bounds;

    const ButtonLook look = buttonLookFor(message, isDisabled, isFocused());
    // Set before beginElementPaint, which receives it as finishFade; every look's alpha is 153 or
    // 204, never 0, so a direct paint always first ends any fade still on screen.
    fadeAlpha_ = look.fadeAlpha;
    beginElementPaint(windowIndex, elementIndex, rect, fadeAlpha_, direct);
    if (const WindowRecord* window = windowRecord(windowIndex)) {
        // A disabled caption ignores textColor_ for a fixed colour.
        const Argb captionColor = look.state == ButtonDisabled ? rgbToArgb(0x000000, 90)
                                                               : textColor_;
        drawButtonFace(window->frame.graphics(), icon_.handle(), rect, text_, captionColor,
                       font_.get(window->scale), textEffect_, roundedCorners_, look.state,
                       window->scale);
    }
    // fadeAlpha_ is never 1, so a window that fades its elements starts the element timer; in
    // other windows the area is shown at once.
    endElementPaint(windowIndex, elementIndex, rect, fadeAlpha_, direct, false, false);
    // Recorded after drawing, so a WM_PAINT also breaks a run of moves and the next move draws
    // hover again.
    lastMessage_ = message;
}

// One tick of the element timer: the new look blended in 51 alpha stronger, until the
// tick after the one at 255 stops the timer.
void SkinButton::fadeStep(HWND hwnd, WPARAM timerId, int windowIndex, int elementIndex) {
    if (fadeAlpha_ > 254) {
        ::KillTimer(hwnd, timerId);
        fadeAlpha_ = 0;
        return;
    }
    // From 153 or 204 the sum reaches 255 exactly; the cap keeps any other start within the byte
    // range.
    fadeAlpha_ = std::min(fadeAlpha_ + FadeStep, 255);
    if (const ElementRecord* element = elementRecord(windowIndex, elementIndex))
        blendElementArea(windowIndex, element->bounds, fadeAlpha_);
}

} // namespace skinui
