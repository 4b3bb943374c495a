#pragma once
// Real input through the system's input queue (SendInput, SetCursorPos): the mouse at screen
// points and key strokes, the way a user's hands deliver them. Every test that sends input
// uses these.
//
// Input reaches a window's queue in the system's own time. The pointer and the buttons are
// waited for until the system shows them where they were sent; key strokes return a
// condition that holds once this thread has taken them from its queue, for pumpUntil
// (waiting.h): pumpUntil(realKeys({VK_TAB}), ...). (The keys' own state says too little:
// Wine forgets a key sent down when the focus moves to another window.)

#include <windows.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace testing_support {

// Moves the pointer to a screen point.
void realMouseMove(POINT screen);
// Presses (down) or releases the left or right button where the pointer is.
void realMouseButton(bool left, bool down);
// Down and up of the left button at a screen point.
void realClick(POINT screen);
// Turns the wheel by `delta` (WHEEL_DELTA a notch) where the pointer is.
void realWheel(int delta);

// True once this thread has taken some key strokes from its queue, in the order they were
// sent, whichever loop of this thread took them (a modal one too). Made before the strokes
// are sent: it watches the thread's keyboard messages from then on (a WH_KEYBOARD hook)
// while it or a copy of it lives.
class KeysTaken {
  public:
    struct Stroke {
        WORD key;
        bool down;
    };
    explicit KeysTaken(std::vector<Stroke> strokes);
    bool operator()() const;

  private:
    class Watch;
    std::vector<Stroke> strokes_;
    std::shared_ptr<Watch> watch_;
};

// Presses the keys in order, then releases them in reverse order: {VK_SHIFT, VK_TAB} is
// Shift+Tab, {VK_MENU, 'S'} Alt+S.
KeysTaken realKeys(std::initializer_list<WORD> keys);
// One key going down or coming up, and nothing else: a key held, or its release.
KeysTaken realKey(WORD key, bool down);

} // namespace testing_support
