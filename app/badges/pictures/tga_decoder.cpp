#include "app/badges/pictures/tga_decoder.h"

#include "app/badges/pictures/stb_config.h"

#include <stb_image.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace yunti {

namespace {

// The bytes as the decoder's input stream. The decoder reads past the end of its input as
// zeros and carries on; the stream notes any such read, so a cut-off file is told apart from
// a whole one.
struct InputStream {
    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;
    bool readPastEnd = false;

    static int read(void* user, char* data, int size) {
        auto& self = *static_cast<InputStream*>(user);
        const std::size_t left = self.bytes.size() - self.position;
        const std::size_t count = std::min(left, static_cast<std::size_t>(std::max(size, 0)));
        if (count == 0 && size > 0)
            self.readPastEnd = true;
        std::memcpy(data, self.bytes.data() + self.position, count);
        self.position += count;
        return static_cast<int>(count);
    }
    static void skip(void* user, int count) {
        auto& self = *static_cast<InputStream*>(user);
        if (count < 0) {
            self.position -= std::min(self.position, static_cast<std::size_t>(-count));
            return;
        }
        const std::size_t left = self.bytes.size() - self.position;
        if (static_cast<std::size_t>(count) > left)
            self.readPastEnd = true;
        self.position += std::min(left, static_cast<std::size_t>(count));
    }
    static int atEnd(void* user) {
        const auto& self = *static_cast<InputStream*>(user);
        return self.position >= self.bytes.size();
    }
};

// What the header alone shows to be wrong: a picture too large to accept, or an uncompressed
// one with fewer bytes than its header promises. The decoder reads an uncompressed picture a
// row at a time and takes a short last row without a word, so the sizes are compared before
// it starts. (Compressed pictures are read a byte at a time, and the stream catches those.)
TgaFailure headerFault(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kHeaderBytes = 18;
    if (bytes.size() < kHeaderBytes)
        return TgaFailure::None; // the decoder's own header read finds that
    const auto word = [&](std::size_t at) {
        return static_cast<std::size_t>(bytes[at]) | static_cast<std::size_t>(bytes[at + 1]) << 8;
    };
    const std::size_t width = word(12), height = word(14);
    if (width > STBI_MAX_DIMENSIONS || height > STBI_MAX_DIMENSIONS)
        return TgaFailure::TooLarge;
    const std::uint8_t type = bytes[2];
    if (type != 1 && type != 2 && type != 3)
        return TgaFailure::None;
    const std::size_t idBytes = bytes[0];
    const std::size_t mapBytes = bytes[1] == 1 ? word(5) * ((bytes[7] + 7u) / 8) : 0;
    const std::size_t pixelBytes = width * height * ((bytes[16] + 7u) / 8);
    return bytes.size() < kHeaderBytes + idBytes + mapBytes + pixelBytes ? TgaFailure::Truncated
                                                                         : TgaFailure::None;
}

struct StbFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

} // namespace

TgaDecoding decodeTga(std::span<const std::uint8_t> bytes) {
    if (bytes.empty())
        return {std::nullopt, TgaFailure::Empty};
    if (bytes.size() > kMaxTgaBytes)
        return {std::nullopt, TgaFailure::TooLarge};

    if (const TgaFailure fault = headerFault(bytes); fault != TgaFailure::None)
        return {std::nullopt, fault};

    InputStream stream{bytes};
    const stbi_io_callbacks callbacks{&InputStream::read, &InputStream::skip, &InputStream::atEnd};
    int width = 0, height = 0, channels = 0;
    const std::unique_ptr<stbi_uc, StbFree> pixels(
        stbi_load_from_callbacks(&callbacks, &stream, &width, &height, &channels, 4));
    if (stream.readPastEnd)
        return {std::nullopt, TgaFailure::Truncated};
    if (!pixels)
        return {std::nullopt, TgaFailure::Unsupported};
    RgbaImage image{width, height, {}};
    image.pixels.assign(pixels.get(), pixels.get() + std::size_t{4} * width * height);
    return {std::move(image), TgaFailure::None};
}

} // namespace yunti
