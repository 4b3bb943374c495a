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

// Records the key strokes this thread takes from its queue while it lives. The hook is
// called for every keyboard message a loop of the thread is about to return.
class KeysTaken::Watch {
  public:
    Watch() {
        watches().push_back(this);
        hook_ = ::SetWindowsHookExW(WH_KEYBOARD, &Watch::hook, nullptr, ::GetCurrentThreadId());
    }
    ~Watch() {
        if (hook_)
            ::UnhookWindowsHookEx(hook_);
        std::erase(watches(), this);
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    std::vector<Stroke> taken;

  private:
    static std::vector<Watch*>& watches() {
        thread_local std::vector<Watch*> all;
        return all;
    }
    static LRESULT CALLBACK hook(int code, WPARAM key, LPARAM flags) {
        if (code == HC_ACTION) {
            const bool up = (static_cast<DWORD>(flags) & 0x80000000u) != 0; // transition state
            for (Watch* watch : watches())
                watch->taken.push_back({static_cast<WORD>(key), !up});
        }
        return ::CallNextHookEx(nullptr, code, key, flags);
    }

    HHOOK hook_ = nullptr;
};

KeysTaken::KeysTaken(std::vector<Stroke> strokes)
    : strokes_(std::move(strokes)), watch_(std::make_shared<Watch>()) {}

bool KeysTaken::operator()() const {
    // Every stroke sent, in order; keys the system adds (a release it made up) may come between.
    auto next = strokes_.begin();
    for (const Stroke& taken : watch_->taken)
        if (next != strokes_.end() && taken.key == next->key && taken.down == next->down)
            ++next;
    return next == strokes_.end();
}

KeysTaken realKeys(std::initializer_list<WORD> keys) {
    std::vector<KeysTaken::Stroke> strokes;
    for (WORD code : keys)
        strokes.push_back({code, true});
    for (auto code = keys.end(); code != keys.begin();) {
        --code;
        strokes.push_back({*code, false});
    }
    KeysTaken taken(strokes);
    std::vector<INPUT> inputs;
    for (const KeysTaken::Stroke& stroke : strokes)
        inputs.push_back(key(stroke.key, stroke.down));
    send(std::move(inputs));
    return taken;
}

KeysTaken realKey(WORD code, bool down) {
    KeysTaken taken({{code, down}});
    send({key(code, down)});
    return taken;
}

} // namespace testing_support
