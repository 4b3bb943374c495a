/*
 * Acts on a message box from inside its modal loop. Each BoxDriver owns a thread timer, and the
 * callback finds the driver by timer id and calls step. step runs everyTick, then the current
 * BoxStep against the open box. It advances only when that step returns true; with repeat it
 * starts over and counts a round. The limit is checked before the reentrance guard. That way a
 * tick arriving while a step sits in a nested box can still destroy the boxes and end that loop.
 */
#include "support/box_driver.h"

#include "skinui/library/library.h"
#include "skinui/skin_window/skin_window.h"
#include "support/window_search.h"

#include <map>

namespace testing_support {

namespace {

// The drivers alive, by their timers: tests may run more than one at a time.
std::map<UINT_PTR, BoxDriver*>& drivers() {
    // Keyed by timer id, since a thread timer's callback receives only that id.
    static std::map<UINT_PTR, BoxDriver*> alive;
    return alive;
}

void destroyAllBoxes() {
    std::vector<HWND> boxes;
    forEachThreadWindow([&](HWND hwnd) {
        if (windowClassName(hwnd) == L"Ex_DirectUI")
            boxes.push_back(hwnd);
        return true;
    });
    for (HWND hwnd : boxes)
        ::DestroyWindow(hwnd);
}

} // namespace

BoxDriver::BoxDriver(std::vector<BoxStep> steps, Options options)
    : steps_(std::move(steps)), options_(std::move(options)),
      started_(std::chrono::steady_clock::now()) {
    // With no window, SetTimer returns a fresh id. Ticks arrive only while this thread dispatches
    // messages, as the box's loop does.
    timer_ = ::SetTimer(nullptr, 0, options_.intervalMs, &BoxDriver::tick);
    drivers()[timer_] = this;
}

BoxDriver::~BoxDriver() {
    ::KillTimer(nullptr, timer_);
    // Erasing the entry keeps a later tick from reaching a destroyed driver.
    drivers().erase(timer_);
}

HWND BoxDriver::openBox() {
    const HWND box = skinui::Library::instance().messageBox.box;
    return box && ::IsWindow(box) ? box : nullptr;
}

void CALLBACK BoxDriver::tick(HWND, UINT, UINT_PTR timer, DWORD) {
    if (const auto found = drivers().find(timer); found != drivers().end())
        found->second->step();
}

void BoxDriver::step() {
    if (options_.limit && std::chrono::steady_clock::now() - started_ > *options_.limit) {
        // Also from inside a step, when the step opened a box that did not return.
        timedOut_ = true;
        destroyAllBoxes();
        return;
    }
    // A tick dispatched while a step is still running returns here.
    if (running_)
        return;
    running_ = true;
    const HWND box = openBox();
    if (options_.everyTick)
        options_.everyTick(box);
    // Steps run only while a box is open. Without repeat, next_ stays at the end and no step runs
    // again.
    if (box && next_ < steps_.size() && steps_[next_](box) && ++next_ == steps_.size() &&
        options_.repeat) {
        next_ = 0;
        ++rounds_;
    }
    running_ = false;
}

BoxStep whenVisible() {
    return [](HWND box) { return ::IsWindowVisible(box) != FALSE; };
}

BoxStep whenShown() {
    return [](HWND box) {
        return ::IsWindowVisible(box) &&
               !skinui::Library::instance().messageBox.window->animating();
    };
}

BoxStep check(std::function<void(HWND box)> what) {
    return [what = std::move(what)](HWND box) {
        what(box);
        return true;
    };
}

BoxStep post(UINT message, WPARAM wParam, LPARAM lParam) {
    return check([=](HWND box) { ::PostMessageW(box, message, wParam, lParam); });
}

BoxStep whenFocused() {
    return [](HWND box) { return ::GetFocus() == box; };
}

BoxStep whenKeysTaken() {
    return [](HWND box) {
        MSG msg;
        // PM_NOREMOVE only looks, so this is true once no key message for the box is queued.
        return !::PeekMessageW(&msg, box, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE);
    };
}

} // namespace testing_support
