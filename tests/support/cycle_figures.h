#pragma once
// The process's figures over a run of open-and-close cycles: taken after the first cycle,
// after the warm-up and at the end, then checked flat. After the warm-up the private bytes
// may not grow beyond a fixed slack (a leak per cycle grows them by its size every cycle),
// the calling thread keeps its windows, and the GDI and USER objects stay put where the
// system counts them (Wine 8 does not: GetGuiResources answers 0 there).

#include "support/process_figures.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>

namespace testing_support {

class CycleFigures {
  public:
    CycleFigures(const char* what, int cycles, int warmUp, std::size_t slack)
        : what_(what), cycles_(cycles), warmUp_(warmUp), slack_(slack),
          started_(::GetTickCount()) {}

    // Call after each cycle (numbered from 1).
    void afterCycle(int cycle) {
        if (cycle == 1)
            first_ = processFigures();
        if (cycle == warmUp_)
            atWarmUp_ = processFigures();
    }

    // Takes the last figures, prints all of them and checks them.
    void expectFlat() {
        const ProcessFigures last = processFigures();
        std::printf("%s: %d in %lu ms; private bytes %zu after the first, %zu after %d, %zu"
                    " after %d; %d windows of the thread after %d, %d after %d\n",
                    what_, cycles_, ::GetTickCount() - started_, first_.privateBytes,
                    atWarmUp_.privateBytes, warmUp_, last.privateBytes, cycles_,
                    atWarmUp_.threadWindows, warmUp_, last.threadWindows, cycles_);
        ASSERT_NE(atWarmUp_.privateBytes, 0u);
        EXPECT_LE(last.privateBytes, atWarmUp_.privateBytes + slack_);
        EXPECT_EQ(last.threadWindows, atWarmUp_.threadWindows) << "windows left behind";
        if (atWarmUp_.gdiObjects && last.gdiObjects) {
            EXPECT_LE(*last.gdiObjects, *atWarmUp_.gdiObjects + 8);
        }
        if (atWarmUp_.userObjects && last.userObjects) {
            EXPECT_LE(*last.userObjects, *atWarmUp_.userObjects + 8);
        }
    }

  private:
    const char* what_;
    int cycles_, warmUp_;
    std::size_t slack_;
    DWORD started_;
    ProcessFigures first_, atWarmUp_;
};

} // namespace testing_support
