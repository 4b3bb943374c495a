// Display scales: the one rounding rule, and skinned windows drawn for their DPI. Each window
// starts at this run's DPI (the Wine prefix's; tools/test.sh runs this program at 96, 120,
// 144 and 192 DPI) and is then given every other scale with WM_DPICHANGED, as a move to a
// monitor of that scale gives it: sizes, elements, caption buttons, the frame's lines, the
// shadow, fonts and the message box are checked at each.

#include "skinui/controls/skin_button.h"
#include "skinui/drawing/frame.h"
#include "skinui/drawing/primitives.h"
#include "skinui/controls/skin_label.h"
#include "skinui/drawing/skin_string_format.h"
#include "skinui/library/dpi.h"
#include "skinui/library/helpers.h"
#include "skinui/library/library.h"
#include "skinui/message_box/skin_message_box.h"
#include "skinui/skin_image/scaled_picture.h"
#include "skinui/skin_window/messages.h"
#include "skinui/ink_box.h"
#include "skinui/pictures.h"
#include "skinui/skinned_window_fixture.h"
#include "support/run_dpi.h"

#include "resource_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace skinui;
using namespace skinui::testing;
using testing_support::runDpi;
namespace gdip = Gdiplus::DllExports;

// ---------------------------------------------------------------------------------------
// The rule

TEST(DisplayScaleRule, EdgesRoundHalfUpAndNothingChangesAt96) {
    struct Case {
        int dpi;
        double logical;
        int px;
    } cases[] =
        {
            {96, 0, 0},     {96, 1, 1},    {96, 39, 39},  {96, 418, 418}, {120, 1, 1},
            {120, 2, 3},    {120, 5, 6},   {120, 12, 15}, {120, 30, 38},  {120, 47, 59},
            {144, 1, 2},    {144, 5, 8},   {144, 39, 59}, {144, 47, 71},  {144, 75, 113},
            {168, 1, 2},    {168, 5, 9},   {168, 47, 82}, {192, 39, 78},  {192, 40.1, 80},
            {192, -5, -10}, {144, -5, -7}, // an edge left of its anchor rounds half up as well
        };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayScale(c.dpi).px(c.logical), c.px) << c.dpi << " dpi, " << c.logical;
    EXPECT_EQ(DisplayScale(120).line(), 1);
    EXPECT_EQ(DisplayScale(144).line(), 2);
    EXPECT_EQ(DisplayScale(192).line(), 2);
    EXPECT_EQ(DisplayScale(72).line(), 1) << "never thinner than a pixel";
    EXPECT_EQ(DisplayScale(0).dpi(), 96) << "a DPI the system did not give counts as 96";
    const RectF fractional = makeRectF(1.5f, 2.25f, 10.5f, 3.75f);
    EXPECT_EQ(DisplayScale().rect(fractional), fractional) << "96 DPI keeps every value";
}

TEST(DisplayScaleRule, BoxesThatMeetKeepMeetingAndSizesComeBack) {
    for (int dpi : {96, 120, 144, 168, 192, 240}) {
        const DisplayScale scale(dpi);
        // The badge grid's pitch: every box ends where the gap after it begins.
        for (int column = 0; column < 10; ++column) {
            const RectF box = scale.rect(makeRectF(10.0f + 35 * column, 23, 30, 30));
            const RectF gap = scale.rect(makeRectF(40.0f + 35 * column, 23, 5, 30));
            EXPECT_EQ(box.x + box.width, gap.x) << dpi << " dpi, column " << column;
        }
        for (int size : {30, 193, 320, 418}) {
            EXPECT_EQ(scale.logicalSize(scale.px(size)), size) << dpi << " dpi";
            EXPECT_EQ(DisplayScale(96).px(scale.logicalSize(scale.px(size))), size);
        }
    }
}

// The size of a text as drawSkinText lays it out (the generic typographic format, which
// adds no padding).
std::optional<RectF> textSize(Gdiplus::GpGraphics* graphics, std::string_view text,
                              Gdiplus::GpFont* font) {
    SkinStringFormat format;
    format.useGenericTypographic();
    return measureString(graphics, text, font, format.handle(), RectF{});
}

// ---------------------------------------------------------------------------------------
// Windows at every scale

constexpr int kAllDpis[] = {96, 120, 144, 168, 192};

// Copies the part `cell` of `picture` over the pixels `below`, the way GDI+ composes a
// straight-alpha picture onto an opaque one.
std::uint32_t over(std::uint32_t source, std::uint32_t below) {
    const int a = alphaOf(source);
    const auto mix = [a](int s, int b) { return (s * a + b * (255 - a)) / 255; };
    return static_cast<std::uint32_t>(mix(redOf(source), redOf(below)) << 16 |
                                      mix(greenOf(source), greenOf(below)) << 8 |
                                      mix(blueOf(source), blueOf(below)));
}

class AtEveryScale : public SkinnedWindowTest, public ::testing::WithParamInterface<int> {
  protected:
    // The scale under test, and the window's size at 96 DPI.
    DisplayScale target() const { return DisplayScale(GetParam()); }
    static constexpr int kWidth = 400, kHeight = 300;

    // A window made at this run's scale, as a program makes it, then moved to the target
    // scale when that is another (the suggested rectangle scaled about its top left corner).
    SkinWindow& scaledWindow(AttachOptions options) {
        const DisplayScale run(runDpi());
        SkinWindow& window = skinned(options, run.px(kWidth), run.px(kHeight));
        EXPECT_EQ(window.scale(), run) << "a window takes its monitor's DPI when attached";
        if (target() != run)
            moveToScale(window, target());
        return window;
    }

    static void moveToScale(SkinWindow& window, const DisplayScale& scale) {
        RECT r{};
        ::GetWindowRect(window.hwnd(), &r);
        SIZE size{};
        ::SendMessageW(window.hwnd(), GetDpiScaledSizeMessage, scale.dpi(),
                       reinterpret_cast<LPARAM>(&size));
        RECT suggested{r.left, r.top, r.left + size.cx, r.top + size.cy};
        ::SendMessageW(window.hwnd(), DpiChangedMessage, MAKEWPARAM(scale.dpi(), scale.dpi()),
                       reinterpret_cast<LPARAM>(&suggested));
    }

    static SIZE windowSize(HWND hwnd) {
        RECT r{};
        ::GetWindowRect(hwnd, &r);
        return SIZE{r.right - r.left, r.bottom - r.top};
    }
};

TEST_P(AtEveryScale, SizesBuffersElementsAndCaptionButtonsFollowTheScale) {
    AttachOptions options;
    options.backgroundColor = 0xF0E0D0;
    options.captionFlags = CaptionTitle | CaptionClose | CaptionMinimize;
    int paints = 0;
    SkinWindow& window = scaledWindow(options);
    const HWND hwnd = window.hwnd();
    const DisplayScale scale = target();
    ASSERT_EQ(window.scale(), scale);

    // Given an element at the old scale, the new one places it again.
    ProbeElement element;
    element.create(hwnd, makeRectF(20, 40, 100, 30));
    window.setOnPaint([&](HWND, Gdiplus::GpGraphics*, HDC, int, int) { ++paints; });
    moveToScale(window, DisplayScale(GetParam() == 192 ? 144 : 192));
    moveToScale(window, scale);
    EXPECT_EQ(paints, 2) << "each change of DPI redraws the window once";

    const SIZE size = windowSize(hwnd);
    EXPECT_EQ(size.cx, scale.px(kWidth));
    EXPECT_EQ(size.cy, scale.px(kHeight));
    EXPECT_EQ(window.windowSize().cx, size.cx);
    EXPECT_EQ(window.layoutWidth(), kWidth) << "a move there and back keeps the layout size";
    const WindowRecord& record = *windowRecord(window.windowIndex());
    EXPECT_EQ(record.windowBuffer.width(), size.cx);
    EXPECT_EQ(record.windowBuffer.height(), size.cy);

    EXPECT_EQ(element.getBounds(), makeRectF(20, 40, 100, 30)) << "given in 96-DPI pixels";
    EXPECT_EQ(element.pixelBounds(), scale.rect(makeRectF(20, 40, 100, 30)));

    // The caption buttons from the right edge: close at cx - px(47) .. cx - px(8), minimize
    // right beside it, each as large as its cell at the scale.
    ASSERT_EQ(window.captionButtons().size(), 2u);
    const RectF close = window.captionButtons()[0]->pixelBounds();
    const RectF minimize = window.captionButtons()[1]->pixelBounds();
    EXPECT_EQ(close.x, size.cx - scale.px(47));
    EXPECT_EQ(close.y, scale.px(6));
    EXPECT_EQ(close.width, scale.px(39));
    EXPECT_EQ(close.height, scale.px(19));
    EXPECT_EQ(minimize.width, scale.px(28));
    EXPECT_EQ(minimize.x + minimize.width, close.x) << "no seam between the buttons";

    // The sizing border and the smallest size grow with the scale.
    EXPECT_EQ(sizingZone(scale.px(8) - 1, 100, size.cx, size.cy, scale), SizingLeft);
    EXPECT_EQ(sizingZone(scale.px(8), 100, size.cx, size.cy, scale), SizingNone);
    MINMAXINFO limits{};
    ::SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, scale.px(28 * 2 + 11 + 40));
}

TEST_P(AtEveryScale, TheFramesLinesAreScaleWideAndSharp) {
    const DisplayScale scale = target();
    const int line = scale.line();
    const int margin = scale.px(FrameMargin);
    {
        SCOPED_TRACE("the border of an ordinary window");
        AttachOptions options;
        options.backgroundColor = 0xF0E0D0;
        options.captionFlags = 0;
        options.frameStyle = 0; // square: straight lines all round
        SkinWindow& window = scaledWindow(options);
        const WindowRecord& record = *windowRecord(window.windowIndex());
        const int y = window.windowSize().cy / 2;
        const std::uint32_t background = record.frame.pixel(margin + 2 * line + 3, y);
        const std::uint32_t outer = record.frame.pixel(margin, y);
        const std::uint32_t inner = record.frame.pixel(margin + line, y);
        for (int x = margin; x < margin + line; ++x)
            EXPECT_EQ(record.frame.pixel(x, y), outer) << "the dark line, column " << x;
        for (int x = margin + line; x < margin + 2 * line; ++x)
            EXPECT_EQ(record.frame.pixel(x, y), inner) << "the light line, column " << x;
        EXPECT_LT(redOf(outer), redOf(background) - 60) << "dark";
        EXPECT_EQ(record.frame.pixel(margin - 1, y), background) << "no grey outside it";
        EXPECT_EQ(record.frame.pixel(margin + 2 * line, y), background) << "nor inside it";
    }
    {
        SCOPED_TRACE("the shadow of a layered window");
        AttachOptions options;
        options.backgroundColor = 0xF0E0D0;
        options.captionFlags = 0;
        options.frameStyle = 0;
        options.opacity = 200;
        SkinWindow& window = scaledWindow(options);
        const WindowRecord& record = *windowRecord(window.windowIndex());
        const int y = window.windowSize().cy / 2;
        // What UpdateLayeredWindow is handed: the window's pixels at the new size.
        EXPECT_EQ(record.layer.width(), window.windowSize().cx);
        EXPECT_EQ(record.layer.height(), window.windowSize().cy);
        // Four rings a line wide each, darkest next to the frame, nothing beyond them.
        int previous = 256;
        for (int ring = 1; ring <= 4; ++ring) {
            const int first = margin - ring * line;
            const int alpha = alphaOf(record.frame.pixel(first, y));
            for (int x = first; x < first + line; ++x)
                EXPECT_EQ(alphaOf(record.frame.pixel(x, y)), alpha)
                    << "ring " << ring << ", x " << x;
            EXPECT_GT(alpha, 0) << "ring " << ring;
            EXPECT_LT(alpha, previous) << "ring " << ring;
            previous = alpha;
        }
        for (int x = 0; x < margin - 4 * line; ++x)
            EXPECT_EQ(alphaOf(record.frame.pixel(x, y)), 0) << "outside the shadow, x " << x;
    }
}

TEST_P(AtEveryScale, CaptionButtonsAreTheirScalesPictureWhereOneIsDrawn) {
    const DisplayScale scale = target();
    AttachOptions options;
    options.backgroundColor = 0x302010;
    options.captionFlags = CaptionTitle | CaptionClose | CaptionMinimize;
    options.frameStyle = 0; // no rounded corner reaching into the close button
    SkinWindow& window = scaledWindow(options);
    const WindowRecord& record = *windowRecord(window.windowIndex());
    gdip::GdipFlush(record.frame.graphics(), Gdiplus::FlushIntentionSync);
    const ScaledPicture sheets(IDR_CAPTION_BUTTONS);
    const SkinImage* sheet = sheets.variantFor(scale);
    ASSERT_NE(sheet, nullptr);
    const int percent = sheets.variantPercent(scale);
    const DisplayScale drawnFor(96 * percent / 100);
    const RectF button = window.captionButtons()[0]->pixelBounds();
    const RectF cell = *captionButtonCell(CaptionButtonClose, CaptionLook::Normal, false);
    int mismatches = 0, glyph = 0;
    // The first rows lie under the border's two lines, drawn over the buttons.
    const int underBorder = scale.px(FrameMargin) + 2 * scale.line() - static_cast<int>(button.y);
    for (int y = std::max(underBorder, 0); y < static_cast<int>(button.height); ++y) {
        for (int x = 0; x < static_cast<int>(button.width); ++x) {
            const int bx = static_cast<int>(button.x) + x, by = static_cast<int>(button.y) + y;
            const std::uint32_t got = record.frame.pixel(bx, by);
            glyph += lighterThan(got, 200);
            if (percent != scale.percent())
                continue; // reduced from a larger picture: only drawn, not compared
            const std::uint32_t s = sheet->pixel(drawnFor.px(cell.x) + x, drawnFor.px(cell.y) + y);
            mismatches += !colorNear(got, over(s, record.windowBuffer.pixel(bx, by)), 3);
        }
    }
    EXPECT_EQ(mismatches, 0) << "the " << percent << " % cell, pixel for pixel";
    EXPECT_GT(glyph, scale.px(8)) << "the white cross is drawn";
}

TEST_P(AtEveryScale, TextsFitTheirBoxesInFontsOfTheScale) {
    const DisplayScale scale = target();
    SkinWindow& window = scaledWindow(noCaption());
    const HWND hwnd = window.hwnd();
    // A label just wide enough at 96 DPI: eight 12-pixel characters and its 2-pixel insets.
    SkinLabel label;
    label.create(hwnd, "现在的军衔等级：", 20, 40, 100, 24);
    SkinButton button;
    button.create(hwnd, "确认", 20, 80, 70, 24);
    float size = 0;
    gdip::GdipGetFontSize(label.font(), &size);
    EXPECT_EQ(size, scale.px(12));
    gdip::GdipGetFontSize(button.font(), &size);
    EXPECT_EQ(size, scale.px(12));

    const WindowRecord& record = *windowRecord(window.windowIndex());
    const auto fits = [&](std::string_view text, Gdiplus::GpFont* font, const RectF& box) {
        const std::optional<RectF> measured = textSize(record.frame.graphics(), text, font);
        ASSERT_TRUE(measured);
        EXPECT_LE(measured->width, box.width) << text;
        EXPECT_LE(measured->height, box.height) << text;
    };
    // The label's text box: 2 pixels in at 96 DPI, each edge scaled; the button's: its face
    // inside its two borders.
    fits("现在的军衔等级：", label.font(), scale.rect(makeRectF(22, 42, 96, 20)));
    RectF face = button.pixelBounds();
    const float line = static_cast<float>(scale.line());
    adjustRect(line, line, -2 * line, -2 * line, face);
    fits("确认", button.font(), face);

    // The text is drawn whole: its ink reaches past the middle of the label's seventh
    // character (the eighth, a colon, is inked on its left only).
    gdip::GdipFlush(record.frame.graphics(), Gdiplus::FlushIntentionSync);
    const RectF box = label.pixelBounds();
    const InkBox ink = inkBox(record.frame, static_cast<int>(box.x), static_cast<int>(box.y),
                              static_cast<int>(box.width), static_cast<int>(box.height),
                              [](std::uint32_t pixel) { return darkerThan(pixel, 160); });
    ASSERT_FALSE(ink.empty());
    EXPECT_GT(ink.right, scale.px(22) + 6.5 * scale.px(12));
    EXPECT_LT(ink.right, box.x + box.width);
}

TEST_P(AtEveryScale, AMoveThereAndBackGivesTheWindowItsSizeAgain) {
    AttachOptions options;
    options.backgroundColor = 0xFFFFFF;
    options.captionFlags = CaptionTitle | CaptionClose;
    SkinWindow& window =
        skinned(options, DisplayScale(runDpi()).px(418), DisplayScale(runDpi()).px(193));
    const SIZE first = windowSize(window.hwnd());
    for (int round = 0; round < 3; ++round)
        for (int dpi : kAllDpis)
            moveToScale(window, DisplayScale(dpi));
    moveToScale(window, DisplayScale(runDpi()));
    const SIZE last = windowSize(window.hwnd());
    EXPECT_EQ(last.cx, first.cx) << "no pixel gained or lost on the way";
    EXPECT_EQ(last.cy, first.cy);
    EXPECT_EQ(window.sizeForDpi(GetParam()).cx, DisplayScale(GetParam()).px(418));
}

INSTANTIATE_TEST_SUITE_P(Dpi, AtEveryScale, ::testing::ValuesIn(kAllDpis),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param);
                         });

// ---------------------------------------------------------------------------------------
// The message box, at this run's scale

TEST(MessageBoxAtScale, LaidOutAndDrawnForTheScale) {
    const DisplayScale scale(runDpi());
    MessageBoxObjects& objects = Library::instance().messageBox;
    struct Seen {
        SIZE size{};
        RectF label, button;
        int iconMismatches = -1;
        int iconInk = 0;
        bool labelFits = false;
    } seen;
    MessageBoxOptions options;
    options.iconKind = MB_ICONINFORMATION;
    options.beep = false;
    options.onCreated = [&](HWND box, int, int) {
        RECT r{};
        ::GetWindowRect(box, &r);
        seen.size = SIZE{r.right - r.left, r.bottom - r.top};
        seen.label = objects.label->pixelBounds();
        seen.button = objects.buttons[0]->pixelBounds();
        const WindowRecord* record = windowRecord(findWindowIndex(box));
        const RectF label = objects.label->getBounds();
        const RectF text =
            scale.rect(makeRectF(label.x + 2, label.y + 2, label.width - 4, label.height - 4));
        if (const auto measured =
                textSize(record->frame.graphics(), "军衔切换成功!", objects.label->font()))
            seen.labelFits = measured->width <= text.width && measured->height <= text.height;
        // The icon cell as drawn into the box's background.
        const ScaledPicture strip(IDR_MESSAGE_ICONS);
        const int percent = strip.variantPercent(scale);
        const SkinImage* picture = strip.variantFor(scale);
        const RectF place = scale.rect(makeRectF(30, 40, 40, 40));
        const DisplayScale drawnFor(96 * percent / 100);
        seen.iconMismatches = 0;
        for (int y = 0; y < static_cast<int>(place.height); ++y)
            for (int x = 0; x < static_cast<int>(place.width); ++x) {
                const std::uint32_t got = record->windowBuffer.pixel(static_cast<int>(place.x) + x,
                                                                     static_cast<int>(place.y) + y);
                seen.iconInk += darkerThan(got, 200);
                if (percent == scale.percent() &&
                    alphaOf(picture->pixel(drawnFor.px(120) + x, y)) == 255)
                    seen.iconMismatches +=
                        !colorNear(got, picture->pixel(drawnFor.px(120) + x, y), 3);
            }
        ::PostMessageW(box, WM_KEYDOWN, VK_ESCAPE, 0);
    };
    showSkinMessageBox(nullptr, "军衔切换成功!", options);
    EXPECT_EQ(seen.size.cx, scale.px(320));
    EXPECT_EQ(seen.size.cy, scale.px(150));
    EXPECT_EQ(seen.button, scale.rect(makeRectF(320 - 83, 150 - 36, 70, 24)));
    EXPECT_EQ(seen.label, scale.rect(makeRectF(85, 47, 200, 50)));
    EXPECT_TRUE(seen.labelFits);
    EXPECT_EQ(seen.iconMismatches, 0) << "the opaque pixels of the information icon";
    EXPECT_GT(seen.iconInk, scale.px(40)) << "the icon is drawn";
}

} // namespace
