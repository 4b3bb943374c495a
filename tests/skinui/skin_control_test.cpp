// The element base: creation and ids, geometry, visibility, z-order, event bindings,
// tooltips and removal.

#include "skinned_window_fixture.h"

#include "skinui/controls/element_painting.h"
#include "skinui/controls/skin_button.h"
#include "skinui/skin_window/hit_testing.h"
#include "skinui/skin_window/messages.h"

#include "support/real_input.h"

#include <commctrl.h>

#include <string>
#include <vector>

namespace {

using namespace skinui;
using namespace skinui::testing;

using SkinControlTest = SkinnedWindowTest;

std::vector<UINT> messagesOf(const std::string& who) {
    std::vector<UINT> messages;
    for (const Seen& seen : seenLog())
        if (seen.who == who)
            messages.push_back(seen.message);
    return messages;
}

TEST_F(SkinControlTest, IdsAreTheSmallestFree) {
    const HWND hwnd = skinned(noCaption()).hwnd();
    ProbeElement a, b, c;
    a.create(hwnd, makeRectF(0, 0, 10, 10));
    b.create(hwnd, makeRectF(0, 0, 10, 10));
    EXPECT_EQ(a.getElementId(), 1);
    EXPECT_EQ(b.getElementId(), 2);
    EXPECT_EQ(a.getWindowIndex(), 1);
    EXPECT_TRUE(a.destroy());
    EXPECT_FALSE(a.isCreated());
    c.create(hwnd, makeRectF(0, 0, 10, 10));
    EXPECT_EQ(c.getElementId(), 1);
    EXPECT_EQ(firstFreeElementId(hwnd), 2 + 1);

    // Created once: a second create changes nothing.
    c.create(hwnd, makeRectF(5, 5, 1, 1));
    EXPECT_EQ(c.getElementId(), 1);
    EXPECT_EQ(c.getBounds(), makeRectF(0, 0, 10, 10));
    EXPECT_EQ(windowTable()[0].elements.size(), 2u);

    // Destroyed and created again, it gets the smallest free id anew.
    EXPECT_TRUE(a.destroy()); // not created: true
    a.create(hwnd, makeRectF(0, 0, 10, 10));
    EXPECT_EQ(a.getElementId(), 3);
}

TEST_F(SkinControlTest, CreateUnderAnUnskinnedWindowLeavesItNotCreated) {
    const HWND unskinned = plain();
    seenLog().clear();
    ProbeElement probe;
    probe.create(unskinned, makeRectF(0, 0, 10, 10));
    EXPECT_FALSE(probe.isCreated());
    EXPECT_EQ(probe.getWindowIndex(), 0);
    EXPECT_EQ(probe.getElementId(), 0);
    EXPECT_EQ(probe.visible(1), 0);
    EXPECT_EQ(probe.focusable(), 0);
    probe.move(1, 2, 3, 4); // nothing to move
    EXPECT_EQ(probe.left(), 0);
    EXPECT_TRUE(probe.destroy());
    EXPECT_TRUE(messagesOf("probe").empty());
}

TEST_F(SkinControlTest, MoveWritesOnlyTheGivenValues) {
    const HWND hwnd = skinned(noCaption()).hwnd();
    ProbeElement probe, neighbour("neighbour");
    probe.create(hwnd, makeRectF(10, 20, 30, 40));
    neighbour.create(hwnd, makeRectF(0, 0, 15, 25)); // under the old place

    seenLog().clear();
    probe.move(std::nullopt, std::nullopt, -5, std::nullopt, false);
    EXPECT_EQ(probe.getBounds(), makeRectF(10, 20, 0, 40));
    EXPECT_EQ(windowTable()[0].elements[0].bounds, makeRectF(10, 20, 0, 40));
    EXPECT_TRUE(seenLog().empty()); // without redraw nothing is repainted

    probe.move(std::nullopt, std::nullopt, 30);
    // The old area is repainted without the element (the neighbour overlaps it), then the
    // element paints itself at its place.
    EXPECT_EQ(messagesOf("neighbour"), (std::vector<UINT>{ElementRepaintMessage}));
    EXPECT_EQ(messagesOf("probe"), (std::vector<UINT>{ElementRepaintMessage}));
    EXPECT_TRUE(seenLog().back().direct);
    EXPECT_TRUE(windowTable()[0].elements[0].visible);

    EXPECT_EQ(probe.left(50), 50);
    EXPECT_EQ(probe.top(60), 60);
    EXPECT_EQ(probe.height(-1), 0);
    EXPECT_EQ(probe.getBounds(), makeRectF(50, 60, 30, 0));
}

TEST_F(SkinControlTest, VisibleTellsTheElementAndRepaints) {
    const HWND hwnd = skinned(noCaption()).hwnd();
    ProbeElement shown("shown"), hidden("hidden");
    shown.create(hwnd, makeRectF(0, 0, 10, 10));
    hidden.create(hwnd, makeRectF(20, 0, 10, 10), 0);
    seenLog().clear();

    EXPECT_EQ(hidden.visible(0), 0);
    EXPECT_TRUE(seenLog().empty());

    EXPECT_EQ(shown.visible(1), 1);
    EXPECT_EQ(messagesOf("shown"), (std::vector<UINT>{ElementShownMessage, ElementRepaintMessage}));

    seenLog().clear();
    EXPECT_EQ(shown.visible(0), 0);
    // Hidden is forced through; the area repaint then skips the hidden element.
    EXPECT_EQ(messagesOf("shown"), (std::vector<UINT>{ElementHiddenMessage}));
    EXPECT_EQ(shown.visible(), 0);
    EXPECT_EQ(hitTestElements(1, at(5, 5)).elementIndex, 0);
}

TEST_F(SkinControlTest, ZOrderTopOrJustAboveTheCaptionButtons) {
    AttachOptions options = noCaption();
    options.captionFlags = 4 | 16;
    const HWND hwnd = skinned(options).hwnd();
    ProbeElement a("a"), b("b"), c("c");
    a.create(hwnd, makeRectF(0, 0, 10, 10));
    b.create(hwnd, makeRectF(0, 0, 10, 10));
    c.create(hwnd, makeRectF(0, 0, 10, 10));
    auto order = [] {
        std::vector<int> ids;
        for (const ElementRecord& element : windowTable()[0].elements)
            ids.push_back(element.id);
        return ids;
    };
    ASSERT_EQ(order(), (std::vector<int>{1, 2, 3, 4, 5}));

    seenLog().clear();
    a.setZOrder();
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 4, 5, 3}));
    EXPECT_EQ(messagesOf("a"), (std::vector<UINT>{ElementRepaintMessage}));
    c.setZOrder(0);
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 5, 4, 3}));
    EXPECT_EQ(hitTestElements(1, at(5, 5)).elementId, a.getElementId());
}

TEST_F(SkinControlTest, BindingTheSameMessageTwiceKeepsOnePair) {
    const HWND hwnd = skinned(noCaptionFixedSize()).hwnd();
    ProbeElement probe;
    probe.create(hwnd, makeRectF(0, 0, 10, 10));
    std::vector<std::string> calls;
    probe.bindEvent(ElementClickMessage, [&](int, int, WPARAM, LPARAM, bool) { calls.push_back("first"); });
    probe.bindEvent(WM_MOUSEMOVE, [&](int, int, WPARAM, LPARAM, bool) { calls.push_back("move"); });
    probe.bindEvent(ElementClickMessage, [&](int, int, WPARAM, LPARAM, bool) { calls.push_back("second"); });
    EXPECT_EQ(probe.eventBindingCount(), 2u);

    ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at(5, 5));
    ::SendMessageW(hwnd, WM_LBUTTONUP, 0, at(5, 5));
    EXPECT_EQ(calls, (std::vector<std::string>{"second"}));
}

TEST_F(SkinControlTest, TooltipRegistersOnceWithTheRectangleOfThatMoment) {
    SkinWindow& window = skinned(noCaption());
    ProbeElement probe;
    probe.create(window.hwnd(), makeRectF(10.7f, 20.2f, 30.5f, 40.9f));

    // No tooltip control until some element has a tip to show.
    probe.setTooltip("");
    EXPECT_EQ(window.tooltipWindow(), nullptr);
    EXPECT_EQ(probe.toolId(), 0u);

    probe.setTooltip("保存");
    const HWND tooltip = window.tooltipWindow();
    ASSERT_TRUE(::IsWindow(tooltip));
    auto toolCount = [&] { return ::SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0); };
    EXPECT_EQ(toolCount(), 1);
    EXPECT_EQ(probe.toolId(), static_cast<UINT_PTR>(probe.getElementId()));
    const RECT first = probe.toolRect();
    EXPECT_EQ(first.left, 10);
    EXPECT_EQ(first.top, 20);
    EXPECT_EQ(first.right, 41);
    EXPECT_EQ(first.bottom, 61);

    wchar_t text[64] = {};
    TOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = window.hwnd();
    info.uId = probe.toolId();
    info.lpszText = text;
    ::SendMessageW(tooltip, TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&info));
    EXPECT_STREQ(text, L"保存");

    // Later texts only replace the text; the tool keeps its rectangle.
    probe.tooltipText("打开", true);
    EXPECT_EQ(probe.tooltipText(), "打开");
    EXPECT_EQ(toolCount(), 1);
    ::SendMessageW(tooltip, TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&info));
    EXPECT_STREQ(text, L"打开");
    ::SendMessageW(tooltip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.rect.left, 10);
    EXPECT_EQ(info.rect.right, 41);

    // Storing without apply shows nothing new; removal deletes the tool.
    probe.tooltipText("x");
    EXPECT_EQ(probe.toolText(), "打开");
    probe.destroy();
    EXPECT_EQ(toolCount(), 0);
}

TEST_F(SkinControlTest, PropertiesKeepTheirValues) {
    const HWND hwnd = skinned(noCaption()).hwnd();
    ProbeElement probe;
    probe.create(hwnd, makeRectF(0, 0, 10, 10), 1, false);
    EXPECT_EQ(probe.cursor(), DefaultCursorId);
    EXPECT_EQ(probe.tag("5"), "5");
    EXPECT_EQ(probe.tag(), "5");
    EXPECT_EQ(probe.focusable(), 0);
    EXPECT_EQ(probe.focusable(1), 1);
    EXPECT_TRUE(windowTable()[0].elements[0].focusable);
    EXPECT_EQ(probe.redrawEnabled(), 1);
    seenLog().clear();
    EXPECT_EQ(probe.disabled(1), 1);
    EXPECT_EQ(probe.count(ElementRepaintMessage), 1u);
    probe.suspendRedraw();
    probe.redraw();
    EXPECT_EQ(probe.count(ElementRepaintMessage), 1u);
    probe.resumeRedraw();
    EXPECT_EQ(probe.count(ElementRepaintMessage), 1u); // resuming asks for no repaint
    EXPECT_FALSE(probe.isFocused());
}

// The pointer over an element shows the element's cursor; over an element with the default
// cursor or over the background, the window's arrow.
TEST_F(SkinControlTest, ThePointerOverAnElementShowsItsCursor) {
    const HWND hwnd = skinned(noCaptionFixedSize()).hwnd();
    ProbeElement hand("hand"), plain("plain");
    hand.create(hwnd, makeRectF(20, 20, 60, 40));
    hand.cursor(32649); // IDC_HAND
    plain.create(hwnd, makeRectF(120, 20, 60, 40));
    ::ShowWindow(hwnd, SW_SHOWNORMAL);
    RECT frame{};
    ::GetWindowRect(hwnd, &frame);
    const HCURSOR handCursor = ::LoadCursorW(nullptr, IDC_HAND);
    const HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);
    struct Step {
        const char* over;
        POINT at;
        HCURSOR expected;
    } steps[] = {
        {"the element with a hand", {50, 40}, handCursor},
        {"an element with the default cursor", {150, 40}, arrow},
        {"the element with a hand again", {40, 30}, handCursor},
        {"the background", {250, 200}, arrow},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.over);
        testing_support::realMouseMove({frame.left + step.at.x, frame.top + step.at.y});
        EXPECT_TRUE(pumpUntil([&] { return ::GetCursor() == step.expected; }, 3000));
    }
    testing_support::realMouseMove({0, 0});
}

// Element timers are named by the element's place, so a removal stops the removed
// element's timer and moves the running timers of the later ones down with them.
TEST_F(SkinControlTest, RemovingAnElementMovesTheLaterElementsTimers) {
    SkinWindow& window = skinned(noCaptionFixedSize());
    const HWND hwnd = window.hwnd();
    ProbeElement first("first"), second("second"), third("third");
    first.create(hwnd, makeRectF(20, 20, 10, 10));
    second.create(hwnd, makeRectF(40, 20, 10, 10));
    third.create(hwnd, makeRectF(60, 20, 10, 10));
    const int w = window.windowIndex();
    ::SetTimer(hwnd, elementTimerId(w, 1), 10000, nullptr);
    ::SetTimer(hwnd, elementTimerId(w, 3), 10000, nullptr);

    first.destroy();
    EXPECT_FALSE(::KillTimer(hwnd, elementTimerId(w, 3))) << "left at the old place";
    seenLog().clear();
    window.handleTimer(hwnd, elementTimerId(w, 2), 0);
    EXPECT_EQ(countSeen("third", WM_TIMER), 1u) << "the tick of its new place reaches it";
    EXPECT_TRUE(::KillTimer(hwnd, elementTimerId(w, 2)));
    EXPECT_FALSE(::KillTimer(hwnd, elementTimerId(w, 1)))
        << "the removed element's timer ran on for the element now in its place";
}

TEST_F(SkinControlTest, AControlGoingAwayTakesItsElementWithIt) {
    SkinWindow& window = skinned(noCaptionFixedSize());
    {
        ProbeElement shortLived;
        shortLived.create(window.hwnd(), makeRectF(0, 0, 50, 50));
        ::SendMessageW(window.hwnd(), WM_MOUSEMOVE, 0, at(5, 5));
        ASSERT_EQ(window.hoverElement(), 1);
    }
    EXPECT_TRUE(windowTable()[0].elements.empty());
    EXPECT_EQ(window.hoverElement(), 0);
    // Routing over the place where it was reaches nothing.
    EXPECT_EQ(window.routeMouseMessage(window.hwnd(), WM_MOUSEMOVE, 0, at(5, 5)), 0);
}

// --- tooltips on hover, with the real pointer ---------------------------------------------

// The text of the tip the tooltip control shows now; empty when it shows none.
std::wstring shownTip(HWND tooltip) {
    if (!::IsWindowVisible(tooltip))
        return L"";
    wchar_t text[80] = {};
    TOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.lpszText = text;
    if (!::SendMessageW(tooltip, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&info)))
        return L"";
    ::SendMessageW(tooltip, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&info));
    return text;
}

// Pumps until the tooltip control shows `text` (empty: shows nothing) or some seconds pass;
// what it shows then.
std::wstring waitForTip(HWND tooltip, const std::wstring& text) {
    pumpUntil([&] { return shownTip(tooltip) == text; }, 3000);
    return shownTip(tooltip);
}

// The pointer moved onto an element and resting there shows its tip after the control's
// delay, and leaving the element hides it; the same for a caption button, whose tip text is set through the
// window's caption-button setting and shows from the next hover on.
TEST_F(SkinControlTest, TipsShowOnHoverAndHideOnLeaving) {
    AttachOptions options = noCaptionFixedSize();
    options.captionFlags = CaptionTitle | CaptionClose;
    SkinWindow& window = skinned(options);
    const HWND hwnd = window.hwnd();
    SkinButton save;
    save.create(hwnd, "Save", 40, 60, 80, 26);
    save.tooltipText("保存");
    window.configureCaptionButton(CaptionButtonClose, CaptionButtonSetting::TooltipText,
                                  std::string("关闭"));
    ::ShowWindow(hwnd, SW_SHOWNORMAL);
    ::SetForegroundWindow(hwnd);
    RECT frame{};
    ::GetWindowRect(hwnd, &frame);
    // One move of the pointer into the middle of b, where it then rests.
    auto hover = [&](const RectF& b) {
        testing_support::realMouseMove({frame.left + static_cast<LONG>(b.x + b.width / 2),
                                        frame.top + static_cast<LONG>(b.y + b.height / 2)});
    };
    const RectF background = makeRectF(200, 200, 20, 20);
    const RectF close = window.captionButtons().front()->getBounds();

    hover(background);
    pumpMessages();
    hover(save.getBounds());
    pumpUntil([&] { return window.tooltipWindow() != nullptr; }, 3000);
    ASSERT_NE(window.tooltipWindow(), nullptr) << "made when the button's tip was first shown";
    const HWND tooltip = window.tooltipWindow();
    EXPECT_EQ(waitForTip(tooltip, L"保存"), L"保存") << "on entering the button";
    hover(background);
    EXPECT_EQ(waitForTip(tooltip, L""), L"") << "on leaving it";

    hover(close);
    EXPECT_EQ(waitForTip(tooltip, L"关闭"), L"关闭") << "on entering the close button";
    hover(background);
    EXPECT_EQ(waitForTip(tooltip, L""), L"") << "on leaving it";

    // A new text through the setting is stored; the next hover shows it.
    window.configureCaptionButton(CaptionButtonClose, CaptionButtonSetting::TooltipText,
                                  std::string("关闭窗口"));
    hover(close);
    EXPECT_EQ(waitForTip(tooltip, L"关闭窗口"), L"关闭窗口");
    hover(save.getBounds());
    EXPECT_EQ(waitForTip(tooltip, L"保存"), L"保存") << "from one tip straight to the next";
    testing_support::realMouseMove({0, 0});
    EXPECT_EQ(waitForTip(tooltip, L""), L"") << "the pointer left the window";
}

} // namespace
