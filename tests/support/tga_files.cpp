#include "support/tga_files.h"

#include <cstddef>

namespace testing_support {

std::vector<std::uint8_t> tgaFile(int width, int height, const std::vector<std::uint32_t>& argb,
                                  bool withAlpha) {
    const auto byte = [](std::uint32_t value, int shift) {
        return static_cast<std::uint8_t>(value >> shift);
    };
    // The 18-byte header: no identification field, no colour map, uncompressed true-colour
    // (type 2), origin (0, 0), the size, the depth, and the alpha bits with the origin at the
    // bottom left.
    std::vector<std::uint8_t> file(18, 0);
    file[2] = 2;
    file[12] = byte(width, 0);
    file[13] = byte(width, 8);
    file[14] = byte(height, 0);
    file[15] = byte(height, 8);
    file[16] = static_cast<std::uint8_t>(withAlpha ? 32 : 24);
    file[17] = static_cast<std::uint8_t>(withAlpha ? 8 : 0);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = argb[static_cast<std::size_t>(y) * width + x];
            file.insert(file.end(), {byte(pixel, 0), byte(pixel, 8), byte(pixel, 16)});
            if (withAlpha)
                file.push_back(byte(pixel, 24));
        }
    }
    return file;
}

std::vector<std::uint8_t> solidTga(int width, int height, std::uint32_t argb, bool withAlpha) {
    return tgaFile(width, height,
                   std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, argb),
                   withAlpha);
}

} // namespace testing_support
