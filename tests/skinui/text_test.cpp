// Text: alignment and vertical centring, the effects and their automatic colour, the glow,
// and the colour classification, read back from the pixels of a 32-bit DIB section; where
// a long text is broken into lines.

#include "skinui/drawing/text.h"
#include "skinui/drawing/skin_string_format.h"
#include "skinui/drawing/text_wrapping.h"
#include "skinui/library/fonts.h"
#include "skinui/library/helpers.h"
#include "skinui/library/library.h"
#include "skinui/canvas.h"
#include "skinui/direct_glow.h"
#include "skinui/pictures.h"
#include "skinui/text_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using skinui::makeRectF;
using skinui::RectF;
using namespace skinui::testing;

// The bounding box of the pixels that are not transparent; width 0 when there are none.
struct Box {
    // The defaults give width() 0. paintedBox instead starts inverted, at (width, height, -1, -1),
    // so the first qualifying pixel sets all four edges. If no pixel qualifies, width() is not
    // positive, which the ASSERT_GT checks catch.
    int left = 0, top = 0, right = -1, bottom = -1; // inclusive
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

// A pixel counts when its alpha is at least minAlpha. The default of 1 takes any pixel that is not
// fully transparent.
Box paintedBox(const Canvas& canvas, unsigned minAlpha = 1) {
    Box box{canvas.width(), canvas.height(), -1, -1};
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (static_cast<unsigned>(alphaOf(canvas.at(x, y))) >= minAlpha) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

Gdiplus::GpFont* font() {
    return skinui::Library::instance().defaultFont.get();
}

// Every draw in these tests uses no trimming and no hotkey prefix. Leaving effectArgb out gives
// the automatic effect colour, as AutomaticEffectColourContrastsWithTheText checks.
void draw(Canvas& canvas, const RectF& rect, const char* text, skinui::Argb argb, int alignment,
          int effect = skinui::TextEffectNone,
          std::optional<skinui::Argb> effectArgb = std::nullopt) {
    skinui::drawSkinText(rect, canvas.graphics(), text, font(), argb, alignment,
                         Gdiplus::StringTrimmingNone, Gdiplus::HotkeyPrefixNone, 0, effect,
                         effectArgb);
}

// From the cases, a channel counts as light at 126 but not at 125, and two light channels make the
// colour light. (126, 125, 125) and pure red, with one light channel, stay dark. Dark text gets a
// white effect at alpha 90, and light text a black one at alpha 70.
TEST(DarkColour, TwoLightChannelsMakeALightColour) {
    struct Case {
        skinui::Argb argb;
        bool dark;
    };
    const Case cases[] = {
        {0xFF7E7E00, false}, // (126, 126, 0)
        {0xFF7E7D7D, true},  // (126, 125, 125)
        {0xFFC800C8, false}, // (200, 0, 200)
        {0x00FFFFFF, false}, // alpha plays no part
        {0xFF000000, true},  {0xFFFF0000, true}, {0xFF7D7D7D, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(skinui::isDarkColour(c.argb), c.dark) << std::hex << c.argb;
    EXPECT_EQ(skinui::automaticEffectColor(0xFF000000), skinui::rgbToArgb(0xFFFFFF, 90));
    EXPECT_EQ(skinui::automaticEffectColor(0xFFFFFFFF), skinui::rgbToArgb(0x000000, 70));
}

// The text height is truncated before centring. For 16.7 the height becomes 16 and y becomes (100
// - 16) / 2 = 42. For 12 in a 25-high rectangle at y 10, y becomes 10 + 6.5 = 16.5.
TEST(VerticalCentring, HalvesTheRoomLeftByTheTruncatedHeight) {
    EXPECT_EQ(skinui::centredVertically(makeRectF(0, 0, 200, 100), 16.7f),
              makeRectF(0, 42, 200, 16));
    EXPECT_EQ(skinui::centredVertically(makeRectF(3, 10, 50, 25), 12.0f),
              makeRectF(3, 16.5f, 50, 12));
}

// The edges are truncated, not the size. The right edge is 1.7 + 10.6 = 12.3, truncated to 12, and
// the bottom is 2.2 + 5.5 = 7.7, truncated to 7.
TEST(RectFToRect, TruncatesTheEdges) {
    const RECT rect = skinui::rectFToRect(makeRectF(1.7f, 2.2f, 10.6f, 5.5f));
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.top, 2);
    EXPECT_EQ(rect.right, 12);
    EXPECT_EQ(rect.bottom, 7);
}

// Codes 0 to 2 place the text at the top, near, centred and far. Codes 3 to 5 repeat the same
// horizontal placement, vertically centred.
TEST(SkinText, AlignmentCodesPlaceTheText) {
    ASSERT_NE(font(), nullptr);
    const char* text = "Yunti 云梯";
    const RectF rect = makeRectF(0, 0, 200, 100);
    Box boxes[6];
    for (int code = 0; code < 6; ++code) {
        Canvas canvas(200, 100);
        draw(canvas, rect, text, 0xFF000000, code);
        boxes[code] = paintedBox(canvas);
        ASSERT_GT(boxes[code].width(), 0) << code;
    }
    // Horizontal: near, centre, far.
    EXPECT_LT(boxes[0].left, 3);
    EXPECT_NEAR((boxes[1].left + boxes[1].right) / 2.0, 100, 3);
    EXPECT_GT(boxes[2].right, 195);

    // Codes 3 to 5 move the text down by half the room its truncated height leaves.
    Canvas measuring(8, 8);
    skinui::SkinStringFormat format;
    format.useGenericTypographic();
    // The expected vertical shift is measured with the generic typographic format and the
    // int-truncated height, the same truncation centredVertically applies. For a height of 100
    // this gives (100 - h) / 2.
    const auto measured =
        skinui::measureString(measuring.graphics(), text, font(), format.handle(), RectF{});
    ASSERT_TRUE(measured);
    const double shift = (100 - static_cast<int>(measured->height)) / 2.0;
    for (int code = 0; code < 3; ++code) {
        EXPECT_LT(boxes[code].top, 6) << code;
        EXPECT_EQ(boxes[code + 3].left, boxes[code].left) << code;
        EXPECT_NEAR(boxes[code + 3].top - boxes[code].top, shift, 1.0) << code;
        EXPECT_NEAR(boxes[code + 3].height(), boxes[code].height(), 1) << code;
    }
}

// TextEffectUpLeft moves the effect copy by -1 in both x and y, and TextEffectDownRight by +1. The
// reference text is drawn in the effect's colour, so the two boxes differ only by that offset.
TEST(SkinText, OffsetEffectsSitOnePixelAway) {
    // The text itself fully transparent, so only the effect copy shows.
    const RectF rect = makeRectF(10, 10, 120, 30);
    Canvas plain(140, 50);
    draw(plain, rect, "Effect", 0xFF0000FF, 0);
    const Box reference = paintedBox(plain);
    ASSERT_GT(reference.width(), 0);
    struct Case {
        int effect, dx;
    };
    for (const Case c :
         {Case{skinui::TextEffectUpLeft, -1}, Case{skinui::TextEffectDownRight, 1}}) {
        Canvas canvas(140, 50);
        draw(canvas, rect, "Effect", 0x00000000, 0, c.effect, 0xFF0000FF);
        const Box box = paintedBox(canvas);
        EXPECT_EQ(box.left, reference.left + c.dx) << c.effect;
        EXPECT_EQ(box.top, reference.top + c.dx) << c.effect;
        EXPECT_EQ(box.right, reference.right + c.dx) << c.effect;
        EXPECT_EQ(box.bottom, reference.bottom + c.dx) << c.effect;
    }
}

// Because the text's alpha is 0, every pixel that is not transparent belongs to the halo. Each
// such pixel must therefore have the halo's RGB, and the strongest alpha must be within 2 of the
// halo's.
TEST(SkinText, AutomaticEffectColourContrastsWithTheText) {
    // Transparent dark text gets a white halo of alpha 90, transparent light text a black one
    // of alpha 70; leaving the colour out and passing AutomaticEffectColor are the same.
    struct Case {
        skinui::Argb text;
        std::optional<skinui::Argb> effect;
        std::uint32_t haloColor;
        int haloAlpha;
    };
    const Case cases[] = {
        {0x00000000, std::nullopt, 0xFFFFFF, 90},
        {0x00FFFFFF, std::nullopt, 0x000000, 70},
        {0x00000000, skinui::AutomaticEffectColor, 0xFFFFFF, 90},
    };
    for (const Case& c : cases) {
        Canvas canvas(100, 30);
        draw(canvas, makeRectF(5, 5, 90, 20), "Halo", c.text, 0, skinui::TextEffectDownRight,
             c.effect);
        int strongest = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 100; ++x) {
                const std::uint32_t pixel = canvas.at(x, y);
                if (alphaOf(pixel) == 0)
                    continue;
                strongest = std::max(strongest, alphaOf(pixel));
                EXPECT_EQ(pixel & 0xFFFFFF, c.haloColor) << x << "," << y;
            }
        EXPECT_NEAR(strongest, c.haloAlpha, 2) << std::hex << c.text;
    }
}

// For a 100 x 20 rectangle at (10, 10), the text bitmap is 102 x 22. In these numbers the small
// bitmap, 34 x 7, is a third of 102 x 22 with the height truncated. The halo starts 2 pixels up
// and left of the rectangle.
TEST(GlowText, BitmapsAndHaloForAHundredByTwentyRectangle) {
    const skinui::GlowLayout layout = skinui::glowLayout(makeRectF(10, 10, 100, 20));
    EXPECT_EQ(layout.textWidth, 102);
    EXPECT_EQ(layout.textHeight, 22);
    EXPECT_EQ(layout.smallWidth, 34);
    EXPECT_EQ(layout.smallHeight, 7);
    EXPECT_EQ(layout.halo, makeRectF(8, 8, 102, 23));
}

// The halo must reach at least to the text's left and bottom edges while staying inside the
// layout's halo rectangle. More than 50 pixels with alpha between 1 and 199 show that it is
// blurred.
TEST(GlowText, ASoftHaloAroundTheTextInsideItsRectangle) {
    const RectF rect = makeRectF(10, 10, 100, 20);
    Canvas plain(130, 45);
    draw(plain, rect, "Glow glow", 0xFF000000, 0);
    const Box text = paintedBox(plain);

    Canvas canvas(130, 45);
    draw(canvas, rect, "Glow glow", 0x00000000, 0, skinui::TextEffectGlow, 0xFFFF0000);
    const Box halo = paintedBox(canvas);
    ASSERT_GT(halo.width(), 0);
    // Blurred, it spreads beyond the text but stays inside (8, 8, 102, 23).
    EXPECT_LE(halo.left, text.left);
    EXPECT_GE(halo.bottom, text.bottom);
    EXPECT_GE(halo.left, 8);
    EXPECT_GE(halo.top, 8);
    EXPECT_LE(halo.right, 8 + 102);
    EXPECT_LE(halo.bottom, 8 + 23);
    // Soft: many partial alphas, never fully opaque where it is faint.
    int partial = 0;
    for (int y = halo.top; y <= halo.bottom; ++y)
        for (int x = halo.left; x <= halo.right; ++x) {
            const int alpha = alphaOf(canvas.at(x, y));
            partial += alpha > 0 && alpha < 200;
        }
    EXPECT_GT(partial, 50);
}

// Halos are kept between draws: the same title draws the same halo again, and a change of
// text, colour, font or rectangle size never gets the previous one.
TEST(GlowText, AHaloIsRedrawnAlikeAndNeverReusedForAnotherText) {
    // Each call draws into a fresh canvas and returns every pixel, so halos can be compared whole.
    auto haloOf = [](const char* text, skinui::Argb glow, const RectF& rect,
                     Gdiplus::GpFont* with) {
        Canvas canvas(130, 45);
        skinui::drawSkinText(rect, canvas.graphics(), text, with, 0x00000000, 0,
                             Gdiplus::StringTrimmingNone, Gdiplus::HotkeyPrefixNone, 0,
                             skinui::TextEffectGlow, glow);
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < 45; ++y)
            for (int x = 0; x < 130; ++x)
                pixels.push_back(canvas.at(x, y));
        return pixels;
    };
    const RectF rect = makeRectF(10, 10, 100, 20);
    const auto first = haloOf("Glow glow", 0xFFFF0000, rect, font());
    EXPECT_EQ(haloOf("Glow glow", 0xFFFF0000, rect, font()), first);
    EXPECT_NE(haloOf("Glow gloW", 0xFFFF0000, rect, font()), first);
    EXPECT_NE(haloOf("Glow glow", 0xFF0000FF, rect, font()), first);
    EXPECT_NE(haloOf("Glow glow", 0xFFFF0000, makeRectF(10, 10, 60, 20), font()), first);
    skinui::UniqueGpFont bigger(skinui::createFontOrFallback(skinui::fontFamilyName(font()), 20.0f, 0));
    ASSERT_TRUE(bigger);
    EXPECT_NE(haloOf("Glow glow", 0xFFFF0000, rect, bigger.get()), first);
    // Drawing the first title again after the other variants must still give its exact pixels. The
    // variants may not have replaced or changed its kept halo.
    EXPECT_EQ(haloOf("Glow glow", 0xFFFF0000, rect, font()), first);

    // The same halo half a pixel lower is its own: it is kept enlarged at its fraction of
    // a pixel.
    const RectF lower = makeRectF(10, 10.5f, 100, 20);
    // A y of 10.5 must give a halo of its own, and drawing it again must reproduce it.
    const auto halfway = haloOf("Glow glow", 0xFFFF0000, lower, font());
    EXPECT_NE(halfway, first) << "drawn at the whole pixel above";
    EXPECT_EQ(haloOf("Glow glow", 0xFFFF0000, rect, font()), first);
    EXPECT_EQ(haloOf("Glow glow", 0xFFFF0000, lower, font()), halfway);
}

// A title's glow is kept between draws and drawn again from the kept halo; what that leaves
// must be what making the glow from the text leaves, pixel by pixel, at whole and
// fractional places and for dark text on a light background and light text on a dark one.
TEST(GlowText, AKeptHaloLeavesWhatTheHaloDrawnFromTheTextLeaves) {
    struct Colours {
        skinui::Argb background, text;
    };
    // The two pairings are dark text at alpha 225 on a light background and light text on a dark
    // one. The places include half and quarter pixels and a fractional width.
    const Colours colours[] = {{0xFFF0F0E8, skinui::rgbToArgb(0x000000, 225)},
                               {0xFF203040, skinui::rgbToArgb(0xFFFFFF, 225)}};
    const RectF places[] = {makeRectF(10, 10, 100, 17), makeRectF(10.5f, 10, 100, 17),
                            makeRectF(10, 10.25f, 100, 17), makeRectF(10.75f, 10.5f, 100, 17),
                            makeRectF(11.4f, 9.6f, 96.3f, 17)};
    auto paint = [](Canvas& canvas, skinui::Argb background) {
        Gdiplus::DllExports::GdipGraphicsClear(canvas.graphics(), background);
        // As the window's buffers draw.
        Gdiplus::DllExports::GdipSetSmoothingMode(canvas.graphics(), Gdiplus::SmoothingModeAntiAlias);
        Gdiplus::DllExports::GdipSetTextRenderingHint(canvas.graphics(),
                                                      Gdiplus::TextRenderingHintAntiAliasGridFit);
    };
    for (const Colours& c : colours)
        for (const RectF& place : places) {
            SCOPED_TRACE(::testing::Message() << std::hex << "text " << c.text << std::dec
                                              << " at (" << place.x << ", " << place.y << ")");
            Canvas kept(140, 45), direct(140, 45);
            paint(kept, c.background);
            paint(direct, c.background);
            // The first draw makes the halo and the second takes it from the kept ones. The canvas
            // is then cleared so that it holds only one draw, made from the kept halo.
            for (int time = 0; time < 2; ++time) // made, then taken from the kept ones
                skinui::drawSkinText(place, kept.graphics(), "标题 Title", font(), c.text,
                                     skinui::TextAlignNearMiddle,
                                     Gdiplus::StringTrimmingEllipsisCharacter,
                                     Gdiplus::HotkeyPrefixNone, 0, skinui::TextEffectGlow);
            paint(kept, c.background);
            skinui::drawSkinText(place, kept.graphics(), "标题 Title", font(), c.text,
                                 skinui::TextAlignNearMiddle,
                                 Gdiplus::StringTrimmingEllipsisCharacter,
                                 Gdiplus::HotkeyPrefixNone, 0, skinui::TextEffectGlow);
            drawGlowTextDirectly(place, direct.graphics(), "标题 Title", font(), c.text,
                                 skinui::TextAlignNearMiddle,
                                 Gdiplus::StringTrimmingEllipsisCharacter);
            // changed counts pixels where either canvas differs from the background at (0, 0).
            // differing counts pixels whose largest channel difference exceeds 3, and where
            // records the first of them.
            int worst = 0, differing = 0, changed = 0;
            POINT where{};
            for (int y = 0; y < 45; ++y)
                for (int x = 0; x < 140; ++x) {
                    const std::uint32_t a = kept.at(x, y), b = direct.at(x, y);
                    changed += b != kept.at(0, 0) || a != kept.at(0, 0);
                    const int d = std::max({std::abs(redOf(a) - redOf(b)),
                                            std::abs(greenOf(a) - greenOf(b)),
                                            std::abs(blueOf(a) - blueOf(b))});
                    if (d > 3 && differing++ == 0)
                        where = POINT{x, y};
                    worst = std::max(worst, d);
                }
            EXPECT_GT(changed, 100) << "something was drawn";
            EXPECT_EQ(differing, 0) << "first at (" << where.x << ", " << where.y << "), worst by "
                                    << worst;
        }
}

// A DIB-section DC painted in columns of colours, for sampling.
class SampledBackground {
  public:
    // The DIB section is 100 x 20 at 32 bits per pixel. It stays selected into the memory DC until
    // destruction.
    SampledBackground() {
        dc_.reset(::CreateCompatibleDC(nullptr));
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = 100;
        info.bmiHeader.biHeight = 20;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap_.reset(::CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        old_ = ::SelectObject(dc_.get(), bitmap_.get());
    }
    // The previous bitmap is selected back before the members release the DIB section and the DC.
    ~SampledBackground() { ::SelectObject(dc_.get(), old_); }
    // FillRect excludes the right edge, so the filled columns are left to right - 1, over all 20
    // rows.
    void paint(int left, int right, COLORREF color) {
        skinui::UniqueGdiObject brush(::CreateSolidBrush(color));
        const RECT rect{left, 0, right, 20};
        ::FillRect(dc_.get(), &rect, static_cast<HBRUSH>(brush.get()));
    }
    HDC dc() const { return dc_.get(); }

  private:
    skinui::UniqueDc dc_;
    skinui::UniqueGdiObject bitmap_;
    HGDIOBJ old_ = nullptr;
};

// The light stripe from 75 to 85 covers the sample at x = 80. The white fill from 0 to 19 stops at
// x = 18, one column short of the sample at 20, so the background stays dark.
TEST(BackgroundDark, AllThreeSamplesMustBeDark) {
    // Samples at x = 20, 50 and 80 of a (0, 0, 100, 20) rectangle, row 10.
    const RectF rect = makeRectF(0, 0, 100, 20);
    SampledBackground background;
    background.paint(0, 100, RGB(20, 30, 40));
    EXPECT_TRUE(skinui::isBackgroundDark(background.dc(), rect));
    background.paint(75, 85, RGB(200, 200, 200)); // one light sample out of three
    EXPECT_FALSE(skinui::isBackgroundDark(background.dc(), rect));
    background.paint(75, 85, RGB(20, 30, 40));
    background.paint(0, 19, RGB(255, 255, 255)); // light, but left of every sample
    EXPECT_TRUE(skinui::isBackgroundDark(background.dc(), rect));
}

// A line's width when every character below U+2E80 is 1 wide and every other (Chinese,
// full-width, each half of a surrogate pair) 2: the breaks can be worked out by hand.
double cellWidth(std::wstring_view line) {
    // Surrogate halves are at or above 0xD800, so each counts 2 and a whole pair counts 4.
    double width = 0;
    for (wchar_t c : line)
        width += c < 0x2E80 ? 1 : 2;
    return width;
}

// Traced examples: "aaa bbb" is exactly 7 wide, so it fills the first line and the following
// blanks are dropped. At width 6, three Chinese characters of width 2 fit per line. At width 4,
// one surrogate pair fills a line. A width of 0 leaves the text unbroken.
TEST(TextWrapping, BreaksWhereAReaderExpectsAndFillsEachLine) {
    struct Case {
        const char* name;
        std::wstring text;
        double width;
        std::wstring expected;
    } cases[] = {
        {"fits", L"短句，不换行", 12, L"短句，不换行"},
        {"at blanks, which go", L"aaa bbb   ccc", 7, L"aaa bbb\nccc"},
        {"a path after its backslashes", L"C:\\ab\\cd\\ef.tga", 6, L"C:\\ab\\\ncd\\\nef.tga"},
        {"Chinese between any two characters", L"一二三四五六七八", 6, L"一二三\n四五六\n七八"},
        {"closing punctuation stays with what it closes", L"一二，三四五", 4,
         L"一\n二，\n三四\n五"},
        {"opening punctuation goes with what it opens", L"一二\x201C三四\x201D", 6,
         L"一二\n\x201C三四\x201D"},
        {"Chinese before a path", L"找不到 C:\\游戏\\a.tga", 9, L"找不到\nC:\\游戏\\\na.tga"},
        {"a folder name kept whole", L"C:\\一二三四\\五六七八九", 14,
         L"C:\\一二三四\\\n五六七八九"},
        {"unless the line would be too short", L"C:\\一二三四五六七八", 14,
         L"C:\\一二三四五\n六七八"},
        {"a name longer than a line", L"abcdefghij", 4, L"abcd\nefgh\nij"},
        {"the text's own breaks kept", L"aaaa bbbb\ncc\n\ndd", 4, L"aaaa\nbbbb\ncc\n\ndd"},
        {"a character wider than a line", L"一二", 1, L"一\n二"},
        {"a surrogate pair is one character", L"\xD840\xDC00\xD840\xDC01", 4,
         L"\xD840\xDC00\n\xD840\xDC01"},
        {"no width", L"aaa bbb", 0, L"aaa bbb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(skinui::toUtf8(skinui::wrapText(c.text, c.width, cellWidth)),
                  skinui::toUtf8(c.expected));
    }
}

} // namespace
