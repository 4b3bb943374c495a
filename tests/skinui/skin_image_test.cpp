// SkinImage: decoding from bytes, the library's own PNG decoder, icons with and without their
// own alpha, frames and delays.

#include "skinui/library/library.h"
#include "skinui/skin_image/png_decoder.h"
#include "skinui/skin_image/skin_image.h"
#include "skinui/text_conversion.h"
#include "support/temp_folder.h"

#include "resource_ids.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

using skinui::SkinImage;
namespace gdip = Gdiplus::DllExports;
using Bytes = std::vector<std::uint8_t>;

// A 1 x 1 animated GIF of our own: a two-colour palette (red, blue) and three frames showing
// red, blue, red for 10, 20 and 30 hundredths of a second.
Bytes threeFrameGif() {
    // The lambda captures the vector by reference, so each call appends its bytes in order at the
    // end of the picture built so far.
    Bytes gif;
    auto append = [&gif](std::initializer_list<std::uint8_t> bytes) {
        for (std::uint8_t byte : bytes)
            gif.push_back(byte);
    };
    append({'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0}); // screen, 2 colours
    append({0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF});                   // red, blue
    append({0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 0x03, 0x01,
            0x00, 0x00, 0x00}); // loop for ever
    // The first and third frames share one LZW byte, so they show the same palette entry. Their
    // delays of 10, 20 and 30 are the values that AnimatedGifHasOneDelayPerFrame expects back
    // unchanged.
    const struct {
        std::uint8_t delay;
        std::uint8_t lzwFirstByte; // LZW codes clear, the palette index, end (3-bit codes)
    } frames[] = {{10, 0x44}, {20, 0x4C}, {30, 0x44}};
    for (const auto& frame : frames) {
        append({0x21, 0xF9, 0x04, 0x00, frame.delay, 0x00, 0x00, 0x00}); // graphic control
        append({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0});                       // 1 x 1 at (0, 0)
        append({0x02, 0x02, frame.lzwFirstByte, 0x01, 0x00});
    }
    append({0x3B});
    return gif;
}

// A width x height PNG encoded by GDI+, every pixel `argb`.
Bytes pngOf(int width, int height, Gdiplus::ARGB argb) {
    Gdiplus::GpBitmap* bitmap = nullptr;
    // A stride of 0 with no scan0 buffer makes GDI+ allocate the pixels itself. No status is
    // checked in this helper; callers such as DecodesPngAndGifAndKeepsTheirBlock assert that the
    // result is not empty.
    gdip::GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &bitmap);
    skinui::UniqueGpImage owner(bitmap);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            gdip::GdipBitmapSetPixel(bitmap, x, y, argb);
    const CLSID pngEncoder = {
        0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
    IStream* stream = nullptr;
    ::CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    skinui::UniqueComObject streamOwner(stream);
    gdip::GdipSaveImageToStream(bitmap, stream, &pngEncoder, nullptr);
    HGLOBAL memory = nullptr;
    ::GetHGlobalFromStream(stream, &memory);
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    // GlobalLock gives a readable pointer into the block. The bytes are copied into the vector
    // before the block is unlocked.
    const auto* data = static_cast<const std::uint8_t*>(::GlobalLock(memory));
    Bytes png(data, data + stat.cbSize.QuadPart);
    ::GlobalUnlock(memory);
    return png;
}

// Returns 0 when the object holds no handle or the query fails, because the format starts at 0 and
// is left unchanged.
Gdiplus::PixelFormat formatOf(const SkinImage& image) {
    Gdiplus::PixelFormat format = 0;
    gdip::GdipGetImagePixelFormat(image.handle(), &format);
    return format;
}

TEST(SkinImageBytes, DecodesPngAndGifAndKeepsTheirBlock) {
    SkinImage image;
    const Bytes png = pngOf(7, 5, 0xFF336699);
    ASSERT_FALSE(png.empty());
    ASSERT_NE(image.loadFromBytes(png), nullptr);
    EXPECT_EQ(image.width(), 7);
    EXPECT_EQ(image.height(), 5);
    EXPECT_EQ(image.pixel(3, 2), 0xFF336699u);
    // A picture loaded from bytes keeps its own copy of those bytes, which the next test relies on
    // after the caller's buffer is wiped.
    EXPECT_TRUE(image.holdsSourceMemory());

    const Bytes gif = threeFrameGif();
    ASSERT_NE(image.loadFromBytes(gif), nullptr) << "loading again replaces the first picture";
    EXPECT_EQ(image.width(), 1);
    EXPECT_TRUE(image.holdsSourceMemory());
    // Only the icon path with partial alpha sets the backing bitmap, so a GIF loaded from bytes
    // has none.
    EXPECT_FALSE(image.holdsBackingBitmap());
}

TEST(SkinImageBytes, PictureOutlivesTheCallersBytes) {
    SkinImage image;
    {
        Bytes gif = threeFrameGif();
        ASSERT_NE(image.loadFromBytes(gif), nullptr);
        std::fill(gif.begin(), gif.end(), std::uint8_t{0}); // the caller reuses its buffer
    }
    // GDI+ may read frames lazily: they come from the object's own copy.
    EXPECT_TRUE(image.selectFrame(1));
    // Frame 1 is the blue one, which is 0xFF0000FF in ARGB. Reading it succeeds even though the
    // caller's buffer is now all zero.
    EXPECT_EQ(image.pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(image.frameCount(), 3);
}

TEST(SkinImageFile, LoadsAFileWithAChinesePath) {
    // The folder and file names are not ASCII, so loadFromFile must take the UTF-8 produced by
    // toUtf8 back to the right wide path.
    testing_support::TempFolder folder(L"图片 folder");
    const std::wstring path = folder / L"徽章.png";
    testing_support::writeFile(path, pngOf(5, 6, 0xFF112233));
    SkinImage image;
    ASSERT_NE(image.loadFromFile(skinui::toUtf8(path)), nullptr);
    EXPECT_EQ(image.width(), 5);
    EXPECT_EQ(image.height(), 6);
    EXPECT_FALSE(image.holdsSourceMemory()) << "GDI+ keeps its own hold on the file";
    // A failed load returns nullptr and also drops the 5 x 6 picture that was held before, as the
    // null handle on the next line shows.
    EXPECT_EQ(image.loadFromFile(skinui::toUtf8(folder / L"missing.png")), nullptr);
    EXPECT_EQ(image.handle(), nullptr);
    image.dispose(); // releases the file before the folder goes
}

TEST(SkinImageBytes, EmptyOrNonImageBytesLeaveTheObjectEmpty) {
    const Bytes garbage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    // Only the 8-byte signature is kept, so the bytes begin like a PNG but contain no chunks.
    const Bytes truncatedPng = [] {
        Bytes png = pngOf(4, 4, 0xFF000000);
        png.resize(8); // the signature only
        return png;
    }();
    for (const Bytes& bytes : {Bytes{}, garbage, truncatedPng}) {
        SkinImage image;
        // Because a valid picture is loaded first, each check below tests that a failed load
        // empties an object that already holds a picture, not just a fresh one.
        image.loadFromBytes(pngOf(2, 2, 0xFFFFFFFF)); // a picture held before is released
        EXPECT_EQ(image.loadFromBytes(bytes), nullptr) << bytes.size() << " bytes";
        EXPECT_EQ(image.handle(), nullptr);
        EXPECT_FALSE(image.holdsSourceMemory());
        EXPECT_EQ(image.width(), 0);
        EXPECT_EQ(image.frameCount(), 0);
        EXPECT_FALSE(image.frameDelays());
    }
}

// Dispose on an object that is already empty must leave it empty and must not fail.
TEST(SkinImageBytes, DisposeTwiceIsHarmless) {
    SkinImage image;
    image.loadFromBytes(pngOf(3, 3, 0xFF00FF00));
    image.dispose();
    EXPECT_EQ(image.handle(), nullptr);
    EXPECT_FALSE(image.holdsSourceMemory());
    image.dispose();
    EXPECT_EQ(image.handle(), nullptr);
}

// Every pixel of the image in 32-bit ARGB, rows top to bottom.
std::vector<Gdiplus::ARGB> argbPixels(const SkinImage& image) {
    const int width = image.width(), height = image.height();
    // The product is taken in size_t, so width times height is not computed in int.
    std::vector<Gdiplus::ARGB> pixels(static_cast<std::size_t>(width) * height);
    const Gdiplus::GpRect whole(0, 0, width, height);
    Gdiplus::BitmapData data{};
    data.Width = static_cast<UINT>(width);
    data.Height = static_cast<UINT>(height);
    // Each row holds width pixels of 4 bytes with no padding, which matches the vector's layout.
    data.Stride = width * 4;
    data.PixelFormat = PixelFormat32bppARGB;
    data.Scan0 = pixels.data();
    auto* bitmap = static_cast<Gdiplus::GpBitmap*>(image.handle());
    // With ImageLockModeUserInputBuf, GDI+ converts the pixels into the caller's vector in
    // 32bppARGB. Images stored in other formats can therefore be compared pixel for pixel. An
    // empty image or a failed lock yields an empty vector, which callers treat as failure.
    if (pixels.empty() ||
        gdip::GdipBitmapLockBits(bitmap, &whole,
                                 Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                                 PixelFormat32bppARGB, &data) != Gdiplus::Ok)
        return {};
    gdip::GdipBitmapUnlockBits(bitmap, &data);
    return pixels;
}

// The program's own pictures (caption buttons, message icons, badges with soft edges) and
// a half-transparent one: the library's decoder must give exactly the pixels GDI+ gives.
TEST(SkinImagePng, OwnDecoderGivesTheSamePixelsAsGdiPlus) {
    std::vector<std::pair<std::string, Bytes>> pictures;
    for (int id : {IDR_CAPTION_BUTTONS, IDR_MESSAGE_ICONS, IDR_RANK_TARGET, IDR_BADGE(1),
                   IDR_BADGE(57), IDR_BADGE(103)}) {
        const auto bytes = skinui::moduleResource(id);
        ASSERT_FALSE(bytes.empty()) << "resource " << id;
        // The name travels with each picture so that a failing assertion says which resource
        // broke.
        pictures.emplace_back("resource " + std::to_string(id), Bytes(bytes.begin(), bytes.end()));
    }
    pictures.emplace_back("half-transparent", pngOf(5, 3, 0x80336699));

    for (const auto& [name, bytes] : pictures) {
        SkinImage own, byGdiPlus;
        // loadFromPng runs the library's own decoder, while loadFromBytes hands the same bytes to
        // GDI+.
        ASSERT_NE(own.loadFromPng(bytes), nullptr) << name;
        ASSERT_NE(byGdiPlus.loadFromBytes(bytes), nullptr) << name;
        EXPECT_EQ(formatOf(own), PixelFormat32bppARGB) << name;
        EXPECT_FALSE(own.holdsSourceMemory()) << name << ": the pixels are GDI+'s own";
        ASSERT_EQ(own.width(), byGdiPlus.width()) << name;
        ASSERT_EQ(own.height(), byGdiPlus.height()) << name;
        const auto ownPixels = argbPixels(own), gdiPlusPixels = argbPixels(byGdiPlus);
        ASSERT_FALSE(ownPixels.empty()) << name;
        // The comparison includes alpha, so the half-transparent picture checks that both decoders
        // give the same straight 0x80 alpha and colour.
        EXPECT_TRUE(ownPixels == gdiPlusPixels) << name;
        EXPECT_EQ(own.frameCount(), 1) << name;
    }
}

// Each pixel is given as R, G, B, A. The first pixel, FF 00 00 FF, becomes 0xFFFF0000, and the
// second, 00 FF 00 80, becomes 0x8000FF00 with its colour not scaled by alpha.
TEST(SkinImageCreate, FromRgbaRowsFromTheTopWithStraightAlpha) {
    // 2 x 2: red, half-transparent green / blue, transparent white.
    const Bytes rgba = {0xFF, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x80,
                        0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    SkinImage image;
    ASSERT_TRUE(image.createFromRgba(2, 2, rgba));
    EXPECT_EQ(formatOf(image), PixelFormat32bppARGB);
    EXPECT_EQ(argbPixels(image),
              (std::vector<Gdiplus::ARGB>{0xFFFF0000, 0x8000FF00, 0xFF0000FF, 0x00FFFFFF}));

    const struct {
        int width, height;
        std::size_t bytes;
    } wrong[] = {{2, 2, 15}, {2, 2, 17}, {3, 2, 16}, {0, 4, 0}, {2, -2, 16}};
    for (const auto& c : wrong) {
        image.createFromRgba(1, 1, Bytes(4, 0xFF)); // a picture held before is released
        EXPECT_FALSE(image.createFromRgba(c.width, c.height, Bytes(c.bytes, 0x7F)))
            << c.width << " x " << c.height << ", " << c.bytes << " bytes";
        EXPECT_EQ(image.handle(), nullptr);
    }
}

TEST(SkinImagePng, WhatTheOwnDecoderDoesNotReadGoesToGdiPlus) {
    SkinImage image;
    // The bytes are not a PNG, so loadFromPng falls back to GDI+. The result matches
    // loadFromBytes: three frames and a kept copy of the bytes.
    ASSERT_NE(image.loadFromPng(threeFrameGif()), nullptr) << "a GIF is decoded by GDI+";
    EXPECT_EQ(image.frameCount(), 3);
    EXPECT_TRUE(image.holdsSourceMemory());

    const Bytes garbage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    Bytes signatureOnly = pngOf(4, 4, 0xFF000000);
    signatureOnly.resize(8);
    // The first failing load also has to drop the GIF held from above.
    for (const Bytes& bytes : {Bytes{}, garbage, signatureOnly}) {
        EXPECT_EQ(image.loadFromPng(bytes), nullptr) << bytes.size() << " bytes";
        EXPECT_EQ(image.handle(), nullptr);
        EXPECT_FALSE(image.holdsSourceMemory());
    }
}

// A PNG's header with the given size, then the start of the real picture's data.
Bytes withHeaderSize(Bytes png, std::uint32_t width, std::uint32_t height) {
    // Signature (8), chunk length (4) and "IHDR" (4), then width and height, big-endian.
    for (int i = 0; i < 4; ++i) {
        // Byte i of each value is written most significant first. A width of 6 becomes 00 00 00
        // 06, and 0xFFFFFFFF becomes four 0xFF bytes.
        png[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
    }
    return png;
}

TEST(SkinImagePng, DecoderRefusesDamagedAndOversizedPictures) {
    const Bytes png = pngOf(6, 6, 0xFF112233);
    ASSERT_TRUE(skinui::decodePng(png)) << "the untouched picture decodes";
    Bytes cutInData = png;
    cutInData.resize(8 + 25 + 8 + 4); // signature, header chunk, 4 bytes of the pixel chunk
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"cut off in its pixel data", cutInData},
        {"wider than the limit", withHeaderSize(png, skinui::MaxPngDimension + 1, 6)},
        {"taller than the limit", withHeaderSize(png, 6, skinui::MaxPngDimension + 1)},
        {"4 billion pixels wide", withHeaderSize(png, 0xFFFFFFFFu, 1)},
        {"a GIF", threeFrameGif()},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(skinui::decodePng(c.bytes)) << c.name;
}

TEST(SkinImageFrames, AnimatedGifHasOneDelayPerFrame) {
    SkinImage gif;
    ASSERT_NE(gif.loadFromBytes(threeFrameGif()), nullptr);
    EXPECT_EQ(gif.frameCount(), 3);
    // The delays come back in hundredths of a second, exactly as written in the GIF.
    const auto delays = gif.frameDelays();
    ASSERT_TRUE(delays);
    EXPECT_EQ(*delays, (std::vector<std::int32_t>{10, 20, 30}));

    struct Case {
        int frame;
        bool selected;
        Gdiplus::ARGB color;
    };
    // Frames can be chosen in any order. Going back from frame 2 to frame 0 still shows red,
    // because both of those frames are red.
    for (const Case& c :
         {Case{1, true, 0xFF0000FF}, Case{2, true, 0xFFFF0000}, Case{0, true, 0xFFFF0000}}) {
        EXPECT_EQ(gif.selectFrame(c.frame), c.selected) << c.frame;
        EXPECT_EQ(gif.pixel(0, 0), c.color) << c.frame;
    }
    EXPECT_FALSE(gif.selectFrame(-1));
}

TEST(SkinImageFrames, PngHasOneFrameAndNoDelays) {
    SkinImage png;
    ASSERT_NE(png.loadFromBytes(pngOf(2, 2, 0xFF000000)), nullptr);
    EXPECT_EQ(png.frameCount(), 1);
    // A PNG has one frame but no delay data, so frameDelays gives nothing rather than a list.
    EXPECT_FALSE(png.frameDelays());
}

TEST(SkinImageCreate, Scan0HBitmapSetHandleAndRotate) {
    SkinImage image;
    ASSERT_TRUE(image.createFromScan0(6, 4));
    EXPECT_EQ(formatOf(image), PixelFormat32bppARGB);
    EXPECT_EQ(image.width(), 6);
    // A 90-degree turn swaps the sides, so the 6 x 4 picture becomes 4 x 6.
    image.rotateFlip(Gdiplus::Rotate90FlipNone);
    EXPECT_EQ(image.width(), 4);
    EXPECT_EQ(image.height(), 6);

    HDC screen = ::GetDC(nullptr);
    // The screen DC is needed only to create the bitmap, so it is released straight away. The
    // owner keeps the HBITMAP alive while createFromHBitmap reads it.
    skinui::UniqueGdiObject bitmap(::CreateCompatibleBitmap(screen, 9, 3));
    ::ReleaseDC(nullptr, screen);
    ASSERT_NE(image.createFromHBitmap(static_cast<HBITMAP>(bitmap.get())), nullptr);
    EXPECT_EQ(image.width(), 9);

    // setHandle over a picture leaves the old handle to whoever obtained it.
    Gdiplus::GpImage* previous = image.handle();
    Gdiplus::GpBitmap* adopted = nullptr;
    gdip::GdipCreateBitmapFromScan0(2, 8, 0, PixelFormat32bppARGB, nullptr, &adopted);
    image.setHandle(adopted);
    EXPECT_EQ(image.height(), 8);
    UINT previousWidth = 0;
    // The earlier 9-wide bitmap still answers its width, which shows that setHandle did not
    // dispose it. The test then disposes it itself.
    EXPECT_EQ(gdip::GdipGetImageWidth(previous, &previousWidth), Gdiplus::Ok);
    EXPECT_EQ(previousWidth, 9u);
    gdip::GdipDisposeImage(previous);
}

TEST(SkinImageCreate, EmptyObjectAnswersZero) {
    SkinImage image;
    EXPECT_EQ(image.width(), 0);
    EXPECT_EQ(image.height(), 0);
    EXPECT_EQ(image.pixel(0, 0), 0u);
    EXPECT_EQ(image.frameCount(), 0);
    EXPECT_FALSE(image.selectFrame(0));
    EXPECT_FALSE(image.frameDelays());
    // Rotating an empty object must do nothing, and the create calls on the next two lines must
    // reject null handles.
    image.rotateFlip(Gdiplus::Rotate90FlipNone);
    EXPECT_EQ(image.createFromIcon(nullptr), nullptr);
    EXPECT_EQ(image.createFromHBitmap(nullptr), nullptr);
}

// Icons of 16 x 16 built for the cases below. The mask is all 0 (every pixel shows).
constexpr int IconSize = 16;

skinui::UniqueIcon makeIcon(int bitsPerPixel, const std::function<std::uint32_t(int, int)>& argb) {
    // 16 x 16 x 2 / 8 gives 64 bytes. That is enough for the monochrome icon's 32-row mask of 2
    // bytes per row, and the first 32 bytes also serve as the 16-row mask of a colour icon.
    std::vector<std::uint8_t> maskBits(IconSize * IconSize * 2 / 8, 0);
    if (bitsPerPixel == 1) {
        // Monochrome: AND mask on top (0: show), XOR mask below (1: white).
        std::fill(maskBits.begin() + IconSize * IconSize / 8, maskBits.end(), 0xFF);
        skinui::UniqueGdiObject mask(::CreateBitmap(IconSize, IconSize * 2, 1, 1, maskBits.data()));
        // A null colour bitmap makes CreateIconIndirect treat the double-height mask as a
        // monochrome icon.
        ICONINFO info{TRUE, 0, 0, static_cast<HBITMAP>(mask.get()), nullptr};
        return skinui::UniqueIcon(::CreateIconIndirect(&info));
    }
    BITMAPINFO header{};
    header.bmiHeader.biSize = sizeof(header.bmiHeader);
    header.bmiHeader.biWidth = IconSize;
    // A negative height makes the DIB top-down, so memory row y is picture row y.
    header.bmiHeader.biHeight = -IconSize;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = static_cast<WORD>(bitsPerPixel);
    header.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    skinui::UniqueGdiObject color(
        ::CreateDIBSection(nullptr, &header, DIB_RGB_COLORS, &bits, nullptr, 0));
    // Rows are padded to a multiple of 4 bytes. At 24 bits, (384 + 31) / 32 * 4 gives 48 bytes,
    // and at 32 bits it gives 64.
    const int stride = ((IconSize * bitsPerPixel + 31) / 32) * 4;
    for (int y = 0; y < IconSize; ++y) {
        for (int x = 0; x < IconSize; ++x) {
            auto* row = static_cast<std::uint8_t*>(bits) + y * stride;
            const std::uint32_t value = argb(x, y);
            if (bitsPerPixel == 32) {
                // On little-endian memory the value 0xAARRGGBB is stored as B, G, R, A, which is
                // the order a 32-bit DIB uses.
                reinterpret_cast<std::uint32_t*>(row)[x] = value;
            } else {
                // A 24-bit DIB stores blue, green, red, and the alpha byte is dropped.
                row[x * 3] = value & 0xFF;
                row[x * 3 + 1] = (value >> 8) & 0xFF;
                row[x * 3 + 2] = (value >> 16) & 0xFF;
            }
        }
    }
    skinui::UniqueGdiObject mask(::CreateBitmap(IconSize, IconSize, 1, 1, maskBits.data()));
    ICONINFO info{TRUE, 0, 0, static_cast<HBITMAP>(mask.get()), static_cast<HBITMAP>(color.get())};
    // CreateIconIndirect copies the bitmaps, so both owners may delete theirs when this function
    // returns.
    return skinui::UniqueIcon(::CreateIconIndirect(&info));
}

std::uint32_t iconPixelWithHalfAlpha(int x, int y) {
    // Only (5, 3) has partial alpha. Adding x to the colour makes every column different, so a
    // shifted column would fail the pixel-by-pixel check.
    return x == 5 && y == 3 ? 0x80402010u : 0xFF102030u + static_cast<std::uint32_t>(x);
}

TEST(SkinImageIcon, IconsWithoutPartialAlphaAreConvertedByGdiplus) {
    struct Case {
        const char* name;
        int bitsPerPixel;
        std::uint32_t (*argb)(int, int);
        bool maskApplied; // GDI+ versions differ on icons that mix alpha 0 and 255
    };
    const Case cases[] = {
        {"24-bit", 24, [](int, int) { return 0x00336699u; }, true},
        {"monochrome", 1, nullptr, true},
        {"32-bit, alpha all 0", 32, [](int, int) { return 0x00336699u; }, true},
        {"32-bit, alpha all 255", 32, [](int, int) { return 0xFF336699u; }, true},
        {"32-bit, alpha 0 and 255", 32,
         [](int x, int) { return x < 8 ? 0x00336699u : 0xFF336699u; }, false},
    };
    for (const Case& c : cases) {
        skinui::UniqueIcon icon = makeIcon(
            c.bitsPerPixel, c.argb ? c.argb : [](int, int) { return 0u; });
        ASSERT_TRUE(icon) << c.name;
        SkinImage image;
        ASSERT_NE(image.createFromIcon(icon.get()), nullptr) << c.name;
        // These icons go through GDI+'s own conversion, so no backing bitmap is kept.
        EXPECT_FALSE(image.holdsBackingBitmap()) << c.name;
        EXPECT_EQ(image.width(), IconSize) << c.name;
        EXPECT_EQ(image.height(), IconSize) << c.name;
        // The mask (all "show") is applied: every pixel is opaque.
        if (c.maskApplied) {
            // The alpha check is skipped only for the mixed 0-and-255 icon, where GDI+ results
            // vary.
            EXPECT_EQ(image.pixel(4, 4) >> 24, 0xFFu) << c.name;
        }
    }
}

TEST(SkinImageIcon, PartlyTransparentIconKeepsItsOwnAlpha) {
    skinui::UniqueIcon icon = makeIcon(32, iconPixelWithHalfAlpha);
    ASSERT_TRUE(icon);
    SkinImage image;
    ASSERT_NE(image.createFromIcon(icon.get()), nullptr);
    // Partial alpha keeps the icon's own 32-bit pixels in a backing bitmap, so the loop below
    // finds 0x80402010 unchanged at (5, 3).
    EXPECT_TRUE(image.holdsBackingBitmap());
    EXPECT_FALSE(image.holdsSourceMemory());
    EXPECT_EQ(formatOf(image), PixelFormat32bppARGB);
    ASSERT_EQ(image.width(), IconSize);
    ASSERT_EQ(image.height(), IconSize);
    for (int y = 0; y < IconSize; ++y)
        for (int x = 0; x < IconSize; ++x)
            ASSERT_EQ(image.pixel(x, y), iconPixelWithHalfAlpha(x, y)) << x << "," << y;

    // Loading something else releases the backing bitmap along with the picture.
    image.createFromScan0(1, 1);
    // Creating a new picture must release the backing bitmap along with the old one, and dispose
    // must do the same.
    EXPECT_FALSE(image.holdsBackingBitmap());
    image.createFromIcon(icon.get());
    image.dispose();
    EXPECT_FALSE(image.holdsBackingBitmap());
    EXPECT_EQ(image.handle(), nullptr);
}

} // namespace
