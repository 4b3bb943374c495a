/*
 * Pixel helpers for RgbaImage buffers: reading one pixel as ARGB, rescaling through
 * skinui::resamplePixels, cutting a centred part out of a transparent margin, and testing for any
 * pixel that is not opaque. The scaling and cutting helpers first check that the buffer holds
 * width x height x 4 bytes.
 */
#include "app/badges/pictures/rgba_image.h"

#include "skinui/skin_image/scaled_picture.h"

#include <cstddef>

namespace yunti {

std::uint32_t RgbaImage::argb(int x, int y) const {
    // The bytes are stored as R, G, B, A; they are rearranged so that alpha lands in the top byte.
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
    // The source stride is width x 4 bytes: rows are packed without padding.
    if (!skinui::resamplePixels(image.pixels.data(), image.width, image.height, image.width * 4,
                                result.pixels.data(), width, height))
        return std::nullopt;
    return result;
}

std::optional<RgbaImage> cutToTransparentMargin(const RgbaImage& image, int width, int height) {
    if (width < 1 || height < 1 || image.width < width || image.height < height ||
        (image.width == width && image.height == height) ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        return std::nullopt;
    // An odd difference leaves the extra column or row on the right or bottom: cutting 32 to 29
    // gives left 1 and a right margin of 2.
    const int left = (image.width - width) / 2, top = (image.height - height) / 2;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const bool inside = x >= left && x < left + width && y >= top && y < top + height;
            // Any pixel outside the kept part with nonzero alpha rules the cut out.
            if (!inside && (image.argb(x, y) >> 24) != 0)
                return std::nullopt;
        }
    RgbaImage cut{width, height, {}};
    cut.pixels.reserve(std::size_t{4} * width * height);
    for (int y = top; y < top + height; ++y) {
        const auto row =
            image.pixels.begin() + (static_cast<std::ptrdiff_t>(y) * image.width + left) * 4;
        cut.pixels.insert(cut.pixels.end(), row, row + std::ptrdiff_t{4} * width);
    }
    return cut;
}

bool hasTransparency(const RgbaImage& image) {
    // Only the alpha bytes, every fourth from index 3, are read; an empty image counts as opaque.
    for (std::size_t i = 3; i < image.pixels.size(); i += 4)
        if (image.pixels[i] != 255)
            return true;
    return false;
}

} // namespace yunti
