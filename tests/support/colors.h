#pragma once
// The one colour tolerance of the tests. Colours come back from the screen or a buffer a
// unit or two off what was asked for: the skin library draws with alpha 254, so channels
// land one lower after premultiplying, and scaling and blending round.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ios>

namespace testing_support {

// Whether each of the red, green and blue channels of a pixel (0xAARRGGBB, alpha ignored)
// lies within `tolerance` of 0xRRGGBB.
inline ::testing::AssertionResult colorNear(std::uint32_t pixel, std::uint32_t rgb,
                                            int tolerance = 2) {
    for (int shift : {0, 8, 16}) {
        const int got = static_cast<int>((pixel >> shift) & 0xFF);
        const int wanted = static_cast<int>((rgb >> shift) & 0xFF);
        if (std::abs(got - wanted) > tolerance)
            return ::testing::AssertionFailure()
                   << std::hex << "pixel " << pixel << " is not near " << rgb;
    }
    return ::testing::AssertionSuccess();
}

// The same for all four channels of two 0xAARRGGBB colours: for decoded pictures, whose
// alpha counts.
inline ::testing::AssertionResult argbNear(std::uint32_t pixel, std::uint32_t argb,
                                           int tolerance = 2) {
    if (!colorNear(pixel, argb, tolerance) ||
        std::abs(static_cast<int>(pixel >> 24) - static_cast<int>(argb >> 24)) > tolerance)
        return ::testing::AssertionFailure()
               << std::hex << "pixel " << pixel << " is not near " << argb;
    return ::testing::AssertionSuccess();
}

} // namespace testing_support
