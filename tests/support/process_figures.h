#pragma once
// What the process holds, for checks that a long run leaves it flat: its private bytes
// and its GDI and USER objects.

#include <windows.h>

#include <cstddef>
#include <optional>

namespace testing_support {

struct ProcessFigures {
    std::size_t privateBytes = 0;
    // As GetGuiResources counts them; empty where the system does not count them (Wine 8
    // answers 0 for every process).
    std::optional<DWORD> gdiObjects;
    std::optional<DWORD> userObjects;
    // The top-level windows of the calling thread (a tooltip control is one): a USER count
    // that every system keeps.
    int threadWindows = 0;
};

ProcessFigures processFigures();

} // namespace testing_support
