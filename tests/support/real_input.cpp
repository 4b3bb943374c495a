#include "support/real_input.h"

#include "support/waiting.h"

namespace testing_support {

namespace {

// How long the system may take to show input sent as having arrived.
constexpr int kArrivalMs = 1000;

void send(std::vector<INPUT> inputs) {
    ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

INPUT mouse(DWORD flags, LONG data = 0) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    input.mi.mouseData = static_cast<DWORD>(data);
    return input;
}

INPUT key(WORD code, bool down) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = code;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    return input;
}

bool isDown(int virtualKey) {
    return (::GetAsyncKeyState(virtualKey) & 0x8000) != 0;
}

// Until the system's state of the button is the one sent.
void awaitButton(int virtualKey, bool down) {
    waitUntil([&] { return isDown(virtualKey) == down; }, kArrivalMs);
}

} // namespace

void realMouseMove(POINT screen) {
    ::SetCursorPos(screen.x, screen.y);
    waitUntil(
        [&] {
            POINT at{};
            return ::GetCursorPos(&at) && at.x == screen.x && at.y == screen.y;
        },
        kArrivalMs);
}

void realMouseButton(bool left, bool down) {
    const DWORD flags = left ? (down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP)
                             : (down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP);
    send({mouse(flags)});
    awaitButton(left ? VK_LBUTTON : VK_RBUTTON, down);
}

void realClick(POINT screen) {
    realMouseMove(screen);
    send({mouse(MOUSEEVENTF_LEFTDOWN), mouse(MOUSEEVENTF_LEFTUP)});
}

void realWheel(int delta) {
    // Nothing of the system's state shows a turn: the caller waits for what it does.
    send({mouse(MOUSEEVENTF_WHEEL, delta)});
}

KeysTaken::KeysTaken(std::initializer_list<WORD> keys, bool down, bool up) : down_(down), up_(up) {
    for (WORD code : keys)
        keys_.push_back({code, (::GetKeyState(code) & 1) != 0});
}

bool KeysTaken::operator()() const {
    for (const Key& k : keys_) {
        const SHORT state = ::GetKeyState(k.code);
        if (down_ && ((state & 1) != 0) == k.toggledBefore)
            return false;
        if (up_ && (state & 0x8000) != 0)
            return false;
    }
    return true;
}

KeysTaken realKeys(std::initializer_list<WORD> keys) {
    KeysTaken taken(keys, true, true);
    std::vector<INPUT> inputs;
    for (WORD code : keys)
        inputs.push_back(key(code, true));
    for (auto code = keys.end(); code != keys.begin();) {
        --code;
        inputs.push_back(key(*code, false));
    }
    send(std::move(inputs));
    return taken;
}

KeysTaken realKey(WORD code, bool down) {
    KeysTaken taken({code}, down, !down);
    send({key(code, down)});
    return taken;
}

} // namespace testing_support
