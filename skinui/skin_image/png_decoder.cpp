#include "skinui/skin_image/png_decoder.h"

#include <climits>
#include <memory>
#include <cstring>

// stb_image's implementation, private to this file (STB_IMAGE_STATIC): the program holds
// another, built for TGA files only, and the two must not meet at link time.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 8192
#include <stb_image.h>

namespace skinui {

static_assert(STBI_MAX_DIMENSIONS == MaxPngDimension);

namespace {

constexpr std::uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

struct StbPixelsDeleter {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

} // namespace

std::optional<PngPixels> decodePng(std::span<const std::uint8_t> bytes) {
    // Only a PNG: stb would also take what merely looks like one of its other formats.
    if (bytes.size() < sizeof PngSignature || bytes.size() > INT_MAX ||
        std::memcmp(bytes.data(), PngSignature, sizeof PngSignature) != 0)
        return std::nullopt;
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<stbi_uc, StbPixelsDeleter> rgba(stbi_load_from_memory(
        bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4));
    if (!rgba || width <= 0 || height <= 0)
        return std::nullopt;

    PngPixels pixels;
    pixels.width = width;
    pixels.height = height;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    pixels.bgra.resize(count * 4);
    const stbi_uc* from = rgba.get();
    std::uint8_t* to = pixels.bgra.data();
    for (std::size_t i = 0; i < count; ++i, from += 4, to += 4) {
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
        to[3] = from[3];
    }
    return pixels;
}

} // namespace skinui
