#pragma once
// decodePng: the library's own PNG decoder (stb_image), for pictures that must not wait on
// an image codec's start-up. GDI+ decodes through the Windows Imaging Component on some
// systems (Wine among them), whose first use loads and starts two more DLLs: tens of
// milliseconds before a window's first paint.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace skinui {

// Pixels of a decoded PNG: rows from the top, four bytes a pixel (red, green, blue and a
// straight alpha), as SkinImage::createFromRgba takes them.
struct PngPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Largest width or height decodePng accepts; larger pictures are refused before their
// pixels are allocated.
inline constexpr int MaxPngDimension = 8192;

// Nothing when the bytes are not a PNG the decoder reads completely (another format, a
// damaged or truncated file, a picture over the size limit).
std::optional<PngPixels> decodePng(std::span<const std::uint8_t> bytes);

} // namespace skinui
