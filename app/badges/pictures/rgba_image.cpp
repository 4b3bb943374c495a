#include "app/badges/pictures/rgba_image.h"

#include "app/badges/pictures/stb_config.h"

#include <stb_image_resize.h>

#include <cstddef>

namespace yunti {

std::uint32_t RgbaImage::argb(int x, int y) const {
    const std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    return static_cast<std::uint32_t>(p[3]) << 24 | static_cast<std::uint32_t>(p[0]) << 16 |
           static_cast<std::uint32_t>(p[1]) << 8 | p[2];
}

std::optional<RgbaImage> scaledImage(const RgbaImage& image, int width, int height) {
    if (image.width < 1 || image.height < 1 || width < 1 || height < 1 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        return std::nullopt;
    if (image.width == width && image.height == height)
        return image;
    RgbaImage result{width, height, std::vector<std::uint8_t>(std::size_t{4} * width * height)};
    // Four channels, the alpha in the fourth; the library weights colours by it.
    if (!stbir_resize_uint8_srgb(image.pixels.data(), image.width, image.height, 0,
                                 result.pixels.data(), width, height, 0, 4, 3, 0))
        return std::nullopt;
    return result;
}

} // namespace yunti
