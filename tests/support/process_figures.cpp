#include "support/process_figures.h"

#include "support/window_search.h"

#include <psapi.h>

namespace testing_support {

namespace {

// The committed private memory of the process, region by region: what the private bytes
// count, for systems that do not report them (Wine answers 0).
std::size_t committedPrivateBytes() {
    std::size_t total = 0;
    const auto* address = static_cast<const char*>(nullptr);
    MEMORY_BASIC_INFORMATION region{};
    while (::VirtualQuery(address, &region, sizeof(region)) == sizeof(region)) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            total += region.RegionSize;
        const auto* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        if (next <= address)
            break;
        address = next;
    }
    return total;
}

} // namespace

ProcessFigures processFigures() {
    ProcessFigures figures;
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof(counters);
    if (::GetProcessMemoryInfo(::GetCurrentProcess(),
                               reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                               sizeof(counters)))
        figures.privateBytes = counters.PrivateUsage;
    if (figures.privateBytes == 0)
        figures.privateBytes = committedPrivateBytes();
    // A live process always holds some GDI and USER objects (its windows, their DCs); a
    // count of 0 means the system does not count them.
    const DWORD gdi = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
    const DWORD user = ::GetGuiResources(::GetCurrentProcess(), GR_USEROBJECTS);
    if (gdi != 0)
        figures.gdiObjects = gdi;
    if (user != 0)
        figures.userObjects = user;
    forEachThreadWindow([&](HWND) {
        ++figures.threadWindows;
        return true;
    });
    return figures;
}

} // namespace testing_support
