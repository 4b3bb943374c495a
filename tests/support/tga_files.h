#pragma once
// TGA files for the fixtures of the badge tests and benchmarks: uncompressed true-colour
// pictures, bottom row first as the client's files are, with or without alpha.

#include <cstdint>
#include <vector>

namespace testing_support {

// An uncompressed 32-bit (or, without alpha, 24-bit) TGA of width x height; `argb` holds
// the pixels as 0xAARRGGBB, rows from the top.
std::vector<std::uint8_t> tgaFile(int width, int height, const std::vector<std::uint32_t>& argb,
                                  bool withAlpha = true);

// A picture of one colour.
std::vector<std::uint8_t> solidTga(int width, int height, std::uint32_t argb,
                                   bool withAlpha = true);

} // namespace testing_support
