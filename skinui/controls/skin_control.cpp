/*
 * Base of every skinned element. It registers the element in its window's list, keeps logical
 * bounds beside the record's pixel bounds, and turns property changes into messages sent through
 * dispatchToElement. Each accessor looks the record up again by id, because handlers can reorder
 * or shrink the list. elementIndex returns 0 once the record no longer points at this object. List
 * positions are 1-based, and their order is the order elements are drawn in. Tooltip, cursor, tag
 * and per-message callbacks are kept alongside.
 */
#include "skinui/controls/skin_control.h"

#include "skinui/skin_window/element_dispatch.h"
#include "skinui/skin_window/messages.h"
#include "skinui/skin_window/skin_window.h"
#include "skinui/text_conversion.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>

namespace skinui {

namespace {

constexpr double WidthTolerance = 0.0000001;

// Right and bottom are summed in double, then truncated: x 10.7 with width 20.6 gives left 10 and
// right 31.
RECT truncatedRect(const RectF& r) {
    return RECT{static_cast<LONG>(r.x), static_cast<LONG>(r.y),
                static_cast<LONG>(static_cast<double>(r.x) + r.width),
                static_cast<LONG>(static_cast<double>(r.y) + r.height)};
}

} // namespace

SkinControl::~SkinControl() {
    // Only when the window's record still points at this object: removal then dispatches
    // WM_DESTROY, which at this point reaches the base handler (the kind is gone already).
    const int index = elementIndex();
    if (index > 0)
        removeElement(windowIndex_, elementId_);
}

LRESULT SkinControl::handleMessage(HWND, UINT, WPARAM, LPARAM, int, int, bool) {
    // Kinds override this; the base ignores every message and answers 0.
    return 0;
}

// Smallest id not yet in use, found by counting up from 1: with 1, 2 and 4 taken it returns 3, so
// a freed id goes to the next new element.
int firstFreeElementId(HWND hwnd) {
    const int windowIndex = findWindowIndex(hwnd);
    int id = 1;
    while (findElementIndex(windowIndex, id) != 0)
        ++id;
    return id;
}

void SkinControl::create(HWND parent, const RectF& bounds, ElementType elementType, int visible,
                         bool focusable, std::optional<int> cursorId) {
    // A control registers once; create is ignored while it holds an id.
    if (elementId_ != 0)
        return;

    // registerElement
    const int windowIndex = findWindowIndex(parent);
    ElementRecord record;
    record.hwnd = parent;
    // The record keeps pixel bounds at the window's scale; bounds_ keeps the logical ones passed
    // in.
    record.bounds = windowScale(windowIndex).rect(bounds);
    record.control = this;
    record.elementType = elementType;
    record.visible = visible != 0;
    record.focusable = focusable;
    record.id = firstFreeElementId(parent);
    bounds_ = bounds;
    if (WindowRecord* window = windowRecord(windowIndex)) {
        window->elements.push_back(record);
        elementId_ = record.id;
        windowIndex_ = windowIndex;
    } else {
        windowIndex_ = 0;
    }

    redrawEnabled_ = 1;
    tooltipText_.clear();
    toolId_ = 0;
    cursorId_ = cursorId.value_or(DefaultCursorId);
}

int SkinControl::elementIndex() const {
    const int index = findElementIndex(windowIndex_, elementId_);
    const ElementRecord* record = elementRecord(windowIndex_, index);
    // Compares the control pointer, so an index whose record now belongs to another control reads
    // as 0.
    return record && record->control == this ? index : 0;
}

int SkinControl::disabled(std::optional<int> value) {
    if (value) {
        disabled_ = *value;
        // Repainted so the look follows the new state.
        redraw();
    }
    return disabled_;
}

// The position and size setters go through move with the other fields left as they are; each
// returns the logical value truncated.
int SkinControl::left(std::optional<int> value) {
    if (value)
        move(value);
    return static_cast<int>(bounds_.x);
}

int SkinControl::top(std::optional<int> value) {
    if (value)
        move(std::nullopt, value);
    return static_cast<int>(bounds_.y);
}

int SkinControl::width(std::optional<int> value) {
    if (value)
        move(std::nullopt, std::nullopt, value);
    return static_cast<int>(bounds_.width);
}

int SkinControl::height(std::optional<int> value) {
    if (value)
        move(std::nullopt, std::nullopt, std::nullopt, value);
    return static_cast<int>(bounds_.height);
}

int SkinControl::visible(std::optional<int> value) {
    const int index = elementIndex();
    ElementRecord* record = elementRecord(windowIndex_, index);
    if (!record)
        return 0;
    if (value) {
        // A value with bit 0 clear (0, 2, ...) on a hidden element returns 0 at once, sending
        // nothing.
        if ((*value & 1) == 0 && !record->visible)
            return 0;
        record->visible = *value != 0;
        const HWND hwnd = record->hwnd;
        // Showing sends ElementShownMessage and then a repaint; hiding sends ElementHiddenMessage
        // and repaints the area it covered, now without it.
        if (*value != 0) {
            dispatchToElement(windowIndex_, index, hwnd, ElementShownMessage, 0, 0, true, true);
            dispatchToElement(windowIndex_, index, hwnd, ElementRepaintMessage, 0, RepaintAny,
                              true);
        } else {
            dispatchToElement(windowIndex_, index, hwnd, ElementHiddenMessage, 0, 0, true, true);
            repaintArea(windowIndex_, record->bounds, true);
        }
        // The handlers may have removed or moved the element.
        record = elementRecord(windowIndex_, elementIndex());
        if (!record)
            return 0;
    }
    return record->visible ? 1 : 0;
}

void SkinControl::move(std::optional<int> x, std::optional<int> y, std::optional<int> width,
                       std::optional<int> height, bool redraw) {
    RectF b = bounds_;
    if (x)
        b.x = static_cast<float>(*x);
    if (y)
        b.y = static_cast<float>(*y);
    if (width)
        b.width = static_cast<float>(*width);
    if (height)
        b.height = static_cast<float>(*height);
    // Sizes below the small negative tolerance become 0: a width of -5 ends as 0.
    if (b.width < -WidthTolerance)
        b.width = 0;
    if (b.height < -WidthTolerance)
        b.height = 0;
    place(b, windowScale(windowIndex_).rect(b), redraw);
}

// x and y are already pixels. The size is scaled from the logical one, and the logical position is
// recovered with toLogical.
void SkinControl::moveToPixels(float x, float y, bool redraw) {
    const DisplayScale scale = windowScale(windowIndex_);
    const RectF pixels = makeRectF(x, y, static_cast<float>(scale.px(bounds_.width)),
                                   static_cast<float>(scale.px(bounds_.height)));
    const RectF logical =
        makeRectF(static_cast<float>(scale.toLogical(x)), static_cast<float>(scale.toLogical(y)),
                  bounds_.width, bounds_.height);
    place(logical, pixels, redraw);
}

void SkinControl::place(const RectF& logical, const RectF& pixels, bool redraw) {
    const int index = elementIndex();
    ElementRecord* record = elementRecord(windowIndex_, index);
    if (!record)
        return;
    const RectF oldPixels = record->bounds;
    record->bounds = pixels;
    bounds_ = logical;

    const WindowRecord* window = windowRecord(windowIndex_);
    if (redraw) {
        // invalidateMoved: the old area without the element, then the element at its place.
        const SkinWindow* owner = window->owner;
        // Skipped while the owner animates; the new bounds are stored either way.
        if (!owner || !owner->animating()) {
            const bool wasVisible = record->visible;
            // Hidden for the repaint of its old area so it does not draw itself back there; the
            // index is found again afterwards because that repaint can change the list.
            record->visible = false;
            repaintArea(windowIndex_, oldPixels, true);
            const int after = elementIndex();
            if (ElementRecord* moved = elementRecord(windowIndex_, after)) {
                moved->visible = wasVisible;
                // Drawn at the new place only when it was visible before.
                if (wasVisible)
                    dispatchToElement(windowIndex_, after, moved->hwnd, ElementRepaintMessage, 0,
                                      RepaintAny, true);
            }
        }
    }

    // The rectangle kept for the tooltip becomes the window's client area; a tool registered
    // already keeps the rectangle it was registered with.
    if ((window = windowRecord(windowIndex_)) != nullptr)
        ::GetClientRect(window->hwnd, &toolRect_);
}

RectF SkinControl::pixelBounds() const {
    const ElementRecord* record = elementRecord(windowIndex_, elementIndex());
    // With no record, the logical bounds are scaled to pixels instead.
    return record ? record->bounds : windowScale(windowIndex_).rect(bounds_);
}

void SkinControl::redraw() {
    // redrawEnabled 0 suspends the repaints the setters ask for.
    if (!redrawEnabled_ || windowIndex_ <= 0)
        return;
    const int index = elementIndex();
    const ElementRecord* record = elementRecord(windowIndex_, index);
    if (record)
        dispatchToElement(windowIndex_, index, record->hwnd, ElementRepaintMessage, 0,
                          RepaintAny, true);
}

void SkinControl::setZOrder(int position) {
    const int index = elementIndex();
    WindowRecord* window = windowRecord(windowIndex_);
    if (index == 0 || !window)
        return;
    auto& elements = window->elements;
    // Copied before erase, because erasing shifts the later elements down.
    const ElementRecord record = elements[static_cast<size_t>(index) - 1];
    elements.erase(elements.begin() + (index - 1));
    // Position 1 moves it to the end of the list, drawn last and so on top. Any other value puts
    // it before the first element that is not a caption button, below every other element.
    if (position == 1) {
        elements.push_back(record);
    } else {
        const auto firstOther =
            std::find_if(elements.begin(), elements.end(), [](const ElementRecord& e) {
                return e.elementType != ElementCaptionButton;
            });
        elements.insert(firstOther, record);
    }
    redraw();
}

std::string SkinControl::tooltipText(std::optional<std::string_view> text, bool apply) {
    if (text) {
        tooltipText_ = std::string(*text);
        // With apply false the text is only stored; the tooltip control is untouched.
        if (apply)
            setTooltip(tooltipText_);
    }
    return tooltipText_;
}

bool SkinControl::isFocused() const {
    const SkinWindow* owner = windowObject(windowIndex_);
    if (!owner || owner->focusedElement() < 1)
        return false;
    const ElementRecord* record = elementRecord(windowIndex_, owner->focusedElement());
    // focusedElement is an index; comparing ids confirms that the record there belongs to this
    // control.
    return record && record->id == elementId_;
}

int SkinControl::focusable(std::optional<int> value) {
    ElementRecord* record = elementRecord(windowIndex_, elementIndex());
    if (!record)
        return 0;
    // A nonzero value makes the element focusable; the answer is read back from the record.
    if (value)
        record->focusable = *value != 0;
    return record->focusable ? 1 : 0;
}

bool SkinControl::destroy() {
    // Nothing registered: reported as done.
    if (elementId_ == 0)
        return true;
    // The logical bounds are cleared and removeElement's result is returned as it is.
    bounds_ = RectF{};
    return removeElement(windowIndex_, elementId_);
}

int SkinControl::cursor(std::optional<int> value) {
    if (value)
        cursorId_ = *value;
    return cursorId_;
}

std::string SkinControl::tag(std::optional<std::string_view> text) {
    if (text)
        tag_ = std::string(*text);
    return tag_;
}

int SkinControl::redrawEnabled(std::optional<int> value) {
    if (value)
        redrawEnabled_ = *value;
    return redrawEnabled_;
}

void SkinControl::bindEvent(UINT message, EventCallback callback) {
    // One callback per message: binding the same message again replaces the first one.
    for (auto& binding : eventBindings_) {
        if (binding.first == message) {
            binding.second = std::move(callback);
            return;
        }
    }
    eventBindings_.emplace_back(message, std::move(callback));
}

const SkinControl::EventCallback* SkinControl::eventBinding(UINT message) const {
    for (const auto& binding : eventBindings_) {
        if (binding.first == message)
            return &binding.second;
    }
    return nullptr;
}

void SkinControl::setTooltip(std::string_view text) {
    SkinWindow* owner = windowObject(windowIndex_);
    const WindowRecord* window = windowRecord(windowIndex_);
    if (!owner || !window)
        return;
    // An empty text only hides a showing tip; a window no element has given a tip to has
    // no tooltip control yet, and needs none for that.
    const HWND tooltip = text.empty() ? owner->tooltipWindow() : owner->ensureTooltipWindow();
    if (!tooltip)
        return;
    ::SendMessageW(tooltip, TTM_POP, 0, 0);
    if (text.empty())
        return;

    std::wstring wide = toWide(text);
    TOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    // TTF_SUBCLASS lets the tooltip control watch the window's mouse messages itself.
    info.uFlags = TTF_SUBCLASS;
    info.hwnd = window->hwnd;
    const bool firstText = toolId_ == 0;
    // The first text registers the element as a tool, under its id and with its pixel bounds at
    // that moment, and raises the tooltip to topmost. Later texts only update that tool's text,
    // keeping the same rectangle.
    if (firstText) {
        toolRect_ = truncatedRect(pixelBounds());
        ::SetWindowPos(tooltip, HWND_TOPMOST, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
        toolId_ = static_cast<UINT_PTR>(elementId_);
    }
    info.uId = toolId_;
    info.rect = toolRect_;
    info.lpszText = wide.data();
    // Added once, with a 500 ms initial delay and a maximum width of 1024, which lets long texts
    // wrap onto several lines.
    if (firstText) {
        // Register the element's area as a tool of the window's tooltip control.
        ::SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
        ::SendMessageW(tooltip, TTM_SETDELAYTIME, TTDT_INITIAL, 500);
        ::SendMessageW(tooltip, TTM_SETMAXTIPWIDTH, 0, 1024);
    }
    // toolText_ keeps the text last applied, apart from tooltipText_, which tooltipText may set
    // without applying it.
    toolText_ = std::string(text);
    ::SendMessageW(tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

} // namespace skinui
