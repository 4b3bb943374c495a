#pragma once
// Decoding a TGA picture (the client's badge files) from bytes in memory, with limits that
// make a hostile or damaged file a refusal rather than a crash or a huge allocation.

#include "app/badges/pictures/rgba_image.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace yunti {

// The largest TGA accepted: room for a 1024 x 1024 picture of 32 bits, its palette, its
// identification field and its footer. Readers check a file's size against it before they
// read it.
inline constexpr std::size_t kMaxTgaBytes = std::size_t{5} << 20;

// Why a TGA was refused.
enum class TgaFailure {
    None,
    Empty,
    TooLarge,    // more bytes than kMaxTgaBytes, or wider or taller than 1024 pixels
    Truncated,   // the header or the picture needs bytes beyond the end
    Unsupported, // not a TGA the decoder reads: type, depth, a colour map without entries
};

struct TgaDecoding {
    std::optional<RgbaImage> image; // set exactly when failure is None
    TgaFailure failure = TgaFailure::None;
};

// Decodes uncompressed and run-length-encoded true-colour, grey and colour-mapped TGAs in
// either row order. A file that ends before its last pixel is refused, not padded.
TgaDecoding decodeTga(std::span<const std::uint8_t> bytes);

} // namespace yunti
