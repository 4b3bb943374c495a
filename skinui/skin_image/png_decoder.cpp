#include "skinui/skin_image/png_decoder.h"

#include <climits>
#include <cstring>
#include <memory>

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

    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    return PngPixels{width, height, std::vector<std::uint8_t>(rgba.get(), rgba.get() + size)};
}

} // namespace skinui
