#pragma once
// RgbaImage: decoded pixels in memory, independent of GDI+, so that pictures can be decoded
// and scaled away from the user-interface thread.

#include <cstdint>
#include <optional>
#include <vector>

namespace yunti {

struct RgbaImage {
    int width = 0;
    int height = 0;
    // Rows from the top, four bytes a pixel: red, green, blue and a straight (not
    // premultiplied) alpha.
    std::vector<std::uint8_t> pixels;

    // The pixel at (x, y) as 0xAARRGGBB.
    std::uint32_t argb(int x, int y) const;
    bool operator==(const RgbaImage&) const = default;
};

// `image` resampled to width x height with a Mitchell filter in linear light, its colours
// weighted by their alpha (no dark fringe at transparent edges). The same size gives a
// copy. Nothing for an empty image or a size below 1.
std::optional<RgbaImage> scaledImage(const RgbaImage& image, int width, int height);

// The centred width x height part of `image`, when everything outside it is fully
// transparent: the picture at that size without resampling it. Nothing otherwise, or when
// the image is not larger than that.
std::optional<RgbaImage> cutToTransparentMargin(const RgbaImage& image, int width, int height);

// Whether some pixel of the image is not fully opaque: a picture with a transparent ground.
bool hasTransparency(const RgbaImage& image);

} // namespace yunti
