// The client's badge pictures: TGA decoding (well-formed files of every kind a client may
// hold, and a table of damaged and hostile ones), scaling to a picker's box, and where
// ClientBadges takes a rank's picture from (kept originals first, then the client's file).

#include "app/badges/pictures/client_badges.h"
#include "app/badges/pictures/rgba_image.h"
#include "app/badges/pictures/tga_decoder.h"
#include "skinui/text_conversion.h"
#include "skinui/unique_handle.h"
#include "support/temp_folder.h"
#include "support/tga_files.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace yunti;
using namespace testing_support;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Packed ARGB with alpha in the top byte, the form RgbaImage::argb returns in these tests; kClear
// is fully transparent black.
constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;
constexpr std::uint32_t kWhite = 0xFFFFFFFF, kClear = 0x00000000;

// An 18-byte TGA header.
Bytes header(std::uint8_t type, int width, int height, std::uint8_t bits,
             std::uint8_t descriptor = 0, std::uint8_t colourMapType = 0, int mapLength = 0,
             std::uint8_t mapBits = 0, std::uint8_t idLength = 0) {
    // lo and hi split a value into the little-endian byte pair TGA stores, so width 1025 (0x0401)
    // becomes 0x01 then 0x04; bits above 16 are dropped.
    auto lo = [](int v) { return static_cast<std::uint8_t>(v & 0xFF); };
    auto hi = [](int v) { return static_cast<std::uint8_t>((v >> 8) & 0xFF); };
    // Field order: ID length, colour-map type, image type, two zero bytes of first map index, map
    // length, map entry bits, four zero bytes of x and y origin, width, height, pixel depth,
    // descriptor (0x20 marks top row first, low bits the alpha depth, so 0x28 is top-first with 8
    // alpha bits).
    return {idLength,      colourMapType, type,       0,          0,    lo(mapLength),
            hi(mapLength), mapBits,       0,          0,          0,    0,
            lo(width),     hi(width),     lo(height), hi(height), bits, descriptor};
}

// The left operand is taken by value and extended, so file pieces chain as header(...) +
// Bytes{...} + footer without touching the originals.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes repeated(std::size_t count, std::uint8_t value) {
    return Bytes(count, value);
}

// Walks rows from y = 0 and columns from x = 0, so the list lines up with expected pixels written
// top row first.
std::vector<std::uint32_t> pixelsOf(const RgbaImage& image) {
    std::vector<std::uint32_t> result;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            result.push_back(image.argb(x, y));
    return result;
}

// Channels within `tolerance` of each other.
bool similar(std::uint32_t a, std::uint32_t b, int tolerance = 2) {
    // All four 8-bit channels, alpha included, are compared; at the default tolerance a difference
    // of 3 in any one channel fails.
    for (int shift = 0; shift < 32; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xFF),
                  cb = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > tolerance)
            return false;
    }
    return true;
}

// --- decoding ---

TEST(TgaDecoding, ReadsEveryKindOfWellFormedFile) {
    // 2 x 2 pictures; the expected pixels are rows from the top.
    const Bytes footer =
        Bytes{0, 0, 0, 0, 0, 0, 0, 0} + Bytes{'T', 'R', 'U', 'E', 'V', 'I', 'S', 'I', 'O',
                                              'N', '-', 'X', 'F', 'I', 'L', 'E', '.', 0};
    // Pixel bytes are blue, green, red, alpha, so {0, 0, 255, 255} is red. A packet byte with the
    // high bit set is a run of its low 7 bits plus one: 0x82 repeats one pixel three times, 0x00
    // is one raw pixel, and 0xFF asks for 128 copies of a picture that holds two. The palette's
    // entries are BGR, so indices 1, 0, 1 give blue, red, blue. The footer is eight zero offset
    // bytes and the signature.
    struct Case {
        const char* name;
        Bytes file;
        int width, height;
        std::vector<std::uint32_t> expected;
    } cases[] = {
        {"32-bit, bottom row first (as the client's files)",
         tgaFile(2, 2, {kRed, kGreen, kBlue, 0x80FFFFFF}),
         2,
         2,
         {kRed, kGreen, kBlue, 0x80FFFFFF}},
        {"24-bit without alpha is opaque",
         tgaFile(2, 2, {kRed, kGreen, kBlue, kWhite}, false),
         2,
         2,
         {kRed, kGreen, kBlue, kWhite}},
        {"32-bit, top row first",
         header(2, 2, 1, 32, 0x28) + Bytes{0, 0, 255, 255, 0, 255, 0, 255},
         2,
         1,
         {kRed, kGreen}},
        {"identification field and the TGA 2.0 footer",
         header(2, 1, 1, 32, 8, 0, 0, 0, 3) + Bytes{'i', 'd', '!'} + Bytes{255, 0, 0, 255} + footer,
         1,
         1,
         {kBlue}},
        {"run-length encoded: a run of three, then one raw pixel",
         header(10, 2, 2, 32, 0x28) + Bytes{0x82, 0, 0, 255, 255, 0x00, 255, 0, 0, 255},
         2,
         2,
         {kRed, kRed, kRed, kBlue}},
        {"a run longer than the picture fills it and no more",
         header(10, 2, 1, 24, 0x20) + Bytes{0xFF, 0, 255, 0},
         2,
         1,
         {kGreen, kGreen}},
        {"colour-mapped, 8-bit indices into a 24-bit palette",
         header(1, 3, 1, 8, 0x20, 1, 2, 24) + Bytes{0, 0, 255, 255, 0, 0} + Bytes{1, 0, 1},
         3,
         1,
         {kBlue, kRed, kBlue}},
        {"grey", header(3, 2, 1, 8, 0x20) + Bytes{0, 255}, 2, 1, {0xFF000000, kWhite}},
    };
    // An ASSERT failure returns from the whole test, so cases after the first failing one go
    // unchecked; SCOPED_TRACE names which one failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TgaDecoding decoded = decodeTga(c.file);
        // The reason is asserted before the image, and the image is dereferenced only after both
        // pass.
        ASSERT_EQ(decoded.failure, TgaFailure::None);
        ASSERT_TRUE(decoded.image);
        EXPECT_EQ(decoded.image->width, c.width);
        EXPECT_EQ(decoded.image->height, c.height);
        EXPECT_EQ(pixelsOf(*decoded.image), c.expected);
    }
}

// Damaged and hostile files are refused with a reason, never decoded into padding, never
// with an allocation of their claimed size.
TEST(TgaDecoding, RefusesDamagedAndHostileFiles) {
    // The cut cases are prefixes of this 32 x 32 file: 10 bytes ends inside the 18-byte header,
    // and 18 + 32 * 16 * 4 ends after 16 of the 32 rows of 4-byte pixels.
    const Bytes whole = tgaFile(32, 32, std::vector<std::uint32_t>(32 * 32, kRed));
    // The size cases must be refused from the header alone (65535 x 65535 backed by 64 bytes), for
    // width above 1024, and for a file longer than kMaxTgaBytes; 0x7F opens a raw packet of 128
    // pixels with 8 bytes behind it, 0x83 a run of four with no pixel.
    struct Case {
        const char* name;
        Bytes file;
        TgaFailure expected;
    } cases[] = {
        {"empty", {}, TgaFailure::Empty},
        {"header cut off", Bytes(whole.begin(), whole.begin() + 10), TgaFailure::Truncated},
        {"header only", Bytes(whole.begin(), whole.begin() + 18), TgaFailure::Truncated},
        {"pixels cut off half-way", Bytes(whole.begin(), whole.begin() + 18 + 32 * 16 * 4),
         TgaFailure::Truncated},
        {"last byte missing", Bytes(whole.begin(), whole.end() - 1), TgaFailure::Truncated},
        {"65535 x 65535", header(2, 65535, 65535, 32) + repeated(64, 0), TgaFailure::TooLarge},
        {"1025 wide", header(2, 1025, 1, 32) + repeated(1025 * 4, 0), TgaFailure::TooLarge},
        {"larger than any badge file", header(2, 1024, 1024, 32) + repeated(kMaxTgaBytes, 0),
         TgaFailure::TooLarge},
        {"no width", header(2, 0, 4, 32) + repeated(64, 0), TgaFailure::Unsupported},
        {"run-length packets past the end of the file",
         header(10, 16, 16, 32) + Bytes{0x7F, 1, 2, 3, 4, 5, 6, 7, 8}, TgaFailure::Truncated},
        {"a repeat packet without its pixel", header(10, 4, 4, 32) + Bytes{0x83},
         TgaFailure::Truncated},
        {"colour-mapped without palette entries", header(1, 2, 2, 8, 0, 1, 0, 24) + repeated(4, 0),
         TgaFailure::Unsupported},
        {"colour-mapped type without a colour map", header(1, 2, 2, 8) + repeated(4, 0),
         TgaFailure::Unsupported},
        {"palette cut off", header(1, 2, 2, 8, 0, 1, 200, 24) + repeated(30, 0),
         TgaFailure::Truncated},
        {"7 bits a pixel", header(2, 2, 2, 7) + repeated(16, 0), TgaFailure::Unsupported},
        {"not a TGA (a PNG signature)",
         Bytes{0x89, 'P', 'N', 'G', 13, 10, 26, 10} + repeated(40, 0), TgaFailure::Unsupported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TgaDecoding decoded = decodeTga(c.file);
        // Both the reason and the missing image are required, so a partial picture returned
        // alongside a failure also fails.
        EXPECT_EQ(decoded.failure, c.expected);
        EXPECT_FALSE(decoded.image);
    }
}

// --- scaling ---

TEST(BadgeScaling, KeepsColoursPlacesAndTransparentSurroundings) {
    {
        SCOPED_TRACE("one colour stays that colour");
        // Reducing 32 to 30 is not a whole ratio, so every output pixel blends neighbours; a
        // uniform source must still come out within 2 per channel.
        const RgbaImage solid = *decodeTga(solidTga(32, 32, 0xFF3366CC)).image;
        const std::optional<RgbaImage> scaled = scaledImage(solid, 30, 30);
        ASSERT_TRUE(scaled);
        ASSERT_EQ(scaled->width, 30);
        ASSERT_EQ(scaled->height, 30);
        for (std::uint32_t pixel : pixelsOf(*scaled))
            ASSERT_TRUE(similar(pixel, 0xFF3366CC)) << std::hex << pixel;
    }
    {
        SCOPED_TRACE("black left half, white right half: not mirrored, not turned");
        // In halves, x is i % 32, so the left 16 columns are black; in top, the first 32 * 16
        // entries are the first 16 rows given to tgaFile, which decode as the top rows.
        std::vector<std::uint32_t> halves(32 * 32);
        for (int i = 0; i < 32 * 32; ++i)
            halves[i] = (i % 32) < 16 ? 0xFF000000 : kWhite;
        std::vector<std::uint32_t> top(32 * 32, kWhite);
        for (int i = 0; i < 32 * 16; ++i)
            top[i] = 0xFF000000;
        const RgbaImage left = *scaledImage(*decodeTga(tgaFile(32, 32, halves)).image, 30, 30);
        // Both ends of the middle row are sampled: a mirror swaps them, and the vertical pair on
        // the second picture catches a flip or a turn.
        EXPECT_TRUE(similar(left.argb(0, 15), 0xFF000000));
        EXPECT_TRUE(similar(left.argb(29, 15), kWhite));
        const RgbaImage upper = *scaledImage(*decodeTga(tgaFile(32, 32, top)).image, 30, 30);
        EXPECT_TRUE(similar(upper.argb(15, 0), 0xFF000000));
        EXPECT_TRUE(similar(upper.argb(15, 29), kWhite));
    }
    {
        SCOPED_TRACE("a red disc on a clear surround: clear corners, no dark fringe");
        std::vector<std::uint32_t> disc(32 * 32, kClear);
        // Pixels whose centre lies within 12 of (15.5, 15.5) are red; corners lie about 22 away,
        // so they stay clear and must keep alpha 0 after scaling.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if ((x - 15.5) * (x - 15.5) + (y - 15.5) * (y - 15.5) < 12 * 12)
                    disc[y * 32 + x] = kRed;
        const RgbaImage scaled = *scaledImage(*decodeTga(tgaFile(32, 32, disc)).image, 30, 30);
        EXPECT_EQ(scaled.argb(0, 0) >> 24, 0u);
        EXPECT_EQ(scaled.argb(29, 29) >> 24, 0u);
        EXPECT_TRUE(similar(scaled.argb(15, 15), kRed));
        // Where alpha exceeds 8 the colour, forced opaque, must stay within 12 of red; blending
        // red with the clear black surround without weighting by alpha would pull edge pixels
        // toward black.
        for (std::uint32_t pixel : pixelsOf(scaled))
            if ((pixel >> 24) > 8) { // colour is meaningful where something is seen
                ASSERT_TRUE(similar(pixel | 0xFF000000, kRed, 12)) << std::hex << pixel;
            }
    }
    {
        SCOPED_TRACE("the same size is a copy; nothing for nothing");
        const RgbaImage picture = *decodeTga(tgaFile(2, 2, {kRed, kGreen, kBlue, kClear})).image;
        // Equal size gives an equal image; an empty source or a zero width gives no image at all.
        EXPECT_EQ(scaledImage(picture, 2, 2), picture);
        EXPECT_FALSE(scaledImage(RgbaImage{}, 30, 30));
        EXPECT_FALSE(scaledImage(picture, 0, 30));
    }
}

// --- ClientBadges ---

class ClientFolder {
  public:
    // The folder name mixes non-ASCII characters and a space, so dir() must carry them through
    // UTF-8; the rez\UI\class folder and a QQLogin.exe marker are made at construction.
    ClientFolder() : folder_(L"客户端 CF") {
        makeFolders(folder_ / L"rez\\UI\\class");
        writeFile(folder_ / L"QQLogin.exe", std::string("marker"));
    }
    // ClientBadges is built from this UTF-8 string, while the files are written through the wide
    // path.
    std::string dir() const { return skinui::toUtf8(folder_.path()); }
    std::wstring file(const std::wstring& name) const {
        return folder_ / (L"rez\\UI\\class\\" + name);
    }
    void write(const std::wstring& name, const Bytes& bytes) const { writeFile(file(name), bytes); }

  private:
    TempFolder folder_;
};

// Samples (width / 2, height / 2), (15, 15) in a 30 box; no image gives nullopt, so "no badge"
// compares directly against an expected nullopt.
std::optional<std::uint32_t> centreOf(const std::optional<RgbaImage>& image) {
    if (!image)
        return std::nullopt;
    return image->argb(image->width / 2, image->height / 2);
}

TEST(ClientBadges, TakesClass32FromTheClientScaledToTheBox) {
    ClientFolder client;
    // One rank's three files in different colours show which was taken: a red centre means
    // class_12, not the 100-pixel BigClass_12 or the 17-pixel sclass_12.
    client.write(L"BigClass_12.tga", solidTga(100, 100, kGreen, false));
    client.write(L"class_12.tga", solidTga(32, 32, kRed));
    client.write(L"sclass_12.tga", solidTga(17, 17, kBlue));
    const ClientBadges badges(client.dir());
    const std::optional<RgbaImage> badge = badges.badge(12, 30);
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->width, 30);
    EXPECT_EQ(badge->height, 30);
    EXPECT_TRUE(similar(*centreOf(badge), kRed));
    // The same relative path is what the original-bytes callback is asked for in a later test.
    EXPECT_EQ(ClientBadges::relativePath(12), L"rez\\UI\\class\\class_12.tga");
}

// A 32 x 32 badge whose art is a 30 x 30 checkerboard on a transparent 1-pixel margin: cut
// to a 30 x 30 box it must come out pixel for pixel, resampled it would be grey.
std::vector<std::uint32_t> checkerOnTransparentMargin() {
    // White where x + y is odd, black elsewhere, so neighbours always differ and any blending of
    // two of them is grey.
    std::vector<std::uint32_t> pixels(32 * 32, kClear);
    for (int y = 1; y < 31; ++y)
        for (int x = 1; x < 31; ++x)
            pixels[static_cast<std::size_t>(y) * 32 + x] = (x + y) % 2 ? kWhite : 0xFF000000;
    return pixels;
}

TEST(ClientBadges, ChoosesThePictureByTheBoxsSizeOnTheScreen) {
    ClientFolder client;
    client.write(L"class_1.tga", tgaFile(32, 32, checkerOnTransparentMargin()));
    client.write(L"class_2.tga", solidTga(32, 32, kRed)); // its art reaches the edges
    // Rank 3's big picture is a badge on a transparent ground, rank 4's an opaque card.
    std::vector<std::uint32_t> cutOut(100 * 100, kClear);
    // Green fills only the square from 10 to 89, leaving a 10-pixel transparent border; the cases
    // below require this BigClass_3 to be taken and the opaque BigClass_4 to be passed over.
    for (int y = 10; y < 90; ++y)
        for (int x = 10; x < 90; ++x)
            cutOut[static_cast<std::size_t>(y) * 100 + x] = kGreen;
    for (int rank : {3, 4})
        client.write(L"class_" + std::to_wstring(rank) + L".tga", solidTga(32, 32, kRed));
    client.write(L"BigClass_3.tga", tgaFile(100, 100, cutOut));
    client.write(L"BigClass_4.tga", solidTga(100, 100, kBlue, false));
    const ClientBadges badges(client.dir());

    {
        SCOPED_TRACE("a margin that is transparent: cut, not resampled");
        const std::optional<RgbaImage> badge = badges.badge(1, 30);
        ASSERT_TRUE(badge);
        // The expected pixels are the inner 30 x 30 square of the 32 x 32 source, so equality
        // shows the margin was cut off, not the picture resampled.
        std::vector<std::uint32_t> inner;
        for (int y = 1; y < 31; ++y)
            for (int x = 1; x < 31; ++x)
                inner.push_back(checkerOnTransparentMargin()[static_cast<std::size_t>(y) * 32 + x]);
        EXPECT_EQ(pixelsOf(*badge), inner);
    }
    // Boxes of 45 and 60 exceed 32 and may take a big picture that has transparency; a box of 30
    // never does.
    struct Case {
        int rank, size;
        std::uint32_t centre;
        const char* why;
    } cases[] = {
        {2, 30, kRed, "art to the edges: class_ reduced"},
        {3, 30, kRed, "a box of 32 or less never takes the big picture"},
        {3, 60, kGreen, "a larger box: the big picture with alpha, reduced"},
        {3, 45, kGreen, "at 150 % too"},
        {4, 60, kRed, "an opaque big picture is no badge: class_ enlarged"},
        {5, 60, kRed, "no big picture at all"},
    };
    // Written after the ClientBadges was made and before rank 5 is asked, so the cases need the
    // folder to be read when a badge is asked for.
    client.write(L"class_5.tga", solidTga(32, 32, kRed));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::optional<RgbaImage> badge = badges.badge(c.rank, c.size);
        ASSERT_TRUE(badge);
        EXPECT_EQ(badge->width, c.size);
        EXPECT_EQ(badge->height, c.size);
        EXPECT_TRUE(similar(*centreOf(badge), c.centre)) << std::hex << *centreOf(badge);
    }
    EXPECT_EQ(ClientBadges::bigRelativePath(12), L"rez\\UI\\class\\BigClass_12.tga");
}

TEST(ClientBadges, AsksForTheOriginalFirstThenReadsTheClientsFile) {
    ClientFolder client;
    for (int rank : {5, 6, 7})
        client.write(L"class_" + std::to_wstring(rank) + L".tga", solidTga(32, 32, kRed));
    std::vector<std::wstring> asked;
    // The callback gets the client-relative path and may hand back kept bytes; asked records every
    // request in order.
    const ClientBadges badges(client.dir(), [&](const std::wstring& path) -> std::optional<Bytes> {
        asked.push_back(path);
        if (path == L"rez\\UI\\class\\class_5.tga")
            return solidTga(32, 32, kBlue);
        if (path == L"rez\\UI\\class\\class_6.tga")
            return Bytes{1, 2, 3}; // a kept original that does not decode
        return std::nullopt;
    });
    struct Case {
        int rank;
        std::optional<std::uint32_t> centre;
    } cases[] = {
        {5, kBlue},        // the original, not the client's file
        {6, std::nullopt}, // not the client's file either: that one was written by the tool
        {7, kRed},         // nothing kept: the client's file
        {8, std::nullopt}, // nothing anywhere
    };
    // Rank 6 gets nothing although its file on disk is red: a kept original that fails to decode
    // is not replaced by the client's file. Rank 8 has neither, yet is still asked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rank);
        const std::optional<std::uint32_t> centre = centreOf(badges.badge(c.rank, 30));
        ASSERT_EQ(centre.has_value(), c.centre.has_value());
        if (centre) {
            EXPECT_TRUE(similar(*centre, *c.centre)) << std::hex << *centre;
        }
    }
    // At a box of 30 exactly one request is made per rank, for class_ only, in the order of the
    // cases.
    EXPECT_EQ(asked, (std::vector<std::wstring>{
                         L"rez\\UI\\class\\class_5.tga", L"rez\\UI\\class\\class_6.tga",
                         L"rez\\UI\\class\\class_7.tga", L"rez\\UI\\class\\class_8.tga"}));

    // A box larger than class_ asks for the big picture first, and its original too.
    asked.clear();
    // At 60, BigClass_5 is asked first; with no original for it and none in the folder, the blue
    // class_5 original is enlarged instead.
    EXPECT_TRUE(similar(*centreOf(badges.badge(5, 60)), kBlue));
    EXPECT_EQ(asked, (std::vector<std::wstring>{L"rez\\UI\\class\\BigClass_5.tga",
                                                L"rez\\UI\\class\\class_5.tga"}));
}

TEST(ClientBadges, FilesThatCannotBeUsedGiveNothing) {
    ClientFolder client;
    client.write(L"class_1.tga", solidTga(32, 32, kRed));
    const ClientBadges badges(client.dir());
    // Rank 1 decodes before anything else, so its refusal while held and its recovery at the end
    // can only come from the open handle.
    ASSERT_TRUE(badges.badge(1, 30));
    struct Case {
        const char* name;
        int rank;
        // Each case prepares its own rank's file just before it runs, so no case's file affects
        // another.
        std::function<void()> arrange;
    } cases[] = {
        {"missing", 2, [] {}},
        {"empty", 3, [&] { client.write(L"class_3.tga", {}); }},
        {"truncated", 4,
         [&] {
             Bytes cut = solidTga(32, 32, kRed);
             // Half the bytes, cutting into the pixels of the 32 x 32 picture.
             cut.resize(cut.size() / 2);
             client.write(L"class_4.tga", cut);
         }},
        {"larger than a TGA may be", 5,
         [&] {
             Bytes big = solidTga(32, 32, kRed);
             // Padding with zero bytes to one past kMaxTgaBytes keeps a valid header and enough
             // pixels, so only the length makes it unusable.
             big.resize(kMaxTgaBytes + 1);
             client.write(L"class_5.tga", big);
         }},
        {"a folder of that name", 6, [&] { makeFolders(client.file(L"class_6.tga")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        EXPECT_FALSE(badges.badge(c.rank, 30));
    }
    {
        SCOPED_TRACE("held open by another program without sharing");
        // Share mode 0 refuses any other open while the handle lives, so badge() cannot read the
        // file; UniqueFile closes it at the end of this block.
        skinui::UniqueFile held(::CreateFileW(client.file(L"class_1.tga").c_str(), GENERIC_READ, 0,
                                              nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        EXPECT_FALSE(badges.badge(1, 30));
    }
    EXPECT_TRUE(badges.badge(1, 30)) << "readable again once it is let go";
}

} // namespace
