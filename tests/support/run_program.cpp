#include "support/run_program.h"

#include "skinui/unique_handle.h"

namespace testing_support {

DWORD runProgram(std::wstring commandLine, DWORD timeoutMs) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &process))
        return ~DWORD(0);
    skinui::UniqueKernelHandle processHandle(process.hProcess);
    skinui::UniqueKernelHandle threadHandle(process.hThread);
    if (::WaitForSingleObject(processHandle.get(), timeoutMs) != WAIT_OBJECT_0) {
        ::TerminateProcess(processHandle.get(), ~0u);
        ::WaitForSingleObject(processHandle.get(), INFINITE);
        return ~DWORD(0);
    }
    DWORD code = ~DWORD(0);
    ::GetExitCodeProcess(processHandle.get(), &code);
    return code;
}

} // namespace testing_support
