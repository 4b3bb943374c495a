// Long runs against the application's windows: a storm of random messages and real input
// against the main window, its controls and the rank pickers; and two hundred openings and
// closings of a rank picker with the process's memory flat afterwards.

#include "app/application.h"
#include "skinui/library/library.h"
#include "skinui/library/window_table.h"
#include "skinui/message_box/skin_message_box.h"
#include "skinui/skin_window/messages.h"
#include "support/box_driver.h"
#include "support/cycle_figures.h"
#include "support/real_input.h"
#include "support/running_app.h"
#include "support/waiting.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace yunti;
using namespace testing_support;

namespace {

// Keeps a skinned window of the application in the storm: minimizing and the system's move
// and size loops are held back (no window manager brings a minimized window back, and a
// move loop would wait for a real button release), and so is closing the main window (a
// picker closes as the application closes it); the children are repainted on a new size,
// as the application's own hook does.
void holdInStorm(skinui::SkinWindow& skin, int& heldBack, bool holdClose) {
    skin.setMessageHook([&heldBack, holdClose](HWND hwnd, UINT message, WPARAM wParam,
                                               LPARAM) -> LRESULT {
        if (message == WM_SIZE)
            ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
        if ((message == WM_CLOSE && holdClose) || message == WM_NCLBUTTONDOWN) {
            ++heldBack;
            return 0;
        }
        if (message == WM_SYSCOMMAND) {
            const WPARAM command = wParam & 0xFFF0;
            if (command != SC_MAXIMIZE && command != SC_RESTORE &&
                (command != SC_CLOSE || holdClose)) {
                ++heldBack;
                return 0;
            }
        }
        return -1;
    });
}

skinui::SkinWindow* skinOf(HWND hwnd) {
    return skinui::windowObject(skinui::findWindowIndex(hwnd));
}

::testing::AssertionResult stateValid(HWND hwnd) {
    const skinui::SkinWindow* skin = skinOf(hwnd);
    if (!skin)
        return ::testing::AssertionFailure() << "the window is not skinned";
    const skinui::WindowRecord* record = skinui::windowRecord(skin->windowIndex());
    const int count = static_cast<int>(record->elements.size());
    for (int value : {skin->focusedElement(), skin->hoverElement(), skin->pressedElement()})
        if (value < 0 || value > count)
            return ::testing::AssertionFailure() << "element index " << value << " of " << count;
    if (skin->captureActive() && skin->pressedElement() == 0)
        return ::testing::AssertionFailure() << "a capture without a pressed element";
    return ::testing::AssertionSuccess();
}

// A storm against the main window (the skinned window itself and its controls) and
// whichever picker it opens: messages sent and posted, real mouse and key input, size
// changes, the pickers opened, picked from and closed. The program stays up, the skinned
// windows' state stays valid, no capture is left, and a real click on a badge still opens
// its picker.
TEST(AppStorm, TheMainWindowAndThePickersComeThroughIntact) {
    constexpr std::uint32_t kSeed = 13131;
    constexpr int kEvents = 2500;

    RunningApp run;
    run.shell.record = false; // a storm's boxes need no record
    ASSERT_TRUE(run.loaded);
    MainWindow& main = run.main();
    const HWND hwnd = main.hwnd();
    ::SetForegroundWindow(hwnd);
    int heldBack = 0;
    holdInStorm(*run.app->mainSkin(), heldBack, true);
    HWND heldPicker = nullptr;
    // Whatever the storm opens that would hold it in a modal loop (a message box, a menu)
    // is closed from inside that loop.
    int boxesClosed = 0;
    const BoxDriver closer({}, {.intervalMs = 20,
                                .everyTick =
                                    [&](HWND box) {
                                        ::EndMenu();
                                        if (box && ::IsWindowVisible(box)) {
                                            ++boxesClosed;
                                            ::PostMessageW(box, WM_CLOSE, 0, 0);
                                        }
                                    },
                                .limit = std::nullopt});

    std::mt19937 random(kSeed);
    auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const MainWindow::ControlId buttons[] = {MainWindow::ChooseFolderButton,
                                             MainWindow::RestoreButton, MainWindow::SwitchButton,
                                             MainWindow::AboutButton};
    const WORD keys[] = {VK_TAB, VK_RETURN, VK_ESCAPE, VK_SPACE};

    int realInputs = 0, pickersOpened = 0;
    for (int event = 0; event < kEvents; ++event) {
        SCOPED_TRACE("event " + std::to_string(event));
        // The open picker, if any, is a target too, held in the storm like the main window.
        RankPicker* picker = main.presentPicker().isLoaded()  ? &main.presentPicker()
                             : main.targetPicker().isLoaded() ? &main.targetPicker()
                                                              : nullptr;
        if (picker && picker->hwnd() != heldPicker) {
            if (skinui::SkinWindow* skin = skinOf(picker->hwnd()))
                holdInStorm(*skin, heldBack, false);
            heldPicker = picker->hwnd();
            ++pickersOpened;
        }
        const HWND target = picker && pick(0, 2) == 0 ? picker->hwnd() : hwnd;
        RECT client{};
        ::GetClientRect(target, &client);
        const POINT p{pick(0, client.right), pick(0, client.bottom)};
        const LPARAM point = MAKELPARAM(p.x, p.y);
        const int kind = pick(0, 99);
        if (kind < 25) {
            ::SendMessageW(target, WM_MOUSEMOVE, 0, point);
        } else if (kind < 35) {
            ::SendMessageW(target, WM_LBUTTONDOWN, MK_LBUTTON, point);
            ::SendMessageW(target, WM_LBUTTONUP, 0, point);
        } else if (kind < 38) {
            ::SendMessageW(target, WM_LBUTTONDBLCLK, MK_LBUTTON, point);
        } else if (kind < 41) {
            ::SendMessageW(target, WM_RBUTTONDOWN, 0, point);
        } else if (kind < 44) {
            ::SendMessageW(target, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), point);
        } else if (kind < 52) {
            const WPARAM key = keys[pick(0, 3)];
            ::SendMessageW(target, pick(0, 1) ? WM_KEYDOWN : WM_KEYUP, key, 1);
        } else if (kind < 55) {
            ::SendMessageW(target, WM_SYSKEYDOWN, 'A' + pick(0, 25), 0x20000001);
        } else if (kind < 62) {
            const int index = skinui::findWindowIndex(target);
            ::SendMessageW(target, WM_TIMER,
                           pick(0, 4) == 0 ? skinui::FadeInTimerId
                                           : static_cast<UINT_PTR>(MAKELONG(index, pick(0, 6))),
                           0);
        } else if (kind < 64) {
            ::SetWindowPos(target, nullptr, 0, 0, pick(200, 520), pick(150, 460),
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        } else if (kind < 66) {
            ::SendMessageW(target, WM_ACTIVATE, static_cast<WPARAM>(pick(0, 1)), 0);
        } else if (kind < 74) {
            // A badge: opens, switches or closes a picker.
            const HWND badge =
                pick(0, 1) ? main.presentBadge().hwnd() : main.targetBadge().hwnd();
            ::SendMessageW(badge, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
            if (::IsWindow(badge))
                ::SendMessageW(badge, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
        } else if (kind < 78) {
            // A badge of the open picker: picks it and closes the picker.
            if (picker) {
                const HWND box = ::ChildWindowFromPoint(picker->hwnd(), p);
                if (box && box != picker->hwnd())
                    ::SendMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
            }
        } else if (kind < 81) {
            // A command: its outcome opens a message box, which the closer closes.
            ::SendMessageW(main.control(buttons[pick(0, 3)]), BM_CLICK, 0, 0);
        } else if (kind < 84) {
            ::PostMessageW(target, WM_LBUTTONDOWN, MK_LBUTTON, point);
            ::PostMessageW(target, WM_LBUTTONUP, 0, point);
            pumpMessages();
        } else {
            ++realInputs;
            RECT r{};
            ::GetWindowRect(target, &r);
            const POINT screen{r.left + std::clamp<LONG>(p.x, 1, r.right - r.left - 2),
                               r.top + std::clamp<LONG>(p.y, 1, r.bottom - r.top - 2)};
            switch (pick(0, 4)) {
            case 0:
                realMouseMove(screen);
                break;
            case 1:
                realClick(screen);
                break;
            case 2:
                realMouseMove(screen);
                realWheel(-WHEEL_DELTA);
                break;
            case 3:
                realKeys({keys[pick(0, 3)]});
                break;
            default:
                realKeys({VK_MENU, static_cast<WORD>('A' + pick(0, 25))});
                break;
            }
            pumpMessages();
        }
        ASSERT_TRUE(::IsWindow(hwnd)) << "the main window went";
        ASSERT_TRUE(stateValid(hwnd));
        if (picker && ::IsWindow(picker->hwnd()) && skinOf(picker->hwnd())) {
            ASSERT_TRUE(stateValid(picker->hwnd()));
        }
    }
    pumpMessages();
    std::printf("application storm: seed %u, %d events (%d of them real input); %d pickers"
                " opened, %d message boxes closed, %d closes, moves and system commands held"
                " back\n",
                kSeed, kEvents, realInputs, pickersOpened, boxesClosed, heldBack);

    ::SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
    EXPECT_FALSE(run.app->mainSkin()->captureActive());
    EXPECT_NE(::GetCapture(), hwnd);

    // A real click on the present badge, with no picker open, still opens its picker.
    main.closeQuery();
    ::SetWindowPos(hwnd, nullptr, 0, 0, MainWindow::kWidth, MainWindow::kHeight,
                   SWP_NOMOVE | SWP_NOZORDER);
    pumpMessages();
    ASSERT_FALSE(main.presentPicker().isLoaded());
    RECT badge{};
    ::GetWindowRect(main.presentBadge().hwnd(), &badge);
    realClick(POINT{(badge.left + badge.right) / 2, (badge.top + badge.bottom) / 2});
    EXPECT_TRUE(pumpUntil([&] { return main.presentPicker().isLoaded(); }, 3000));
    realMouseMove(POINT{0, 0});
    main.closeQuery();
    pumpMessages();
}

// Two hundred openings of a rank picker, closed in turn by a second press on its badge, by
// a pick, by the main window's close query and by the other badge (which opens the other
// picker). After the first cycles the private bytes stay within a fixed slack, and the GDI
// and USER objects where the system counts them.
TEST(PickerCycles, TwoHundredOpeningsLeaveTheProcessFlat) {
    constexpr int kCycles = 200;
    constexpr int kWarmUp = 20;
    // A picker's buffers and its 103 badge boxes are far larger than this per cycle.
    constexpr std::size_t kSlack = 4 * 1024 * 1024;

    RunningApp run;
    ASSERT_TRUE(run.loaded);
    MainWindow& main = run.main();
    auto press = [](HWND window) {
        ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
        if (::IsWindow(window))
            ::SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    };

    CycleFigures figures("picker cycles", kCycles, kWarmUp, kSlack);
    for (int cycle = 1; cycle <= kCycles; ++cycle) {
        press(main.presentBadge().hwnd());
        pumpMessages();
        if (!main.presentPicker().isLoaded()) {
            ADD_FAILURE() << "cycle " << cycle << " did not open the picker";
            break;
        }
        switch (cycle % 4) {
        case 0:
            press(main.presentBadge().hwnd());
            break;
        case 1: {
            const POINT origin = RankPicker::badgeOrigin(1 + cycle % 103);
            const HWND badge = ::ChildWindowFromPoint(main.presentPicker().hwnd(),
                                                      POINT{origin.x + 5, origin.y + 5});
            press(badge);
            break;
        }
        case 2:
            main.closeQuery();
            break;
        default:
            press(main.targetBadge().hwnd());
            pumpMessages();
            main.closeQuery();
            break;
        }
        pumpMessages();
        if (main.presentPicker().isLoaded() || main.targetPicker().isLoaded()) {
            ADD_FAILURE() << "cycle " << cycle << " left a picker open";
            break;
        }
        figures.afterCycle(cycle);
    }
    figures.expectFlat();
}

} // namespace
