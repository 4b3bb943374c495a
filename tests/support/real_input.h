#pragma once
// Real input through the system's input queue (SendInput): the mouse at screen points and
// key strokes, each followed by a short wait so that the system has queued it before the
// caller pumps its messages.

#include <windows.h>

#include <initializer_list>

namespace testing_support {

// Moves the pointer to a screen point.
void realMouseMove(POINT screen);
// Presses (down) or releases the left or right button where the pointer is.
void realMouseButton(bool left, bool down);
// Down and up of the left button at a screen point.
void realClick(POINT screen);
// Turns the wheel by `delta` (WHEEL_DELTA a notch) where the pointer is.
void realWheel(int delta);
// Presses the keys in order, then releases them in reverse order: {VK_MENU, 'S'} is Alt+S.
void realKeys(std::initializer_list<WORD> keys);

} // namespace testing_support
