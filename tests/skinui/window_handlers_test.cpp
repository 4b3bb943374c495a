// The skinned window's message handlers (size, timers, keys, access keys, wheel, sizing
// border), its properties and switches, keyboard focus and the show animation, on real
// windows with the messages sent through the window procedure.

#include "skinned_window_fixture.h"

#include "skinui/controls/skin_button.h"
#include "skinui/library/window_table.h"
#include "skinui/pictures.h"
#include "skinui/skin_window/messages.h"
#include "support/import_slots.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace skinui;
using namespace skinui::testing;

// What one probe saw, as (message, lParam) pairs, in order.
std::vector<std::pair<UINT, LPARAM>> seenBy(const std::string& who) {
    std::vector<std::pair<UINT, LPARAM>> messages;
    for (const Seen& seen : seenLog())
        if (seen.who == who)
            messages.emplace_back(seen.message, seen.lParam);
    return messages;
}

using Pairs = std::vector<std::pair<UINT, LPARAM>>;

// Element callbacks as "event id" texts.
struct CallbackLog {
    std::vector<std::string> events;
    // Registers one callback for each of the three event kinds. The lambdas capture this, so the
    // log must stay alive as long as the window can call them.
    void attach(SkinWindow& window) {
        const std::pair<ElementEvent, const char*> kinds[] = {{ElementEvent::Click, "click"},
                                                              {ElementEvent::Focus, "focus"},
                                                              {ElementEvent::Blur, "blur"}};
        for (const auto& [event, name] : kinds) {
            // Each callback holds its own copy of the label and joins it with the element id on
            // every event, e.g. "click 1".
            const std::string label = name;
            window.setElementCallback(event, [this, label](HWND, int id, SkinControl*, int) {
                events.push_back(label + " " + std::to_string(id));
            });
        }
    }
};

// Each case is a client point in a 400 by 300 window, the zone sizingZone must report and the id
// sizingCursorId must give for it. Points one pixel apart pin the band edges: y 7 is still the top
// band and y 8 is inside, y 291 is the bottom band and y 290 inside.
TEST(SizingZones, BandsAndCornersOfA400By300Window) {
    struct Case {
        int x, y;
        SizingZone zone;
        int cursor;
    };
    // Read from the table: the top band covers rows 0 to 7 and the left band columns 0 to 7, while
    // the top-left corner reaches column 9. Diagonal corners share a cursor id, top-left with
    // bottom-right and top-right with bottom-left, and SizingNone maps to 0.
    const Case cases[] = {
        {5, 3, SizingTopLeft, 32642},      {9, 3, SizingTopLeft, 32642},
        {10, 3, SizingTop, 32645},         {200, 7, SizingTop, 32645},
        {391, 3, SizingTopRight, 32643},   {200, 8, SizingNone, 0},
        {5, 295, SizingBottomLeft, 32643}, {395, 295, SizingBottomRight, 32642},
        {200, 291, SizingBottom, 32645},   {200, 290, SizingNone, 0},
        {7, 150, SizingLeft, 32644},       {8, 150, SizingNone, 0},
        {395, 150, SizingRight, 32644},    {390, 150, SizingNone, 0},
        {9, 150, SizingNone, 0}, // the left band is narrower than the corners
    };
    // The streamed coordinates name the failing case.
    for (const Case& c : cases) {
        EXPECT_EQ(sizingZone(c.x, c.y, 400, 300), c.zone) << c.x << ", " << c.y;
        EXPECT_EQ(sizingCursorId(c.zone), c.cursor) << c.x << ", " << c.y;
    }
}

// For a target of 200 the step is 200 / 25 = 8, so the 25th frame is 24 * 8 = 192, followed by the
// fixed 254. For 255 the step is 10 (10.2 rounded down), so the frames end at 240 before 254.
TEST(ShowAnimationPlan, AlphasRiseByATwentyFifthOfTheTarget) {
    // 25 frames from 0 by a twenty-fifth of the target (rounded down), then 254.
    EXPECT_EQ(showAnimationAlphas(1, 200),
              (std::vector<int>{0,   8,   16,  24,  32,  40,  48,  56,  64,  72,  80,  88,  96,
                                104, 112, 120, 128, 136, 144, 152, 160, 168, 176, 184, 192, 254}));
    EXPECT_EQ(showAnimationAlphas(1, 255),
              (std::vector<int>{0,   10,  20,  30,  40,  50,  60,  70,  80,  90,  100, 110, 120,
                                130, 140, 150, 160, 170, 180, 190, 200, 210, 220, 230, 240, 254}));

    // Only mode 1 yields a plan; modes 0 and 2 give an empty list.
    EXPECT_TRUE(showAnimationAlphas(0, 200).empty());
    EXPECT_TRUE(showAnimationAlphas(2, 200).empty());
}

using WindowHandlers = SkinnedWindowTest;

// One element covers the whole window, so every point is also an element point. The filter must
// claim border points, set the matching sizing cursor and turn a left press into a WM_SYSCOMMAND,
// so the element never sees the press. Inner points must pass through untouched.
TEST_F(WindowHandlers, SizingBorderTakesMovesAndPressesOverTheEdges) {
    SkinWindow& window = skinned(noCaption());
    const HWND hwnd = window.hwnd();
    ProbeElement all("all");
    all.create(hwnd, makeRectF(0, 0, 400, 300));
    std::vector<WPARAM> sysCommands;
    // The hook records only WM_SYSCOMMAND codes and answers -1 for every other message.
    window.setMessageHook([&](HWND, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
        if (message != WM_SYSCOMMAND)
            return -1;
        sysCommands.push_back(wParam);
        return 0; // keeps the system's sizing loop out of the test
    });

    struct Case {
        int x, y;
        SizingZone zone;
        LPCWSTR cursor;
    };
    // These cursors are the system ones, loaded by name. For inner points no cursor is expected,
    // so the arrow set before each case must still be current afterwards.
    const Case cases[] = {{5, 3, SizingTopLeft, IDC_SIZENWSE},
                          {395, 150, SizingRight, IDC_SIZEWE},
                          {390, 150, SizingNone, nullptr},
                          {7, 150, SizingLeft, IDC_SIZEWE},
                          {8, 150, SizingNone, nullptr}};
    for (const Case& c : cases) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
        // Clearing both logs per case keeps counts and commands from an earlier point out of this
        // one.
        seenLog().clear();
        sysCommands.clear();
        const bool border = c.zone != SizingNone;
        // The return value says whether the filter took the move: true only for the border cases.
        EXPECT_EQ(window.sizingBorderFilter(hwnd, WM_MOUSEMOVE, at(c.x, c.y)), border)
            << c.x << ", " << c.y;
        EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, border ? c.cursor : IDC_ARROW));

        ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at(c.x, c.y));
        if (border) {
            // A border press asks for SC_SIZE with the zone in its low bits, e.g. SC_SIZE |
            // SizingTopLeft for the point (5, 3).
            EXPECT_EQ(sysCommands, std::vector<WPARAM>{SC_SIZE | static_cast<WPARAM>(c.zone)});
            EXPECT_EQ(all.count(WM_LBUTTONDOWN), 0u) << "the element never sees the press";
        } else {
            EXPECT_TRUE(sysCommands.empty());
            // The inner press reaches the element once. The release sent after it leaves no held
            // press over for the next case.
            EXPECT_EQ(all.count(WM_LBUTTONDOWN), 1u);
            ::SendMessageW(hwnd, WM_LBUTTONUP, 0, at(c.x, c.y));
        }
    }

    // The element under the mouse is told to repaint when the border takes over; a right
    // press is taken too but starts nothing; a release is never taken.
    ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, at(200, 150));
    // The move to the middle makes element 1 the hover element, and that element is the one told
    // to repaint below.
    ASSERT_EQ(window.hoverElement(), 1);
    seenLog().clear();
    sysCommands.clear();
    // (200, 295) lies in the bottom band, so the right press is claimed. The hovered element gets
    // a single repaint with lParam 0, and no WM_SYSCOMMAND is sent.
    EXPECT_TRUE(window.sizingBorderFilter(hwnd, WM_RBUTTONDOWN, at(200, 295)));
    EXPECT_EQ(seenBy("all"), (Pairs{{ElementRepaintMessage, 0}}));
    EXPECT_TRUE(sysCommands.empty());
    // Releases are not claimed even inside the band, for either button.
    EXPECT_FALSE(window.sizingBorderFilter(hwnd, WM_LBUTTONUP, at(200, 295)));
    EXPECT_FALSE(window.sizingBorderFilter(hwnd, WM_RBUTTONUP, at(200, 295)));
}

// Three cases turn the border off: a window attached with fixedSize 1, a press held on an element,
// and resizeSwitch(0). A maximized window is also checked, but only once ShowWindow has really
// maximized it.
TEST_F(WindowHandlers, SizingBorderIsOffForFixedSizeCaptureAndMaximized) {
    AttachOptions fixed = noCaption();
    fixed.fixedSize = 1;
    SkinWindow& fixedWindow = skinned(fixed);
    EXPECT_FALSE(fixedWindow.sizingBorderFilter(fixedWindow.hwnd(), WM_MOUSEMOVE, at(5, 3)));

    SkinWindow& window = skinned(noCaption());
    const HWND hwnd = window.hwnd();
    ProbeElement button("button");
    button.create(hwnd, makeRectF(0, 0, 100, 100));
    ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at(50, 50));
    // The press on the element starts capture. While capture is active, (5, 3) is no longer
    // treated as a border point.
    ASSERT_TRUE(window.captureActive());
    EXPECT_FALSE(window.sizingBorderFilter(hwnd, WM_MOUSEMOVE, at(5, 3)));
    seenLog().clear();
    ::SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, at(5, 3));
    // Instead, the move in the corner goes to the held button.
    EXPECT_EQ(button.count(WM_MOUSEMOVE), 1u) << "the held element keeps getting the mouse";
    ::SendMessageW(hwnd, WM_LBUTTONUP, 0, at(50, 50));

    // resizeSwitch returns the new setting. Setting it back to 1 brings the border back at the
    // same point.
    EXPECT_EQ(window.resizeSwitch(0), 0);
    EXPECT_FALSE(window.sizingBorderFilter(hwnd, WM_MOUSEMOVE, at(5, 3)));
    EXPECT_EQ(window.resizeSwitch(1), 1);
    EXPECT_TRUE(window.sizingBorderFilter(hwnd, WM_MOUSEMOVE, at(5, 3)));

    ::ShowWindow(hwnd, SW_MAXIMIZE);
    // The check runs only if the window is really zoomed.
    if (::IsZoomed(hwnd)) {
        EXPECT_FALSE(window.sizingBorderFilter(hwnd, WM_MOUSEMOVE, at(5, 3)));
    }
    ::ShowWindow(hwnd, SW_HIDE);
}

// Element timer ids carry the window index in the low word and the element id in the high word. A
// real timer, stray ids and the fade-in's own timer are all tried.
TEST_F(WindowHandlers, ElementTimersReachTheElementNamedByTheId) {
    SkinWindow& window = skinned(noCaption());
    const HWND hwnd = window.hwnd();
    ProbeElement first("first"), second("second");
    first.create(hwnd, makeRectF(10, 10, 50, 50));
    second.create(hwnd, makeRectF(100, 10, 50, 50));
    // Index 1 is what every timer id below puts in its low word.
    ASSERT_EQ(window.windowIndex(), 1);

    // A real timer: window 1 in the low word, element 2 in the high word.
    seenLog().clear();
    ::SetTimer(hwnd, 0x00020001, 10, nullptr);
    // A real timer arrives only through the queue, so pumpUntil runs the message loop until the
    // second probe has seen WM_TIMER.
    EXPECT_TRUE(pumpUntil([&] { return second.count(WM_TIMER) > 0; }));
    ::KillTimer(hwnd, 0x00020001);
    EXPECT_EQ(first.count(WM_TIMER), 0u);
    for (const Seen& seen : seenLog()) {
        if (seen.who != "second")
            continue;
        EXPECT_EQ(seen.wParam, 0x00020001u) << "the element gets its timer id";
        EXPECT_TRUE(seen.direct);
    }

    // Ids naming no element, or another window, go nowhere (the previous procedure still
    // sees them).
    seenLog().clear();
    // Decoded by the same rule: 0x00030001 is element 3 of window 1, which does not exist;
    // 0x00010002 is window 2; 0x00000001 is element 0; 7 is window 7, element 0. None of them
    // reaches a probe.
    for (WPARAM id : {WPARAM{0x00030001}, WPARAM{0x00010002}, WPARAM{0x00000001}, WPARAM{7}})
        ::SendMessageW(hwnd, WM_TIMER, id, 0);
    EXPECT_EQ(first.count(WM_TIMER) + second.count(WM_TIMER), 0u);
    EXPECT_EQ(countSeen("previous", WM_TIMER), 4u);

    // The fade-in's id runs a fade step; element timers wait while the window animates.
    window.redrawWindow(std::nullopt, std::nullopt, true);
    ASSERT_TRUE(window.animating());
    ::KillTimer(hwnd, FadeInTimerId); // the steps are sent by hand below
    seenLog().clear();
    ::SendMessageW(hwnd, WM_TIMER, 0x00020001, 0);
    // While the window animates, the element timer id is dropped.
    EXPECT_EQ(second.count(WM_TIMER), 0u);
    ::SendMessageW(hwnd, WM_TIMER, FadeInTimerId, 0);
    // One fade step sets the alpha to 51. After six steps in all, the animation has ended and
    // fadeInAlpha reads 0 again. From then on the same element timer id is delivered.
    EXPECT_EQ(window.fadeInAlpha(), 51);
    EXPECT_EQ(first.count(WM_TIMER) + second.count(WM_TIMER), 0u);
    for (int tick = 2; tick <= 6; ++tick)
        ::SendMessageW(hwnd, WM_TIMER, FadeInTimerId, 0);
    EXPECT_FALSE(window.animating());
    EXPECT_EQ(window.fadeInAlpha(), 0);
    ::SendMessageW(hwnd, WM_TIMER, 0x00020001, 0);
    EXPECT_EQ(second.count(WM_TIMER), 1u);
}

// For Enter and Space on a focused, enabled element, WM_KEYDOWN produces three things for the
// element: a click message, a repaint with RepaintAny and then the key itself. The click callback
// also fires.
TEST_F(WindowHandlers, EnterAndSpaceClickAnEnabledFocusedElement) {
    SkinWindow& window = skinned(noCaption());
    const HWND hwnd = window.hwnd();
    ProbeElement button("button");
    button.create(hwnd, makeRectF(10, 10, 80, 30));
    CallbackLog callbacks;
    callbacks.attach(window);

    // No focused element: keys go nowhere.
    ::SendMessageW(hwnd, WM_KEYDOWN, VK_RETURN, 0);
    // No element has been focused yet, so the key is neither clicked nor forwarded to the button.
    EXPECT_TRUE(seenBy("button").empty());
    EXPECT_TRUE(callbacks.events.empty());

    window.setFocusElement(button.getElementId());
    for (WPARAM key : {WPARAM{VK_RETURN}, WPARAM{VK_SPACE}}) {
        seenLog().clear();
        callbacks.events.clear();
        ::SendMessageW(hwnd, WM_KEYDOWN, key, 0x1C0001);
        // The order is click, repaint, key, and the key's lParam is passed through unchanged.
        EXPECT_EQ(seenBy("button"), (Pairs{{ElementClickMessage, 0},
                                           {ElementRepaintMessage, RepaintAny},
                                           {WM_KEYDOWN, 0x1C0001}}))
            << key;
        // The button is element 1 of a window with no caption elements, so the callback reads
        // "click 1".
        EXPECT_EQ(callbacks.events, std::vector<std::string>{"click 1"});
    }

    // Disabled (it keeps the focus it had): only the key itself arrives.
    button.disabled(1);
    seenLog().clear();
    callbacks.events.clear();
    ::SendMessageW(hwnd, WM_KEYDOWN, VK_RETURN, 0);
    // A disabled but focused element still gets the raw key. It gets no click message, no repaint
    // and no callback.
    EXPECT_EQ(seenBy("button"), (Pairs{{WM_KEYDOWN, 0}}));
    EXPECT_TRUE(callbacks.events.empty());
    // The element is re-enabled so the Tab and 'A' key downs below reach it.
    button.disabled(0);

    // Tab on key down goes to the element and moves nothing; other keys just arrive.
    seenLog().clear();
    ::SendMessageW(hwnd, WM_KEYDOWN, VK_TAB, 0);
    ::SendMessageW(hwnd, WM_KEYDOWN, 'A', 0);
    // Both key downs are forwarded as they are. Focus stays on element 1, because Tab moves focus
    // only on key up.
    EXPECT_EQ(seenBy("button"), (Pairs{{WM_KEYDOWN, 0}, {WM_KEYDOWN, 0}}));
    EXPECT_EQ(window.focusedElement(), 1);
}

// onKeyDown, onKeyUp and onChar callbacks run before the element sees the key. Each gets the
// window, the focused element's id, the key code and lParam. An answer of -1 lets the key go on to
// the element.
TEST_F(WindowHandlers, KeyCallbacksSeeTheFocusedElementAndMayConsume) {
    SkinWindow& window = skinned(noCaption());
    const HWND hwnd = window.hwnd();
    ProbeElement first("first"), second("second");
    first.create(hwnd, makeRectF(10, 10, 80, 30));
    second.create(hwnd, makeRectF(10, 50, 80, 30));
    // second is element 2, the id every callback reports below.
    window.setFocusElement(second.getElementId());

    struct Call {
        std::string which;
        int elementId;
        WPARAM code;
        LPARAM lParam;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    LRESULT answer = -1;
    // record builds one callback per kind that logs its name and returns answer. answer is read by
    // reference, so changing it affects every later key.
    auto record = [&](const std::string& which) {
        return [&, which](HWND target, int elementId, WPARAM code, LPARAM lParam) -> LRESULT {
            EXPECT_EQ(target, hwnd);
            calls.push_back({which, elementId, code, lParam});
            return answer;
        };
    };
    window.onKeyDown(record("down"));
    window.onKeyUp(record("up"));
    window.onChar(record("char"));

    seenLog().clear();
    ::SendMessageW(hwnd, WM_KEYDOWN, VK_RETURN, 11);
    ::SendMessageW(hwnd, WM_KEYUP, 'Q', 12);
    ::SendMessageW(hwnd, WM_CHAR, 'q', 13);
    EXPECT_EQ(calls, (std::vector<Call>{
                         {"down", 2, VK_RETURN, 11}, {"up", 2, 'Q', 12}, {"char", 2, 'q', 13}}));
    // With the answer -1, Enter still clicks the element before its key down is forwarded. The up
    // and char keys follow with their own lParams.
    EXPECT_EQ(seenBy("second"), (Pairs{{ElementClickMessage, 0},
                                       {ElementRepaintMessage, RepaintAny},
                                       {WM_KEYDOWN, 11},
                                       {WM_KEYUP, 12},
                                       {WM_CHAR, 13}}));
    EXPECT_TRUE(seenBy("first").empty());

    // Any other answer consumes the key: the element sees nothing, and nothing is clicked.
    answer = 0;
    // From here the answer is 0, standing for any value other than -1.
    seenLog().clear();
    ::SendMessageW(hwnd, WM_KEYDOWN, VK_RETURN, 0);
    ::SendMessageW(hwnd, WM_KEYUP, 'Q', 0);
    ::SendMessageW(hwnd, WM_CHAR, 'q', 0);
    EXPECT_TRUE(seenBy("second").empty());
    // The callbacks still run for all three keys, adding 3 calls for 6 in all.
    EXPECT_EQ(calls.size(), 6u);
    // The window's previous procedure still sees every key.
    EXPECT_EQ(countSeen("previous", WM_KEYDOWN), 1u);
}

// Tab, sent as WM_KEYUP, moves focus to the next tab stop and wraps around. Hidden, disabled and
// no-focus elements are skipped, and so are the caption elements.
TEST_F(WindowHandlers, TabWrapsOverTabStopsOnly) {
    // The standard caption: close and minimize buttons, then the icon, are elements 1 to 3.
    SkinWindow& window = skinned();
    const HWND hwnd = window.hwnd();
    ASSERT_EQ(windowRecord(1)->elements.size(), 3u);
    // After the three caption elements the probes are elements 4 to 8: first is 4, hidden 5
    // (created invisible), disabled 6, plain 7 (created with false, so it takes no focus) and last
    // 8.
    ProbeElement first("first"), hidden("hidden"), disabled("disabled"), plain("plain"),
        last("last");
    first.create(hwnd, makeRectF(20, 40, 50, 20));
    hidden.create(hwnd, makeRectF(20, 70, 50, 20), 0);
    disabled.create(hwnd, makeRectF(20, 100, 50, 20));
    disabled.disabled(1);
    plain.create(hwnd, makeRectF(20, 130, 50, 20), 1, false);
    last.create(hwnd, makeRectF(20, 160, 50, 20));
    CallbackLog callbacks;
    callbacks.attach(window);

    std::vector<int> visited;
    // With nothing focused, the first press goes to 4. The next skips 5, 6 and 7 to reach 8, then
    // focus wraps past elements 1 to 3 back to 4.
    for (int press = 0; press < 4; ++press) {
        ::SendMessageW(hwnd, WM_KEYUP, VK_TAB, 0);
        visited.push_back(window.focusedElement());
    }
    EXPECT_EQ(visited, (std::vector<int>{4, 8, 4, 8}));
    // Tab also shows the keyboard focus frame and gives the window the system keyboard focus.
    EXPECT_TRUE(window.keyboardFocusShown());
    EXPECT_EQ(::GetFocus(), hwnd);

    // One move: the old element repaints without focus, then the new one with it.
    seenLog().clear();
    callbacks.events.clear();
    ::SendMessageW(hwnd, WM_KEYUP, VK_TAB, 0);
    // The blur callback for 8 comes before the focus callback for 4, matching the repaint order.
    EXPECT_EQ(seenBy("last"), (Pairs{{ElementRepaintMessage, RepaintLostFocus}}));
    EXPECT_EQ(seenBy("first"), (Pairs{{ElementRepaintMessage, RepaintAny}}));
    EXPECT_EQ(callbacks.events,
              (std::vector<std::string>{"blur " + std::to_string(last.getElementId()),
                                        "focus " + std::to_string(first.getElementId())}));

    // With Ctrl held Tab moves nothing.
    BYTE keys[256];
    ::GetKeyboardState(keys);
    // The old Ctrl state is saved and restored, so the faked key state does not leak into later
    // sends.
    const BYTE control = keys[VK_CONTROL];
    keys[VK_CONTROL] = 0x80;
    ::SetKeyboardState(keys);
    ::SendMessageW(hwnd, WM_KEYUP, VK_TAB, 0);
    keys[VK_CONTROL] = control;
    ::SetKeyboardState(keys);
    // Focus is still on 4: the Tab with Ctrl down moved nothing.
    EXPECT_EQ(window.focusedElement(), 4);

    // The only tab stop left keeps the focus through a whole pass.
    last.disabled(1);
    ::SendMessageW(hwnd, WM_KEYUP, VK_TAB, 0);
    // With 8 disabled, 4 is the only tab stop left, so a full pass lands on 4 again.
    EXPECT_EQ(window.focusedElement(), 4);
}

// When no tab stop is left, Tab keeps the focused id but hides the focus frame and sends the
// element nothing. With no elements at all, the focus stays 0.
TEST_F(WindowHandlers, TabWithoutTabStopsLeavesTheFocus) {
    // Only caption parts and an element that takes no focus.
    SkinWindow& window = skinned();
    const HWND hwnd = window.hwnd();
    ProbeElement only("only");
    only.create(hwnd, makeRectF(20, 40, 50, 20));
    window.setFocusElement(only.getElementId());
    // The caption takes ids 1 to 3, so the probe is 4.
    ASSERT_EQ(window.focusedElement(), 4);
    only.disabled(1);
    seenLog().clear();
    ::SendMessageW(hwnd, WM_KEYUP, VK_TAB, 0);
    EXPECT_EQ(window.focusedElement(), 4);
    EXPECT_FALSE(window.keyboardFocusShown());
    EXPECT_TRUE(seenBy("only").empty());

    // No elements at all.
    SkinWindow& empty = skinned(noCaption());
    ::SendMessageW(empty.hwnd(), WM_KEYUP, VK_TAB, 0);
    EXPECT_EQ(empty.focusedElement(), 0);
    EXPECT_FALSE(empty.keyboardFocusShown());
}

// An Alt key down (WM_SYSKEYDOWN) clicks the first registered element that matches the key,
// ignoring case, and is visible and enabled.
TEST_F(WindowHandlers, AccessKeysClickTheFirstVisibleEnabledMatch) {
    SkinWindow& window = skinned(noCaption());
    const HWND hwnd = window.hwnd();
    ProbeElement save("save"), hidden("hidden"), other("other");
    save.create(hwnd, makeRectF(10, 10, 80, 30));
    hidden.create(hwnd, makeRectF(10, 50, 80, 30), 0);
    other.create(hwnd, makeRectF(10, 90, 80, 30));
    CallbackLog callbacks;
    callbacks.attach(window);

    // Registered the way buttons do it, with the character after "&" in their caption.
    EXPECT_EQ(::SendMessageW(hwnd, RegisterMnemonicMessage, hidden.getElementId(), 's'), 1);
    // hidden was registered first with the same 's'. So the Alt+S below shows two things:
    // invisible matches are passed over, and the upper-case key matches a lower-case record.
    EXPECT_EQ(::SendMessageW(hwnd, RegisterMnemonicMessage, save.getElementId(), 's'), 1);
    EXPECT_EQ(::SendMessageW(hwnd, RegisterMnemonicMessage, other.getElementId(), 'O'), 1);

    seenLog().clear();
    ::SendMessageW(hwnd, WM_SYSKEYDOWN, 'S', 0x20000000); // Alt+S: virtual key 0x53
    // save gets a click and a repaint only. Unlike with Enter, no key message follows.
    EXPECT_EQ(seenBy("save"),
              (Pairs{{ElementClickMessage, 0}, {ElementRepaintMessage, RepaintAny}}));
    EXPECT_TRUE(seenBy("hidden").empty());
    // save is element 1, hence "click 1".
    EXPECT_EQ(callbacks.events, std::vector<std::string>{"click 1"});
    // The lower-case 'o' matches the 'O' registered for other.
    EXPECT_EQ(window.handleSysKeyDown(hwnd, 'o', 0), 7) << "the repaint's result";

    // A disabled match is passed over too; a key without a match clicks nothing.
    save.disabled(1);
    seenLog().clear();
    ::SendMessageW(hwnd, WM_SYSKEYDOWN, 'S', 0x20000000);
    ::SendMessageW(hwnd, WM_SYSKEYDOWN, 'X', 0x20000000);
    // With save disabled, 'S' finds no usable match, and 'X' was never registered.
    EXPECT_TRUE(seenBy("save").empty());
    EXPECT_TRUE(seenBy("other").empty());
}

// RegisterMnemonicMessage keeps one record per element id. A non-zero character adds or replaces
// the record and returns 1. A zero removes it, returning 1 if a record was there and 0 if none
// was.
TEST_F(WindowHandlers, StoreMnemonicResults) {
    SkinWindow& window = skinned(noCaption());
    const HWND hwnd = window.hwnd();
    auto store = [&](int id, int character) {
        return ::SendMessageW(hwnd, RegisterMnemonicMessage, id, character);
    };
    auto characters = [&] {
        std::vector<std::pair<int, int>> list;
        for (const Mnemonic& m : window.mnemonics())
            list.emplace_back(m.elementId, m.character);
        return list;
    };
    using List = std::vector<std::pair<int, int>>;

    EXPECT_EQ(store(7, 0), 0) << "nothing to remove";
    EXPECT_EQ(store(7, 'S'), 1);
    EXPECT_EQ(store(7, 'S'), 1);
    EXPECT_EQ(characters(), (List{{7, 'S'}})) << "one record per element";
    EXPECT_EQ(store(8, 'y'), 1);
    EXPECT_EQ(store(7, 'x'), 1);
    // When its character changes from 'S' to 'x', element 7 keeps its place ahead of 8.
    EXPECT_EQ(characters(), (List{{7, 'x'}, {8, 'y'}})) << "replaced in place";
    EXPECT_EQ(store(7, 0), 1);
    EXPECT_EQ(characters(), (List{{8, 'y'}}));
    EXPECT_EQ(store(7, 0), 0);
}

// WM_MOUSEWHEEL carries a screen point, so both points are built from the window rectangle. The
// handler finds the element from that point.
TEST_F(WindowHandlers, WheelGoesToTheElementUnderTheScreenPoint) {
    SkinWindow& window = skinned(noCaption());
    const HWND hwnd = window.hwnd();
    ProbeElement list("list");
    list.create(hwnd, makeRectF(10, 10, 100, 100));
    RECT rect;
    ::GetWindowRect(hwnd, &rect);

    seenLog().clear();
    // This point is (50, 60) relative to the window, inside the list at (10, 10, 100, 100). The
    // second point, at x 200, is outside it.
    const LPARAM over = MAKELPARAM(rect.left + 50, rect.top + 60);
    ::SendMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), over);
    ::SendMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA),
                   MAKELPARAM(rect.left + 200, rect.top + 60));
    EXPECT_EQ(list.count(WM_MOUSEWHEEL), 1u) << "only the first is over the element";
    // The previous procedure sees both wheel messages, whether or not an element took one.
    EXPECT_EQ(countSeen("previous", WM_MOUSEWHEEL), 2u);
    for (const Seen& seen : seenLog()) {
        if (seen.who != "list")
            continue;
        EXPECT_EQ(seen.lParam, over) << "passed on in screen coordinates";
        EXPECT_FALSE(seen.direct) << "it draws into the frame only";
    }
}

// Resizing a layered window to 500 by 350 has four checked effects. onSize runs once with the new
// size, before one repaint. The window buffer and layer are rebuilt at that size, the frame buffer
// is not, and the new area is painted.
TEST_F(WindowHandlers, SizeRecreatesTheWindowBuffersAndCallsOnSize) {
    AttachOptions layered = noCaption();
    // A green background at opacity 200 makes the painted corner pixel checkable.
    layered.backgroundColor = 0x00FF00;
    layered.opacity = 200;
    SkinWindow& window = skinned(layered);
    const HWND hwnd = window.hwnd();
    std::vector<std::pair<int, int>> sizes;
    int paints = 0;
    window.onSize([&](HWND target, int cx, int cy) {
        EXPECT_EQ(target, hwnd);
        EXPECT_EQ(paints, 0) << "onSize comes before the redraw";
        sizes.emplace_back(cx, cy);
    });
    window.setOnPaint([&](HWND, Gdiplus::GpGraphics*, HDC, int cx, int cy) {
        EXPECT_EQ(cx, 500);
        EXPECT_EQ(cy, 350);
        ++paints;
    });
    // The frame's width is kept so it can be compared after the resize.
    const int frameWidth = windowRecord(1)->frame.width();

    ::SetWindowPos(hwnd, nullptr, 0, 0, 500, 350, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{500, 350}}));
    EXPECT_EQ(paints, 1);
    const WindowRecord& record = *windowRecord(1);
    EXPECT_EQ(window.windowSize().cx, 500);
    EXPECT_EQ(window.windowSize().cy, 350);
    EXPECT_EQ(record.windowBuffer.width(), 500);
    EXPECT_EQ(record.windowBuffer.height(), 350);
    EXPECT_EQ(record.layer.width(), 500);
    EXPECT_EQ(record.layer.height(), 350);
    EXPECT_EQ(record.frame.width(), frameWidth) << "the frame buffer keeps its size";
    // The new area is painted: the background colour at the new bottom right, with the
    // window's alpha.
    const std::uint32_t pixel = record.layer.pixel(480, 330);
    // Green 0xFF scaled by 200 / 255 is 200, which is 0xC8.
    EXPECT_TRUE(colorNear(pixel, 0x00C800, 1)); // premultiplied by 200
    EXPECT_NEAR(static_cast<int>(pixel >> 24), 200, 2);

    // Minimized (0, 0): nothing.
    ::SendMessageW(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
    // A minimized size arrives as 0 by 0. onSize is not called, and the buffers stay 500 by 350.
    EXPECT_EQ(sizes.size(), 1u);
    EXPECT_EQ(windowRecord(1)->windowBuffer.width(), 500);
}

// Each setter returns the resulting value and repaints once, only when the value changes. opacity
// does nothing for a window attached without one.
TEST_F(WindowHandlers, OpacityAndLookPropertiesRedrawOnlyWhenTheyChange) {
    SkinWindow& ordinary = skinned(noCaption());
    // The ordinary window answers -1, records -1 and does not gain WS_EX_LAYERED.
    EXPECT_EQ(ordinary.opacity(128), -1);
    EXPECT_EQ(windowRecord(1)->opacity, -1);
    EXPECT_EQ(::GetWindowLongPtrW(ordinary.hwnd(), GWL_EXSTYLE) & WS_EX_LAYERED, 0);

    AttachOptions layeredOptions = noCaption();
    layeredOptions.opacity = 200;
    SkinWindow& layered = skinned(layeredOptions);
    int paints = 0;
    layered.setOnPaint([&](HWND, Gdiplus::GpGraphics*, HDC, int, int) { ++paints; });

    EXPECT_EQ(layered.opacity(128), 128);
    EXPECT_EQ(paints, 1);
    // After the change, the frame's alpha at the centre is about 128.
    EXPECT_NEAR(static_cast<int>(windowRecord(2)->frame.pixel(200, 150) >> 24), 128, 2);
    // -1 does not turn layering off. opacity stays 128, and nothing repaints.
    EXPECT_EQ(layered.opacity(-1), 128) << "a layered window stays layered";
    EXPECT_EQ(layered.opacity(), 128);
    EXPECT_EQ(paints, 1);

    EXPECT_EQ(layered.imageDrawMode(0), 0);
    EXPECT_EQ(paints, 1) << "the same mode redraws nothing";
    EXPECT_EQ(layered.imageDrawMode(1), 1);
    EXPECT_EQ(paints, 2);

    EXPECT_EQ(layered.frameStyle(0, false), 0);
    // Called with no argument, the getters report the current value without repainting.
    EXPECT_EQ(layered.frameStyle(), 0);
    EXPECT_EQ(paints, 2);
    EXPECT_EQ(layered.frameStyle(5), 5);
    EXPECT_EQ(paints, 3);

    // fadeElements(0) is stored in the window record; paints stays at 3.
    EXPECT_EQ(layered.fadeElements(0), 0);
    EXPECT_EQ(windowRecord(2)->fadeElements, 0);
    EXPECT_EQ(layered.fadeElements(), 0);
    EXPECT_EQ(paints, 3);
}

// resizeSwitch and fixedSize are kept opposite, and the setting shows in WS_THICKFRAME. dragSwitch
// decides whether a press that moves no focus starts a window move.
TEST_F(WindowHandlers, TheSwitchesTurnSizingAndDraggingOffAndOn) {
    SkinWindow& window = skinned(noCaption());
    const HWND hwnd = window.hwnd();
    EXPECT_EQ(window.resizeSwitch(), 1);
    EXPECT_EQ(window.resizeSwitch(0), 0);
    EXPECT_EQ(window.fixedSize(), 1);
    EXPECT_EQ(::GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_THICKFRAME, 0);
    EXPECT_EQ(window.resizeSwitch(1), 1);
    EXPECT_EQ(window.fixedSize(), 0);
    EXPECT_NE(::GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_THICKFRAME, 0);

    // A left press that moves no focus starts a move of the window (WM_NCLBUTTONDOWN on the
    // caption, answered here to keep the system's move loop out) while dragging is allowed.
    ProbeElement label("label"), disabled("disabled"), button("button");
    // The label is created with false and ElementLabel, so a press on it moves no focus.
    label.create(hwnd, makeRectF(20, 20, 60, 20), 1, false, ElementLabel);
    disabled.create(hwnd, makeRectF(20, 60, 60, 20));
    disabled.disabled(1);
    button.create(hwnd, makeRectF(20, 100, 60, 20));
    int moves = 0;
    // The hook counts WM_NCLBUTTONDOWN, the message a move is started with.
    window.setMessageHook([&](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
        if (message != WM_NCLBUTTONDOWN)
            return -1;
        ++moves;
        return 0;
    });
    struct Place {
        const char* name;
        POINT at;
        bool moves;
    } places[] = {{"the background", {200, 150}, true},
                  {"a label", {30, 30}, true},
                  {"a disabled element", {30, 70}, true},
                  {"a focusable element", {30, 110}, false}};
    EXPECT_EQ(window.dragSwitch(), 1);
    // Each place is pressed with dragging off, then with it on. Only the first three places start
    // a move, and only while dragging is on.
    for (int allowed : {0, 1}) {
        EXPECT_EQ(window.dragSwitch(allowed), allowed);
        for (const Place& place : places) {
            SCOPED_TRACE(std::string(place.name) + (allowed ? ", dragging on" : ", dragging off"));
            // The count is reset for each place, and a release follows every press.
            moves = 0;
            ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at(place.at.x, place.at.y));
            ::SendMessageW(hwnd, WM_LBUTTONUP, 0, at(place.at.x, place.at.y));
            EXPECT_EQ(moves, place.moves && allowed ? 1 : 0);
        }
    }
}

// Caption buttons are looked up by kind. captionButtonKindOf gives the kind for an element id, or
// 0 for other elements. configureCaptionButton changes one setting on the button of a given kind.
TEST_F(WindowHandlers, CaptionButtonsAreConfiguredByKind) {
    AttachOptions options = noCaption();
    // These flags give two buttons, close first and minimize second.
    options.captionFlags = CaptionTitle | CaptionClose | CaptionMinimize;
    SkinWindow& window = skinned(options);
    ASSERT_EQ(window.captionButtons().size(), 2u);
    SkinCaptionButton& close = *window.captionButtons()[0];
    SkinCaptionButton& minimize = *window.captionButtons()[1];
    ProbeElement probe("probe");
    probe.create(window.hwnd(), makeRectF(20, 40, 50, 20));

    EXPECT_EQ(window.captionButtonKindOf(close.getElementId()), CaptionButtonClose);
    EXPECT_EQ(window.captionButtonKindOf(minimize.getElementId()), CaptionButtonMinimize);
    EXPECT_EQ(window.captionButtonKindOf(probe.getElementId()), 0);

    // The call returns 0, and any non-zero value disables: 5 has the same effect as 1.
    EXPECT_EQ(window.configureCaptionButton(CaptionButtonClose, CaptionButtonSetting::Disabled, 5),
              0);
    EXPECT_EQ(close.disabled(), 1);
    EXPECT_EQ(minimize.disabled(), 0);
    window.configureCaptionButton(CaptionButtonClose, CaptionButtonSetting::Disabled, 0);
    EXPECT_EQ(close.disabled(), 0);

    window.configureCaptionButton(CaptionButtonMinimize, CaptionButtonSetting::TooltipText,
                                  std::string("最小化"));
    EXPECT_EQ(minimize.tooltipText(), "最小化");
    // The text is kept as the tooltip, while toolText stays empty.
    EXPECT_EQ(minimize.toolText(), "") << "stored, not shown";

    window.configureCaptionButton(CaptionButtonMinimize, CaptionButtonSetting::Bounds,
                                  makeRectF(300.9f, 6.5f, 30.99f, 19.2f));
    // Fractions are dropped: 300.9 becomes 300, 6.5 becomes 6, 30.99 becomes 30 and 19.2 becomes
    // 19.
    EXPECT_EQ(minimize.getBounds(), makeRectF(300, 6, 30, 19));

    // A kind the window lacks, or a value of the wrong type, changes nothing.
    window.configureCaptionButton(CaptionButtonMaximize, CaptionButtonSetting::Disabled, 1);
    window.configureCaptionButton(CaptionButtonClose, CaptionButtonSetting::Disabled,
                                  std::string("1"));
    // Neither the missing maximize kind nor the string value changed any button.
    EXPECT_EQ(close.disabled(), 0);
    EXPECT_EQ(minimize.disabled(), 0);
}

// setFocusElement moves focus and hover together. It repaints the old element with
// RepaintLostFocus and the new one with RepaintAny. Ids that are disabled, take no focus or do not
// exist are refused.
TEST_F(WindowHandlers, SetFocusElementRules) {
    SkinWindow& window = skinned(noCaption());
    const HWND hwnd = window.hwnd();
    ProbeElement a("a"), b("b"), disabled("disabled"), plain("plain");
    a.create(hwnd, makeRectF(10, 10, 50, 20));
    b.create(hwnd, makeRectF(10, 40, 50, 20));
    disabled.create(hwnd, makeRectF(10, 70, 50, 20));
    disabled.disabled(1);
    plain.create(hwnd, makeRectF(10, 100, 50, 20), 1, false);
    CallbackLog callbacks;
    callbacks.attach(window);

    seenLog().clear();
    window.setFocusElement(a.getElementId());
    EXPECT_EQ(window.focusedElement(), 1);
    EXPECT_EQ(window.hoverElement(), 1);
    EXPECT_EQ(seenBy("a"), (Pairs{{ElementRepaintMessage, RepaintAny}}));

    seenLog().clear();
    window.setFocusElement(b.getElementId());
    EXPECT_EQ(window.focusedElement(), 2);
    EXPECT_EQ(window.hoverElement(), 2);
    EXPECT_EQ(seenBy("a"), (Pairs{{ElementRepaintMessage, RepaintLostFocus}}));
    EXPECT_EQ(seenBy("b"), (Pairs{{ElementRepaintMessage, RepaintAny}}));

    seenLog().clear();
    window.setFocusElement(b.getElementId()); // again: no lost-focus look for itself
    EXPECT_EQ(seenBy("b"), (Pairs{{ElementRepaintMessage, RepaintAny}}));

    for (int id : {disabled.getElementId(), plain.getElementId(), 99, 0})
        window.setFocusElement(id);
    // The disabled element, the plain one, the unknown id 99 and 0 are all refused, leaving 2
    // focused.
    EXPECT_EQ(window.focusedElement(), 2);
    // Focus set this way fires no focus or blur callbacks anywhere in this test, and it shows no
    // focus frame.
    EXPECT_TRUE(callbacks.events.empty()) << "no focus callbacks";
    EXPECT_FALSE(window.keyboardFocusShown());
}

// While it lives, records what the program presents with UpdateLayeredWindow: for each
// call, the alpha of the source's pixel at a point (the window's picture as it reaches the
// screen), then makes the call.
class LayeredUpdates {
  public:
    // The constructor makes this object the one recordingUpdate writes to, and the destructor
    // clears it. A second live instance would take the pointer over.
    explicit LayeredUpdates(POINT probe) : probe_(probe) { active() = this; }
    ~LayeredUpdates() { active() = nullptr; }
    LayeredUpdates(const LayeredUpdates&) = delete;
    LayeredUpdates& operator=(const LayeredUpdates&) = delete;

    // Reports whether the import patch took hold. The test asserts this before relying on alphas.
    bool installed() const { return patch_.installed(); }
    // The probe pixel's alpha in each update, in order (-1: the source held no DIB section).
    std::vector<int> alphas;

  private:
    // A function-local static, so the hook, which is a plain function, can reach the current
    // instance.
    static LayeredUpdates*& active() {
        static LayeredUpdates* updates = nullptr;
        return updates;
    }

    // Reads the alpha byte of point p from the DIB section selected into source, taking 4 bytes
    // per pixel. Returns -1 when no bitmap is selected or it has no bits.
    static int alphaAt(HDC source, POINT p) {
        DIBSECTION dib{};
        const HGDIOBJ bitmap = ::GetCurrentObject(source, OBJ_BITMAP);
        if (!bitmap || ::GetObjectW(bitmap, sizeof dib, &dib) != sizeof dib || !dib.dsBm.bmBits)
            return -1;
        const int height = dib.dsBmih.biHeight;
        // A negative height means row 0 is at the top. Otherwise rows are bottom-up, so y 150 in a
        // 300-high bitmap is row 149.
        const int row = height < 0 ? p.y : height - 1 - p.y; // top-down or bottom-up
        const auto* line = static_cast<const std::uint8_t*>(dib.dsBm.bmBits) +
                           static_cast<std::ptrdiff_t>(row) * dib.dsBm.bmWidthBytes;
        return line[p.x * 4 + 3];
    }

    static BOOL WINAPI recordingUpdate(HWND hwnd, HDC screen, POINT* place, SIZE* size, HDC source,
                                       POINT* from, COLORREF key, BLENDFUNCTION* blend,
                                       DWORD flags) {
        LayeredUpdates* self = active();
        ::GdiFlush();
        // GdiFlush first makes pending GDI drawing land in the bits before they are read. A null
        // source records -1.
        self->alphas.push_back(source ? alphaAt(source, self->probe_) : -1);
        // The original function is then called with the same arguments, so the window is still
        // presented.
        return self->patch_.original<decltype(&::UpdateLayeredWindow)>()(
            hwnd, screen, place, size, source, from, key, blend, flags);
    }

    POINT probe_;
    // Declared after probe_, so it is built after it. The constructor body sets active() once both
    // exist.
    testing_support::ImportPatch patch_{"user32.dll", "UpdateLayeredWindow",
                                        reinterpret_cast<const void*>(&recordingUpdate)};
};

// showAnimated(1) runs on a hidden, non-layered window. The window is layered while the frames are
// presented and shown during the animation. Afterwards it is visible and no longer layered, and it
// has no layer DC.
TEST_F(WindowHandlers, ShowAnimatedFadesAnOrdinaryWindowInAsALayeredOne) {
    SkinWindow& window = skinned(noCaption());
    const HWND hwnd = window.hwnd();
    ASSERT_FALSE(::IsWindowVisible(hwnd));
    bool sawShow = false;
    // The state is checked when WM_SHOWWINDOW arrives with wParam true. The hook answers -1 to
    // every message.
    window.setMessageHook([&](HWND, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
        if (message == WM_SHOWWINDOW && wParam) {
            sawShow = true;
            EXPECT_TRUE(window.animating());
            EXPECT_NE(::GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED, 0)
                << "layered while the frames are presented";
        }
        return -1;
    });

    // The centre point (200, 150) is read in each update.
    LayeredUpdates updates(POINT{200, 150});
    ASSERT_TRUE(updates.installed());
    window.showAnimated(1);
    EXPECT_TRUE(sawShow);
    // The hidden window's first picture at alpha 1, then 25 frames rising by a twenty-fifth
    // of 255 from 0, and the last at 254.
    const std::vector<int> expected = {1,   0,   10,  20,  30,  40,  50,  60,  70,
                                       80,  90,  100, 110, 120, 130, 140, 150, 160,
                                       170, 180, 190, 200, 210, 220, 230, 240, 254};
    // That makes 27 updates: the first picture plus the 26 values of showAnimationAlphas(1, 255).
    // Each alpha may be off by 1.
    ASSERT_EQ(updates.alphas.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(updates.alphas[i], expected[i], 1) << "update " << i;
    EXPECT_TRUE(::IsWindowVisible(hwnd));
    EXPECT_FALSE(window.animating());
    EXPECT_EQ(::GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    EXPECT_EQ(windowRecord(1)->layer.dc(), nullptr);
    ::ShowWindow(hwnd, SW_HIDE);
}

// With opacity 200, showAnimated in mode 1 or 0 leaves the window visible and layered. It keeps
// its layer DC, and the picture's alpha stays about 200.
TEST_F(WindowHandlers, ShowAnimatedKeepsALayeredWindowLayered) {
    AttachOptions options = noCaption();
    options.opacity = 200;
    for (int mode : {1, 0}) {
        SkinWindow& window = skinned(options);
        const HWND hwnd = window.hwnd();
        window.showAnimated(mode);
        EXPECT_TRUE(::IsWindowVisible(hwnd)) << mode;
        EXPECT_FALSE(window.animating());
        EXPECT_NE(::GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
        const WindowRecord* record = windowRecord(window.windowIndex());
        ASSERT_NE(record, nullptr);
        EXPECT_NE(record->layer.dc(), nullptr);
        // The layer still holds the window's picture at its alpha.
        EXPECT_NEAR(static_cast<int>(record->layer.pixel(200, 150) >> 24), 200, 3);
        ::ShowWindow(hwnd, SW_HIDE);
    }
}

// detach empties the window table and the mnemonics, and each element gets one WM_DESTROY. A
// second detach does nothing.
TEST_F(WindowHandlers, DetachUndoesTheAttach) {
    SkinWindow& window = skinned(noCaption());
    const HWND hwnd = window.hwnd();
    ProbeElement probe("probe");
    probe.create(hwnd, makeRectF(10, 10, 50, 20));
    window.storeMnemonic(probe.getElementId(), 'p');
    window.detach();
    EXPECT_FALSE(window.isAttached());
    EXPECT_TRUE(windowTable().empty());
    EXPECT_TRUE(window.mnemonics().empty());
    EXPECT_EQ(probe.count(WM_DESTROY), 1u);
    EXPECT_FALSE(probe.isCreated());
    window.detach(); // nothing the second time
}

// --- activation and focus through real windows ------------------------------------------

// A window deactivated by another (as every window is when a message box opens) shows its
// focused element without focus and calls onElementBlur, and gets both back when it is
// activated again; the element keeps the focus. Losing the keyboard focus to a child
// while active takes the element's focus away, unless the element is disabled.
TEST_F(WindowHandlers, ActivationAndFocusLossRepaintTheFocusedElement) {
    // other is a second window that takes the activation away from this one.
    SkinWindow& window = skinned(noCaptionFixedSize());
    SkinWindow& other = skinned(noCaptionFixedSize(), 200, 150);
    const HWND hwnd = window.hwnd();
    ProbeElement probe("probe");
    probe.create(hwnd, makeRectF(20, 20, 80, 30));
    CallbackLog callbacks;
    callbacks.attach(window);
    const std::string id = std::to_string(probe.getElementId());
    ::ShowWindow(hwnd, SW_SHOWNORMAL);
    ::ShowWindow(other.hwnd(), SW_SHOWNORMAL);
    ::SetActiveWindow(hwnd);
    pumpMessages();
    ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at(30, 30));
    ::SendMessageW(hwnd, WM_LBUTTONUP, 0, at(30, 30));
    // The press and release on the probe focused it as element 1.
    ASSERT_EQ(window.focusedElement(), 1);

    struct Step {
        const char* what;
        std::function<void()> act;
        Pairs repaints;
        std::vector<std::string> events;
        int focused;
    };
    // An edit child inside the window, used to take the keyboard focus from it.
    const HWND child = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 300, 250, 60,
                                         20, hwnd, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    // Each step gives an action, the repaints the probe must get, the callbacks, and the focused
    // id afterwards.
    const Step steps[] = {
        {"another window activated", [&] { ::SetActiveWindow(other.hwnd()); },
         {{ElementRepaintMessage, RepaintLostFocus}}, {"blur " + id}, 1},
        {"activated again", [&] { ::SetActiveWindow(hwnd); },
         {{ElementRepaintMessage, RepaintAny}}, {"focus " + id}, 1},
        {"disabled, the focus goes to a child", [&] {
             // Disabling may itself repaint the probe, so the log is cleared after it, before the
             // focus moves.
             probe.disabled(1);
             seenLog().clear();
             ::SetFocus(child);
         },
         {}, {}, 1},
        {"disabled, deactivated", [&] { ::SetActiveWindow(other.hwnd()); },
         {{ElementRepaintMessage, RepaintLostFocus}}, {"blur " + id}, 1},
        {"disabled, activated", [&] { ::SetActiveWindow(hwnd); },
         {{ElementRepaintMessage, RepaintAny}}, {"focus " + id}, 1},
        {"enabled, the focus goes to a child", [&] {
             probe.disabled(0);
             ::SetFocus(hwnd);
             // Focus is first given back to the window, so the move to the child is a fresh loss.
             seenLog().clear();
             ::SetFocus(child);
         },
         {{ElementRepaintMessage, RepaintLostFocus}}, {}, 0},
        {"without a focused element, activation repaints nothing",
         [&] {
             ::SetActiveWindow(other.hwnd());
             ::SetActiveWindow(hwnd);
         },
         {}, {}, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        seenLog().clear();
        callbacks.events.clear();
        step.act();
        // Activation and focus messages are pumped before checking.
        pumpMessages();
        Pairs repaints;
        // Only repaints are compared; other messages the probe gets are ignored.
        for (const auto& seen : seenBy("probe"))
            if (seen.first == ElementRepaintMessage)
                repaints.push_back(seen);
        EXPECT_EQ(repaints, step.repaints);
        EXPECT_EQ(callbacks.events, step.events);
        EXPECT_EQ(window.focusedElement(), step.focused);
    }
}

// The same through a push button's pixels: deactivated it keeps its focused look, which the
// lost focus to a child of its own window takes away.
TEST_F(WindowHandlers, AFocusedButtonKeepsItsLookWhenItsWindowIsDeactivated) {
    // Element fading is switched off so each pixel read sees the finished look.
    AttachOptions options = noCaptionFixedSize();
    options.fadeElements = 0;
    options.frameStyle = 0;
    SkinWindow& window = skinned(options);
    SkinWindow& other = skinned(noCaptionFixedSize(), 200, 150);
    const HWND hwnd = window.hwnd();
    SkinButton button;
    button.create(hwnd, "", 40, 40, 80, 24);
    ::ShowWindow(hwnd, SW_SHOWNORMAL);
    ::ShowWindow(other.hwnd(), SW_SHOWNORMAL);
    ::SetActiveWindow(hwnd);
    window.setFocusElement(button.getElementId());
    // The focused look's bottom is blue (0xFF8800 as a COLORREF), the normal look's grey.
    auto blueAtTheBottom = [&] {
        // (60, 60) is near the bottom of the button, which spans y 40 to 64. Blue must exceed red
        // by more than 30.
        const std::uint32_t pixel = windowRecord(window.windowIndex())->frame.pixel(60, 40 + 20);
        return blueOf(pixel) - redOf(pixel) > 30;
    };
    EXPECT_TRUE(blueAtTheBottom()) << "focused";
    ::SetActiveWindow(other.hwnd());
    // Pumping lets the deactivation messages be handled before the pixel is read.
    pumpMessages();
    EXPECT_TRUE(blueAtTheBottom()) << "deactivated, still focused";
    ::SetActiveWindow(hwnd);
    const HWND child = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 300, 250, 60,
                                         20, hwnd, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::SetFocus(child);
    pumpMessages();
    // The focus moving to the child removes the focused look.
    EXPECT_FALSE(blueAtTheBottom()) << "the focus went to a child";
}

// The keyboard focus frame: a dashed outline on the element's bounds that Tab shows.
// A press on another focusable element moves the focus there with the mouse and hides the
// frame; a press that moves no focus (the background, a label, a disabled element) leaves
// it where the keyboard still acts, so the frame stays and Enter still clicks that element.
TEST_F(WindowHandlers, TheFocusFrameShowsAfterTabUntilAPressMovesTheFocus) {
    // With dragging disabled, presses on the background start no window move.
    AttachOptions options = noCaptionFixedSize();
    options.fadeElements = 0;
    options.frameStyle = 0;
    options.dragDisabled = 1;
    SkinWindow& window = skinned(options);
    const HWND hwnd = window.hwnd();
    SkinButton first, second, disabled;
    first.create(hwnd, "", 40, 40, 80, 24);
    second.create(hwnd, "", 200, 40, 80, 24);
    disabled.create(hwnd, "", 40, 120, 80, 24);
    disabled.disabled(1);
    ProbeElement label("label");
    label.create(hwnd, makeRectF(200, 120, 80, 24), 1, false, ElementLabel);
    int clicks = 0;
    // Counts only the clicks on first.
    window.onElementClick([&](HWND, int elementId, SkinControl*, int) {
        clicks += elementId == first.getElementId();
    });
    // The frame is dashed: along the button's top edge some pixels are darker than the face
    // beside them on the row below, and some are not.
    const BackBuffer& frame = windowRecord(window.windowIndex())->frame;
    // For an 80-wide button, the top-row pixels from x + 4 to x + 75 are compared in green with
    // the pixel at x + 3. One more than 25 darker counts as a dash. A dashed frame needs more than
    // 5 darker pixels and more than 5 alike.
    auto frameShown = [&](const SkinButton& button) {
        const RectF b = button.getBounds();
        const int y = static_cast<int>(b.y);
        int darker = 0, alike = 0;
        for (int x = static_cast<int>(b.x) + 4; x < static_cast<int>(b.x + b.width) - 4; ++x) {
            const int edge = greenOf(frame.pixel(x, y));
            const int reference = greenOf(frame.pixel(static_cast<int>(b.x) + 3, y));
            (reference - edge > 25 ? darker : alike) += 1;
        }
        return darker > 5 && alike > 5;
    };
    // Before Tab, no frame is drawn.
    EXPECT_FALSE(frameShown(first));

    ::SendMessageW(hwnd, WM_KEYUP, VK_TAB, 0);
    ASSERT_TRUE(first.isFocused());
    EXPECT_TRUE(window.keyboardFocusShown());
    EXPECT_TRUE(frameShown(first));

    struct Press {
        const char* where;
        POINT at;
        bool frameStays;
    };
    const Press presses[] = {{"the background", {330, 250}, true},
                             {"a label", {230, 130}, true},
                             {"a disabled button", {60, 130}, true}};
    // None of these presses moves focus, so first keeps both the focus and the frame.
    for (const Press& press : presses) {
        SCOPED_TRACE(press.where);
        ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at(press.at.x, press.at.y));
        ::SendMessageW(hwnd, WM_LBUTTONUP, 0, at(press.at.x, press.at.y));
        // redraw brings the frame buffer up to date before it is read.
        first.redraw();
        EXPECT_TRUE(first.isFocused());
        EXPECT_EQ(window.keyboardFocusShown(), press.frameStays);
        EXPECT_EQ(frameShown(first), press.frameStays);
    }
    ::SendMessageW(hwnd, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    EXPECT_EQ(clicks, 1) << "Enter acts on the element with the frame";

    // A press on another button takes the focus and the frame with it.
    ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at(230, 50));
    ::SendMessageW(hwnd, WM_LBUTTONUP, 0, at(230, 50));
    EXPECT_TRUE(second.isFocused());
    EXPECT_FALSE(window.keyboardFocusShown());
    // Both buttons are redrawn so neither can show a frame from an older picture.
    second.redraw();
    first.redraw();
    EXPECT_FALSE(frameShown(first));
    EXPECT_FALSE(frameShown(second));

    // Tab shows it again, on the next tab stop.
    ::SendMessageW(hwnd, WM_KEYUP, VK_TAB, 0);
    // second was focused, so the next stop wraps around to first.
    EXPECT_TRUE(first.isFocused());
    EXPECT_TRUE(frameShown(first));
    // A press on the focused button itself is a mouse click on it: the frame goes.
    ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at(60, 50));
    ::SendMessageW(hwnd, WM_LBUTTONUP, 0, at(60, 50));
    // The press moved no focus, yet the frame is gone, since this is a mouse click on first.
    first.redraw();
    EXPECT_FALSE(window.keyboardFocusShown());
    EXPECT_FALSE(frameShown(first));
}

} // namespace
