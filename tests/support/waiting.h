#pragma once
// Waiting in tests: for a state to come about under a deadline, never for a fixed time.
// pumpUntil dispatches this thread's messages while it waits (its windows, timers and the
// input sent to them); waitUntil only polls (for another process or thread).

#include <windows.h>

#include <functional>

namespace testing_support {

// How one message taken from the queue is handled; empty: TranslateMessage and
// DispatchMessage. A program with a loop of its own (dialog keys) passes its dispatch.
using Dispatch = std::function<void(MSG&)>;

// Dispatches every message queued for this thread now, and those that dispatching queues
// in turn, without waiting for more. A WM_QUIT taken on the way is posted again at the end,
// so the loop it was meant for still ends.
void pumpMessages(const Dispatch& dispatch = {});

// Dispatches this thread's messages until `done` holds; false when `timeoutMs` passed
// first. Between checks it sleeps until a message comes, or 5 ms for a state that another
// thread changes. A WM_QUIT is kept as pumpMessages keeps it.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 10000,
               const Dispatch& dispatch = {});

// Polls `done` every 10 ms until it holds or `timeoutMs` has passed; true when it held.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000);

} // namespace testing_support
