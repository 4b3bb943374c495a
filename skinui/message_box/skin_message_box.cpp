// showSkinMessageBox: building the box, its handlers and the modal loop.
//
// Showing a box, in order: the window (class "Ex_DirectUI", 320 x 150, centred on the
// owner's monitor and inside its work area) with the owner's small icon and the icon-kind
// property; the painter and the re-layout installed; attached as a layered, fixed-size
// skinned window with a title and a close button; the click and key handlers installed; the
// text measured and the box grown to fit it (up to half the work area's width, the text
// wrapped beyond that); the owner's look taken over; the buttons and the label created; onCreated;
// the beep; the focus on button 1; shown, the owner disabled; the modal loop until the box is gone.

#include "skinui/message_box/skin_message_box.h"

#include "skinui/drawing/text_wrapping.h"
#include "skinui/library/dpi.h"
#include "skinui/library/helpers.h"
#include "skinui/library/library.h"
#include "skinui/library/monitor_areas.h"
#include "skinui/library/window_table.h"
#include "skinui/message_box/box_layout.h"
#include "skinui/message_box/box_painter.h"
#include "skinui/skin_window/messages.h"
#include "skinui/text_conversion.h"

#include <bitset>
#include <cmath>
#include <cstdlib>
#include <string>

namespace skinui {

namespace gdip = Gdiplus::DllExports;

namespace {

constexpr const char* DefaultTitle = "提示：";
constexpr DWORD BoxExStyle = WS_EX_APPWINDOW | WS_EX_TOPMOST;
constexpr DWORD BoxStyle = WS_POPUP | WS_BORDER | WS_SYSMENU;
constexpr COLORREF BoxBackground = 0xFF8800;
constexpr int BoxOpacity = 170;

MessageBoxObjects& objects() {
    return Library::instance().messageBox;
}

} // namespace

// One box from its window's creation until its call returns.
struct OpenMessageBox {
    HWND box = nullptr;
    HWND owner = nullptr; // may be null
    int result = ResultCancel;
    // The keys that close the box which it has seen go down (virtual-key codes).
    std::bitset<256> keysSeenDown;
};

namespace {

OpenMessageBox* openBox() {
    return objects().open;
}

void enableOwner() {
    if (const OpenMessageBox* open = openBox(); open && open->owner)
        ::EnableWindow(open->owner, TRUE);
}

// The text as the box shows it, and the box's size and text rectangle for it (in 96-DPI
// pixels): measured unwrapped in the library's font for the box's scale, and, when that would
// make the box wider than its monitor allows, broken into lines that fit and measured again.
// Nothing is measured when the box has no frame graphics yet: the box keeps its first size.
struct LaidOutText {
    std::string text;
    BoxGeometry geometry;
};
LaidOutText layOutText(HWND box, std::string_view text, int iconKind, const RECT& workArea) {
    LaidOutText laidOut{std::string(text), boxGeometry(iconKind, std::nullopt)};
    const WindowRecord* record = windowRecord(findWindowIndex(box));
    if (!record)
        return laidOut;
    const DisplayScale scale = record->scale;
    Gdiplus::GpGraphics* graphics = record->frame.graphics();
    Gdiplus::GpFont* font = Library::instance().defaultFontFor(scale);
    // Measured in the box's pixels, laid out in 96-DPI ones.
    const auto measure = [&](auto&& what) -> std::optional<RectF> {
        const std::optional<RectF> measured = measureString(graphics, what, font, nullptr, RectF{});
        return measured ? std::optional<RectF>(scale.toLogical(*measured)) : std::nullopt;
    };
    laidOut.geometry = boxGeometry(iconKind, measure(text));
    const RECT layoutArea{0, 0, static_cast<LONG>(scale.toLogical(workArea.right - workArea.left)),
                          static_cast<LONG>(scale.toLogical(workArea.bottom - workArea.top))};
    const int widest = maxBoxWidth(layoutArea);
    if (laidOut.geometry.width <= widest)
        return laidOut;
    const std::wstring wrapped =
        wrapText(toWide(text.substr(0, text.find('\0'))), maxTextWidth(iconKind, widest),
                 [&](std::wstring_view line) {
                     const std::optional<RectF> measured = measure(line);
                     return measured ? double(measured->width) : 0.0;
                 });
    laidOut.text = toUtf8(wrapped);
    laidOut.geometry = boxGeometry(iconKind, measure(std::wstring_view(wrapped)));
    return laidOut;
}

// A copy of the whole picture in its own pixel format; the caller owns it.
Gdiplus::GpImage* cloneWhole(Gdiplus::GpImage* picture) {
    Gdiplus::PixelFormat format = 0;
    UINT width = 0, height = 0;
    gdip::GdipGetImagePixelFormat(picture, &format);
    gdip::GdipGetImageWidth(picture, &width);
    gdip::GdipGetImageHeight(picture, &height);
    Gdiplus::GpBitmap* clone = nullptr;
    if (width == 0 || height == 0 ||
        gdip::GdipCloneBitmapAreaI(0, 0, static_cast<INT>(width), static_cast<INT>(height), format,
                                   static_cast<Gdiplus::GpBitmap*>(picture), &clone) != Gdiplus::Ok)
        return nullptr;
    return clone;
}

// A skinned owner that is not a picture-only skin lends the box its picture, frame style
// and background colour.
void takeOwnersLook(HWND owner, SkinWindow& box) {
    if (!owner)
        return;
    auto* picture =
        reinterpret_cast<Gdiplus::GpImage*>(::SendMessageW(owner, BackgroundImageMessage, 0, 0));
    const auto color = static_cast<COLORREF>(::SendMessageW(owner, BackgroundColorMessage, 0, 0));
    if (!picture && color == 0)
        return;
    const SkinWindow* ownerSkin = windowObject(findWindowIndex(owner));
    const int frameStyle = ownerSkin ? ownerSkin->frameStyle() : 0;
    if (frameStyle == 1)
        return;
    if (picture) {
        MessageBoxObjects& shared = objects();
        shared.ownerImage.dispose();
        shared.ownerImage.setHandle(cloneWhole(picture));
        // The box disposes its background picture when it closes, so it gets a copy of the
        // clone and the clone itself stays with the library.
        if (Gdiplus::GpImage* own = shared.ownerImage.handle())
            box.backgroundImageHandle(cloneWhole(own));
    }
    box.frameStyle(frameStyle, false);
    box.redrawWindow(std::nullopt, color, false);
}

// Button 1, 2 and 3 by position from the right.
void createButtons(HWND box, int buttonSet, int width, int height) {
    const std::vector<BoxButton> set = buttonSetOf(buttonSet);
    for (size_t i = 0; i < set.size(); ++i) {
        SkinButton& button = *objects().buttons[i];
        const int position = static_cast<int>(i) + 1;
        button.create(box, set[i].caption, buttonCreateX(position, width), buttonY(height),
                      MessageBoxButtonWidth, MessageBoxButtonHeight);
        button.tag(std::to_string(set[i].result));
    }
}

// After a size change: the created buttons moved to the re-layout places (the box's layout
// is in 96-DPI pixels, its size in its own).
void relayoutButtons(HWND box, int width, int height) {
    const DisplayScale scale = windowScale(findWindowIndex(box));
    const int layoutWidth = static_cast<int>(std::lround(scale.logicalSize(width)));
    const int layoutHeight = static_cast<int>(std::lround(scale.logicalSize(height)));
    for (int position = 1; position <= 3; ++position) {
        SkinButton& button = *objects().buttons[position - 1];
        if (button.isCreated())
            button.move(buttonLayoutX(position, layoutWidth), buttonY(layoutHeight));
    }
}

// A click on one of the box's buttons closes it with the button's result; a click on the
// close button leaves the result at 取消 (the close button closes the box itself).
void handleClick(HWND box, int elementId, SkinControl*, int elementType) {
    if (elementType == ElementCaptionButton) {
        enableOwner();
        return;
    }
    if (elementType != ElementButton)
        return;
    const int windowIndex = findWindowIndex(box);
    if (SkinControl* control =
            elementObject(windowIndex, findElementIndex(windowIndex, elementId))) {
        const std::string tag = control->tag();
        if (!tag.empty() && openBox())
            openBox()->result = static_cast<int>(std::strtol(tag.c_str(), nullptr, 10));
    }
    ::RemovePropW(box, MessageBoxIconProperty);
    enableOwner();
    ::PostMessageW(box, WM_CLOSE, 0, 0);
}

bool closesTheBox(WPARAM key) {
    return key == VK_ESCAPE || key == VK_RETURN || key == VK_SPACE;
}

// A key that was already down when the box came must not close it: the user still holds
// the Enter that pressed a command, or the system repeats a key whose release it never
// delivered. Its repeats (WM_KEYDOWN with bit 30, "was down", set) are ignored until the box
// has seen the key go down itself.
bool heldSinceBeforeTheBox(WPARAM key, LPARAM lParam) {
    OpenMessageBox* open = openBox();
    if (!open || !closesTheBox(key))
        return false;
    constexpr LPARAM WasDown = LPARAM{1} << 30;
    const size_t code = key & 0xFF;
    if (!(lParam & WasDown)) {
        open->keysSeenDown.set(code);
        return false;
    }
    return !open->keysSeenDown.test(code);
}

// Esc closes the box with the result 取消; a key held since before the box does nothing;
// other keys take their usual way (Enter and Space press the focused button).
LRESULT handleKey(HWND box, int, WPARAM key, LPARAM lParam) {
    if (heldSinceBeforeTheBox(key, lParam))
        return 0;
    if (key != VK_ESCAPE)
        return -1;
    enableOwner();
    ::PostMessageW(box, WM_CLOSE, 0, 0);
    return 0;
}

// The box's window is going: the owner is enabled and the shared objects are free for the
// next box from now on, even while the call that showed it is still on its way out of a
// loop further down the stack.
void releaseObjects(HWND box) {
    MessageBoxObjects& shared = objects();
    if (shared.box != box)
        return;
    enableOwner();
    shared.box = nullptr;
    shared.open = nullptr;
}

// What the box's own handlers do not see:
// - Esc when no element has the focus (a box without buttons): the key handler is only
//   asked about keys for a focused element, and such a box must still close from the
//   keyboard;
// - the box being hidden on its way out, however it is closed (Alt+F4, a WM_CLOSE or a
//   DestroyWindow from elsewhere): the owner is enabled first, so that it is the window
//   that becomes active again;
// - the box's window being destroyed, whoever does it.
LRESULT boxMessageHook(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE && objects().window->focusedElement() == 0)
        return handleKey(box, 0, wParam, lParam);
    if (message == WM_WINDOWPOSCHANGING &&
        (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_HIDEWINDOW))
        enableOwner();
    if (message == WM_DESTROY)
        releaseObjects(box);
    return -1;
}

// Whether the user can still see and answer the box. A box hidden together with its
// minimised owner comes back with it; hidden any other way, it is gone for the user.
bool stillOpen(HWND box, HWND owner) {
    if (!::IsWindow(box))
        return false;
    return ::IsWindowVisible(box) || (owner && ::IsIconic(owner));
}

// Dispatches the thread's messages until the box is gone. A WM_QUIT ends the loop too; it
// is posted again so that the program's own loop still ends.
void runModalLoop(HWND box, HWND owner) {
    MSG msg{};
    while (stillOpen(box, owner)) {
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got == -1)
            break;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// Holds the shared objects for one box, from its window's creation to the call's return.
class BoxCall final {
  public:
    BoxCall(HWND box, HWND owner) {
        state_.box = box;
        state_.owner = owner;
        MessageBoxObjects& shared = objects();
        shared.box = box;
        shared.open = &state_;
    }
    ~BoxCall() {
        // Also when the box went by a way it does not handle itself (Alt+F4, a WM_QUIT, a
        // DestroyWindow or a hide from elsewhere): the window is destroyed, which frees the
        // objects, and the owner is never left disabled.
        if (::IsWindow(state_.box))
            ::DestroyWindow(state_.box);
        releaseObjects(state_.box);
        if (state_.owner)
            ::EnableWindow(state_.owner, TRUE);
    }
    BoxCall(const BoxCall&) = delete;
    BoxCall& operator=(const BoxCall&) = delete;

    int result() const { return state_.result; }

  private:
    OpenMessageBox state_;
};

// The system's message box stands in for the skinned one when that cannot be shown: the
// same text, title, buttons and icon, the result numbered the skinned box's way (IDOK to
// IDNO minus one). Topmost, like the skinned box it stands in for.
int showSystemMessageBox(HWND owner, std::string_view text, const MessageBoxOptions& options) {
    const bool hasButtons = options.buttonSet >= 0 && options.buttonSet <= 5;
    UINT flags = MB_TOPMOST | (hasButtons ? static_cast<UINT>(options.buttonSet) : MB_OK);
    switch (options.iconKind) {
    case 0:
    case 128: // the fifth picture has no system counterpart
        break;
    case MB_ICONHAND:
    case MB_ICONQUESTION:
    case MB_ICONEXCLAMATION:
    case MB_ICONASTERISK:
        flags |= static_cast<UINT>(options.iconKind);
        break;
    default:
        flags |= MB_ICONHAND; // the skinned box draws the error picture
        break;
    }
    const std::string message(text);
    const std::string title = options.title.value_or(DefaultTitle);
    const SystemMessageBox& show = objects().systemMessageBox;
    const int pressed =
        show ? show(owner, message, title, flags)
             : ::MessageBoxW(owner, toWide(message).c_str(), toWide(title).c_str(), flags);
    if (!hasButtons || pressed < IDOK || pressed > IDNO)
        return ResultCancel;
    return pressed - 1;
}

} // namespace

int showSkinMessageBox(HWND owner, std::string_view text, const MessageBoxOptions& options) {
    MessageBoxObjects& shared = objects();
    if (shared.box && !::IsWindow(shared.box))
        releaseObjects(shared.box); // its window went without being detached
    // The window, label and buttons are one set: a box asked for while one is open (from a
    // message its modal loop dispatched) would take them from under it. It goes to the
    // system's box instead, over the open one, and so does a box asked for after the
    // objects were released at exit: no message is lost.
    if (shared.box)
        return showSystemMessageBox(shared.box, text, options);
    if (!shared.window || !shared.label)
        return showSystemMessageBox(owner, text, options);
    const std::string title = options.title.value_or(DefaultTitle);

    // On the owner's monitor (the primary one without an owner). The box's layout is in 96-DPI
    // pixels; the window is made at the owner's scale (the system's without one) and laid
    // out at its own once it exists.
    const MonitorAreas monitor = monitorAreasOf(owner);
    BoxGeometry geometry = boxGeometry(options.iconKind, std::nullopt);
    DisplayScale scale(owner && ::IsWindow(owner) ? windowDpi(owner) : systemDpi());
    POINT at = boxPlace(monitor, scale.px(geometry.width), scale.px(geometry.height));
    const HWND box =
        ::CreateWindowExW(BoxExStyle, toWide(SkinWindowClassName).c_str(), toWide(title).c_str(),
                          BoxStyle, at.x, at.y, scale.px(geometry.width), scale.px(geometry.height),
                          owner, nullptr, skinModule(), nullptr);
    if (!box)
        return showSystemMessageBox(::IsWindow(owner) ? owner : nullptr, text, options);
    BoxCall call(box, owner);

    if (owner)
        ::SendMessageW(box, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(windowIconOf(owner)));
    ::SetPropW(box, MessageBoxIconProperty,
               reinterpret_cast<HANDLE>(static_cast<INT_PTR>(options.iconKind)));

    SkinWindow& window = *shared.window;
    window.setOnPaint([](HWND hwnd, Gdiplus::GpGraphics* graphics, HDC, int cx, int cy) {
        paintMessageBox(hwnd, graphics, cx, cy);
    });
    window.onSize(relayoutButtons);
    AttachOptions attach;
    attach.backgroundColor = BoxBackground;
    attach.captionFlags = CaptionTitle | CaptionClose;
    attach.opacity = BoxOpacity;
    attach.fadeElements = 0;
    attach.fixedSize = 1;
    attach.dragDisabled = 0;
    attach.backgroundMargins = RECT{};
    window.attachToWindow(box, attach);
    window.onElementClick(handleClick);
    window.onKeyDown(handleKey);
    window.setMessageHook(boxMessageHook);

    // A wider or taller text grows the box; a text too wide for the monitor wraps.
    const LaidOutText laidOut = layOutText(box, text, options.iconKind, monitor.work);
    geometry = laidOut.geometry;
    const DisplayScale made = scale;
    scale = window.scale();
    // Each growth places the box again; the width first. A box whose monitor has another
    // scale than its owner's takes its size for that scale.
    if (geometry.grewWider || scale != made) {
        at = boxPlace(monitor, scale.px(geometry.width), scale.px(MessageBoxHeight));
        ::MoveWindow(box, at.x, at.y, scale.px(geometry.width), scale.px(MessageBoxHeight), FALSE);
    }
    if (geometry.grewTaller) {
        at = boxPlace(monitor, scale.px(geometry.width), scale.px(geometry.height));
        ::MoveWindow(box, at.x, at.y, scale.px(geometry.width), scale.px(geometry.height), FALSE);
    }

    takeOwnersLook(owner, window);
    createButtons(box, options.buttonSet, geometry.width, geometry.height);

    LabelOptions label;
    label.textColor = rgbToArgb(0x000000, 210);
    label.alignment = TextAlignNear;
    label.formatFlags = Gdiplus::StringFormatFlagsMeasureTrailingSpaces; // wraps
    const RectF& r = geometry.text;
    shared.label->create(box, laidOut.text, static_cast<int>(r.x), static_cast<int>(r.y),
                         static_cast<int>(r.width), static_cast<int>(r.height), label);
    shared.label->tag(std::to_string(reinterpret_cast<UINT_PTR>(owner)));

    if (options.onCreated)
        options.onCreated(box, scale.px(geometry.width), scale.px(geometry.height));
    if (options.iconKind != 0 && options.beep) {
        if (options.playBeep)
            options.playBeep(static_cast<UINT>(options.iconKind));
        else
            ::MessageBeep(static_cast<UINT>(options.iconKind));
    }
    window.setFocusElement(shared.buttons[0]->getElementId());

    ::ShowWindow(box, SW_SHOWNORMAL);
    if (owner)
        ::EnableWindow(owner, FALSE);
    runModalLoop(box, owner);
    return call.result();
}

} // namespace skinui
