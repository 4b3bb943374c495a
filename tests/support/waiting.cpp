/*
 * Pumps or polls the calling thread while a test waits. drain empties the message queue, handing
 * each message to the given dispatch or to TranslateMessage and DispatchMessageW, and sets aside
 * any WM_QUIT. QuitKeeper posts it again when pumpMessages or pumpUntil returns, so the loop it
 * was meant for still ends. waitUntil only sleeps and polls.
 */
#include "support/waiting.h"

#include <algorithm>
#include <optional>

namespace testing_support {

namespace {

// Takes and dispatches messages until the queue is empty; the exit code of a WM_QUIT taken.
std::optional<int> drain(const Dispatch& dispatch) {
    std::optional<int> quit;
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            quit = static_cast<int>(message.wParam);
            // WM_QUIT is neither dispatched nor allowed to end the drain. If several are taken,
            // the last exit code is kept.
            continue;
        }
        if (dispatch) {
            dispatch(message);
        } else {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    return quit;
}

// Posts a WM_QUIT taken by the pump again, when it returns.
class QuitKeeper {
  public:
    QuitKeeper() = default;
    ~QuitKeeper() {
        if (quit_)
            ::PostQuitMessage(*quit_);
    }
    QuitKeeper(const QuitKeeper&) = delete;
    QuitKeeper& operator=(const QuitKeeper&) = delete;

    void keep(std::optional<int> quit) {
        // An empty result leaves a code kept in an earlier round of pumpUntil in place.
        if (quit)
            quit_ = quit;
    }

  private:
    std::optional<int> quit_;
};

} // namespace

void pumpMessages(const Dispatch& dispatch) {
    QuitKeeper quit;
    quit.keep(drain(dispatch));
}

bool pumpUntil(const std::function<bool()>& done, int timeoutMs, const Dispatch& dispatch) {
    QuitKeeper quit;
    // The deadline is an absolute 64-bit tick count, so it does not wrap during a test.
    const ULONGLONG giveUp = ::GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    for (;;) {
        quit.keep(drain(dispatch));
        if (done())
            return true;
        const ULONGLONG now = ::GetTickCount64();
        if (now >= giveUp)
            return false;
        // The wait is capped at 5 ms: with 3 ms left it waits 3. MWMO_INPUTAVAILABLE also wakes
        // for input already in the queue.
        const DWORD wait = static_cast<DWORD>(std::min<ULONGLONG>(giveUp - now, 5));
        ::MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    const ULONGLONG giveUp = ::GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    // done is checked before the deadline, so a condition that already holds returns true even
    // with a timeout of 0.
    while (!done()) {
        if (::GetTickCount64() >= giveUp)
            return false;
        ::Sleep(10);
    }
    return true;
}

} // namespace testing_support
