#pragma once
// What the start-up benchmarks share: a clock in milliseconds and a started program that is
// ended with the measurement.

#include "skinui/unique_handle.h"

#include <windows.h>

#include <string>

namespace bench {

inline double nowMs() {
    LARGE_INTEGER counter, frequency;
    ::QueryPerformanceCounter(&counter);
    ::QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// A program started from its own folder; ended (if still running) when this goes.
class Process {
  public:
    explicit Process(const std::wstring& path) {
        std::wstring commandLine = L"\"" + path + L"\"";
        const std::wstring folder = path.substr(0, path.find_last_of(L'\\'));
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             folder.c_str(), &startup, &info)) {
            process_.reset(info.hProcess);
            thread_.reset(info.hThread);
            id_ = info.dwProcessId;
        }
    }
    ~Process() {
        if (!process_)
            return;
        ::TerminateProcess(process_.get(), 0);
        ::WaitForSingleObject(process_.get(), 5000);
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool started() const { return static_cast<bool>(process_); }
    DWORD id() const { return id_; }
    HANDLE handle() const { return process_.get(); }

  private:
    skinui::UniqueKernelHandle process_;
    skinui::UniqueKernelHandle thread_;
    DWORD id_ = 0;
};

} // namespace bench
