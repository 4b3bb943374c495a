#pragma once
// The one way the tests act on the skinned message box while it is open. The box runs a
// modal loop of its own, which dispatches this thread's messages; a thread timer of the
// driver's runs the test's steps inside it, one per tick, while a box is open. A tick never
// runs inside another (a step may itself open a box). Boxes still open after the driver's
// limit are destroyed, so that a fault fails the test instead of hanging the program.

#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace testing_support {

// One thing to do to the open box; true when done, false to be asked again on the next tick.
using BoxStep = std::function<bool(HWND box)>;

class BoxDriver {
  public:
    struct Options {
        UINT intervalMs = 15;
        // Once every step has run, start again with the next box (for boxes in a row).
        bool repeat = false;
        // Runs on every tick, with the open box or null, before the steps (a menu or a box
        // a storm opened is ended here).
        std::function<void(HWND box)> everyTick;
        // Nothing: never give up (a long storm closes its own boxes).
        std::optional<std::chrono::milliseconds> limit = std::chrono::seconds(10);
    };

    explicit BoxDriver(std::vector<BoxStep> steps) : BoxDriver(std::move(steps), Options{}) {}
    BoxDriver(std::vector<BoxStep> steps, Options options);
    ~BoxDriver();
    BoxDriver(const BoxDriver&) = delete;
    BoxDriver& operator=(const BoxDriver&) = delete;

    // Whether every step has run (with repeat: at least once).
    bool finished() const { return rounds_ > 0 || next_ == steps_.size(); }
    // Whether the limit passed and the open boxes were destroyed.
    bool timedOut() const { return timedOut_; }

    // The skinned box of this thread that is open, or null.
    static HWND openBox();

  private:
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD);
    void step();

    std::vector<BoxStep> steps_;
    Options options_;
    std::size_t next_ = 0;
    int rounds_ = 0;
    UINT_PTR timer_ = 0;
    bool running_ = false;
    bool timedOut_ = false;
    std::chrono::steady_clock::time_point started_;
};

// --- steps ---

// Until the box is visible (it may still be fading in).
BoxStep whenVisible();
// Until the box is on the screen and no longer fading in.
BoxStep whenShown();
// Runs `what` once.
BoxStep check(std::function<void(HWND box)> what);
// Posts a message to the box.
BoxStep post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Until the box has the keyboard focus, so real key input goes to it.
BoxStep whenFocused();
// Until the box's loop has taken every key message posted to the box.
BoxStep whenKeysTaken();

} // namespace testing_support
