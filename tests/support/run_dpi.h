#pragma once
// The DPI a test program runs at: the system's, which the Wine prefix gives every program.
// tools/test.sh runs the dpi-labelled tests at 96, 120, 144 and 192 DPI and says which one
// it set up in YUNTI_TEST_DPI; a prefix that did not take it fails here instead of letting
// the run pass at 96.

#include "skinui/library/dpi.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace testing_support {

inline int runDpi() {
    const int dpi = skinui::systemDpi();
    if (const char* expected = std::getenv("YUNTI_TEST_DPI"))
        EXPECT_EQ(dpi, std::atoi(expected)) << "the Wine prefix did not take the DPI asked for";
    return dpi;
}

} // namespace testing_support
