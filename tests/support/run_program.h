#pragma once
// Running a helper program from a test and waiting for its end.

#include <windows.h>

#include <string>

namespace testing_support {

// Starts `commandLine` (no window settings, no inherited handles) and waits for it to end;
// returns its exit code. A program that cannot start gives ~0; one still running after
// `timeoutMs` is ended and gives ~0 too.
DWORD runProgram(std::wstring commandLine, DWORD timeoutMs = 60000);

} // namespace testing_support
