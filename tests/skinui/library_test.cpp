// Library start-up, fonts, the window class, the caption-button sheet and the shared helpers.

#include "skinui/library/fonts.h"
#include "skinui/library/helpers.h"
#include "skinui/library/library.h"
#include "skinui/library/window_table.h"

#include "resource_ids.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using skinui::Library;
namespace gdip = Gdiplus::DllExports;

bool gdiplusHasFace(const wchar_t* face) {
    Gdiplus::GpFontFamily* family = nullptr;
    const bool found = gdip::GdipCreateFontFamilyFromName(face, nullptr, &family) == Gdiplus::Ok;
    if (family)
        gdip::GdipDeleteFontFamily(family);
    return found;
}

// The family name GDI+ reports for a face: the face itself on Windows, the font it is
// mapped to where a replacement stands in for it (Wine's test prefix maps 宋体).
std::string reportedFamilyName(const char* face) {
    // Passes no default font, so a face that GDI+ cannot find gives a null font, and
    // fontFamilyName then returns an empty string (see the check on fontFamilyName(nullptr)
    // below); the result is a name only when the face resolves.
    skinui::UniqueGpFont font = skinui::createFontOrFallback(face, 12.0f, 0, nullptr);
    return skinui::fontFamilyName(font.get());
}

// The status of GdipGetFontSize is ignored, so a failed query reads as 0 because size starts at 0.
float sizeOf(Gdiplus::GpFont* font) {
    float size = 0;
    gdip::GdipGetFontSize(font, &size);
    return size;
}

// The pointer-to-member picks one LOGFONTW out of NONCLIENTMETRICSW, e.g.
// &NONCLIENTMETRICSW::lfCaptionFont; cbSize must be set first, and if the query fails the zeroed
// struct yields an empty face name.
std::wstring systemFace(const LOGFONTW NONCLIENTMETRICSW::*which) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    return (metrics.*which).lfFaceName;
}

TEST(LibraryStartUp, FillsTheProcessWideState) {
    const Library& library = Library::instance();
    EXPECT_TRUE(library.started());
    EXPECT_NE(library.gdiplusToken, 0u);
    EXPECT_EQ(library.defaultTimerPeriod, 80);
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    // GetVersionExW can report a lower version than the running system, so the library's figure is
    // only required to be at least this one.
    GetVersionExW(&version);
    EXPECT_GE(library.osMajorVersion, static_cast<int>(version.dwMajorVersion));
    EXPECT_GT(library.osMajorVersion, 4);
    EXPECT_TRUE(library.windowTable.empty());
}

TEST(LibraryStartUp, DefaultFontIsSongTi12Pixels) {
    // Everything below depends on 宋体 resolving to some installed font; without it the comparisons
    // would only compare empty names.
    ASSERT_TRUE(gdiplusHasFace(L"宋体")) << "the test machine maps 宋体 to a real font";
    Gdiplus::GpFont* font = Library::instance().defaultFont.get();
    ASSERT_NE(font, nullptr);
    // The expected name comes from GDI+ for the same face rather than the literal, since a mapped
    // replacement reports its own family name.
    EXPECT_EQ(skinui::fontFamilyName(font), reportedFamilyName("宋体"));
    EXPECT_FALSE(skinui::fontFamilyName(font).empty());
    EXPECT_FLOAT_EQ(sizeOf(font), 12.0f);
    Gdiplus::Unit unit = Gdiplus::UnitWorld;
    gdip::GdipGetFontUnit(font, &unit);
    // The 12 is measured in pixels, not points, which is what makes the size check above
    // meaningful.
    EXPECT_EQ(unit, Gdiplus::UnitPixel);
}

TEST(LibraryStartUp, CaptionButtonSheetDecodesFromTheResources) {
    const skinui::SkinImage& sheet = Library::instance().captionButtonImage;
    EXPECT_EQ(sheet.width(), 729);
    EXPECT_EQ(sheet.height(), 20);
    Gdiplus::PixelFormat format = 0;
    gdip::GdipGetImagePixelFormat(sheet.handle(), &format);
    // The sheet must keep an alpha channel so the caption buttons blend over the skin.
    EXPECT_TRUE(format & PixelFormatAlpha);
    EXPECT_FALSE(sheet.holdsSourceMemory()) << "decoded by the library's own PNG decoder";
    // An id with no resource yields an empty result rather than an error.
    EXPECT_TRUE(skinui::moduleResource(99999).empty());
}

TEST(LibraryStartUp, RegistersTheSkinWindowClass) {
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    // The class is registered against skinModule(), and GetClassInfoExW finds it only when asked
    // with that same instance.
    ASSERT_TRUE(GetClassInfoExW(skinui::skinModule(), L"Ex_DirectUI", &info));
    EXPECT_EQ(info.style, static_cast<UINT>(CS_DBLCLKS));
    EXPECT_NE(info.hIcon, nullptr);
    // The small icon is the program icon's own small size, not one the system copied.
    ASSERT_NE(info.hIconSm, nullptr);
    EXPECT_EQ(info.hIconSm, skinui::programSmallIcon()) << "loaded once and shared";
    ICONINFO small{};
    // GetIconInfo hands back bitmaps that the caller owns, which is why both are deleted right
    // after reading the colour one.
    ASSERT_TRUE(GetIconInfo(info.hIconSm, &small));
    BITMAP colour{};
    GetObjectW(small.hbmColor, sizeof colour, &colour);
    DeleteObject(small.hbmColor);
    DeleteObject(small.hbmMask);
    EXPECT_EQ(colour.bmWidth, GetSystemMetrics(SM_CXSMICON));
    EXPECT_EQ(colour.bmBitsPixel, 32) << "the resource's 32-bit image with its alpha";
    EXPECT_NE(info.hCursor, nullptr);
    // System colour brushes are given to a class as the colour index plus one, so this is the
    // button-face colour.
    EXPECT_EQ(info.hbrBackground, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    EXPECT_EQ(info.cbClsExtra, 0);
    EXPECT_EQ(info.cbWndExtra, 0);

    // A window of the class answers through DefWindowProc and shows the class icon.
    HWND window = CreateWindowExW(0, L"Ex_DirectUI", L"probe", WS_POPUP, 0, 0, 40, 30, nullptr,
                                  nullptr, skinui::skinModule(), nullptr);
    ASSERT_NE(window, nullptr);
    wchar_t title[16] = {};
    GetWindowTextW(window, title, 16);
    EXPECT_STREQ(title, L"probe");
    // The new window has had no WM_SETICON, so windowIconOf falls through to the class icon.
    EXPECT_EQ(skinui::windowIconOf(window), info.hIcon);
    DestroyWindow(window);
}

TEST(LibraryStartUp, ClassOptionsGivenAsZeroAreUsedAsIs) {
    HICON icon = LoadIconW(nullptr, IDI_WARNING);
    // Zero style and a null cursor are passed on purpose: the class must keep them instead of
    // substituting defaults.
    ASSERT_TRUE(skinui::registerSkinWindowClass(skinui::defaultWindowProc, "YuntiProbeClass", icon,
                                                0u, nullptr));
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetClassInfoExW(skinui::skinModule(), L"YuntiProbeClass", &info));
    EXPECT_EQ(info.style, 0u);
    EXPECT_EQ(info.hIcon, icon);
    EXPECT_EQ(info.hCursor, nullptr);
    // The short form with default options still fails, because the name is already registered.
    EXPECT_FALSE(skinui::registerSkinWindowClass(skinui::defaultWindowProc, "YuntiProbeClass"))
        << "a second registration of a name fails";
    // Unregistering lets the same name be registered again by a later run of this test.
    UnregisterClassW(L"YuntiProbeClass", skinui::skinModule());
}

// The small icon wins over the big one, which wins over the class icon; a window of a class with
// no icon gives null.
TEST(WindowIcon, SmallThenBigThenClassIcon) {
    HWND window = CreateWindowExW(0, L"Ex_DirectUI", L"", WS_POPUP, 0, 0, 40, 30, nullptr, nullptr,
                                  skinui::skinModule(), nullptr);
    ASSERT_NE(window, nullptr);
    HICON big = LoadIconW(nullptr, IDI_ERROR);
    HICON small = LoadIconW(nullptr, IDI_INFORMATION);
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    EXPECT_EQ(skinui::windowIconOf(window), big);
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    EXPECT_EQ(skinui::windowIconOf(window), small);
    DestroyWindow(window);

    HWND plain = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
    EXPECT_EQ(skinui::windowIconOf(plain), nullptr);
    DestroyWindow(plain);
}

TEST(Fonts, CaptionFaceTahomaBecomesSongTi) {
    const std::wstring caption = systemFace(&NONCLIENTMETRICSW::lfCaptionFont);
    const std::string face = skinui::systemCaptionFontFace();
    // Only a Tahoma caption face has a fixed expectation; any other system face just has to come
    // back non-empty.
    if (caption == L"Tahoma") {
        EXPECT_EQ(face, "宋体");
    } else {
        EXPECT_FALSE(face.empty());
    }
    const std::wstring menu = systemFace(&NONCLIENTMETRICSW::lfMenuFont);
    if (menu == L"Tahoma") {
        EXPECT_EQ(skinui::systemCaptionFontFace(skinui::NonClientFont::Menu), "宋体");
    }
    EXPECT_FALSE(skinui::systemCaptionFontFace(skinui::NonClientFont::Message).empty());
}

TEST(Fonts, UnknownFaceFallsBackToTheDefaultFamily) {
    Gdiplus::GpFont* defaultFont = Library::instance().defaultFont.get();
    ASSERT_NE(defaultFont, nullptr);
    skinui::UniqueGpFont font =
        skinui::createFontOrFallback("No Such Face Anywhere", 20.0f, Gdiplus::FontStyleBold);
    ASSERT_TRUE(font);
    EXPECT_EQ(skinui::fontFamilyName(font.get()), skinui::fontFamilyName(defaultFont));
    EXPECT_FLOAT_EQ(sizeOf(font.get()), 20.0f);
    INT style = 0;
    gdip::GdipGetFontStyle(font.get(), &style);
    EXPECT_EQ(style, Gdiplus::FontStyleBold);

    // The fourth argument is the fallback font; with it null there is nothing to fall back to, so
    // the result is empty.
    EXPECT_FALSE(skinui::createFontOrFallback("No Such Face Anywhere", 20.0f, 0, nullptr))
        << "no face and no default font: no font";
    skinui::UniqueGpFont known = skinui::createFontOrFallback("宋体", 9.0f, 0, nullptr);
    ASSERT_TRUE(known) << "an existing face needs no fallback";
    EXPECT_FLOAT_EQ(sizeOf(known.get()), 9.0f);
    EXPECT_EQ(skinui::fontFamilyName(nullptr), "");

    // A freshly created default font matches the library's 12-pixel default.
    skinui::UniqueGpFont fresh = skinui::createDefaultFont();
    ASSERT_TRUE(fresh);
    EXPECT_FLOAT_EQ(sizeOf(fresh.get()), 12.0f);
}

TEST(MeasureString, MeasuresWithAFontAndRefusesWithoutOne) {
    HDC screen = GetDC(nullptr);
    Gdiplus::GpGraphics* graphics = nullptr;
    gdip::GdipCreateFromHDC(screen, &graphics);
    skinui::UniqueGpGraphics owner(graphics);
    Gdiplus::GpFont* font = Library::instance().defaultFont.get();

    const auto unlimited =
        skinui::measureString(graphics, "确认 cancel", font, nullptr, skinui::RectF{});
    ASSERT_TRUE(unlimited);
    EXPECT_GT(unlimited->width, 30.0f);
    EXPECT_GT(unlimited->height, 10.0f);
    // Under 20 pixels high with a 12-pixel font means a single line.
    EXPECT_LT(unlimited->height, 20.0f) << "a zero layout does not wrap";

    const auto narrow = skinui::measureString(graphics, "确认 cancel", font, nullptr,
                                              skinui::makeRectF(0, 0, 30, 0));
    ASSERT_TRUE(narrow);
    EXPECT_GT(narrow->height, unlimited->height) << "a narrow layout wraps";

    // A null font or a null graphics gives an empty result rather than a zero size.
    EXPECT_FALSE(skinui::measureString(graphics, "x", nullptr, nullptr, skinui::RectF{}));
    EXPECT_FALSE(skinui::measureString(nullptr, "x", font, nullptr, skinui::RectF{}));
    // The graphics is released before the screen DC it draws on.
    owner.reset();
    ReleaseDC(nullptr, screen);
}

// Puts two windows of two and three elements into the table for the lookups below.
class WindowTableTest : public ::testing::Test {
  protected:
    // Window 1 gets ids 7 and 9, and window 2 gets 3, 7 and 7; each control pointer is the address
    // of controls[id], so every id maps to a distinct, checkable address.
    void SetUp() override {
        auto& table = skinui::windowTable();
        for (int window = 0; window < 2; ++window) {
            skinui::WindowRecord record;
            record.hwnd = hwnds[window];
            for (int id : ids[window]) {
                // A zero id marks an unused slot, which is why window 1 ends up with two elements,
                // not three.
                if (id == 0)
                    continue;
                skinui::ElementRecord element;
                element.id = id;
                element.control = reinterpret_cast<skinui::SkinControl*>(&controls[id]);
                record.elements.push_back(element);
            }
            table.push_back(std::move(record));
        }
    }
    // Clearing keeps these records out of later tests, such as the start-up check that expects an
    // empty table.
    void TearDown() override { skinui::windowTable().clear(); }

    HWND hwnds[2] = {reinterpret_cast<HWND>(0x1010), reinterpret_cast<HWND>(0x2020)};
    int ids[2][3] = {{7, 9, 0}, {3, 7, 7}};
    char controls[10] = {};
};

TEST_F(WindowTableTest, IndicesAreOneBasedAndChecked) {
    struct Case {
        int window, element;
        bool checkElement, valid;
    };
    // Window indices 1 and 2 are valid. Without checkElement the element is ignored, so 2/99
    // passes. With it the element must be 1..count: 3 fails for window 1's two elements but passes
    // for window 2's three, and 0 always fails.
    const Case cases[] = {
        {0, 0, false, false},  {1, 0, false, true}, {2, 99, false, true}, {3, 1, false, false},
        {-1, 1, false, false}, {1, 0, true, false}, {1, 1, true, true},   {1, 2, true, true},
        {1, 3, true, false},   {2, 3, true, true},  {3, 1, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(skinui::isValidIndex(c.window, c.element, c.checkElement), c.valid)
            << c.window << "/" << c.element << "/" << c.checkElement;
}

TEST_F(WindowTableTest, LookupsScanFromTheFirst) {
    EXPECT_EQ(skinui::findWindowIndex(hwnds[0]), 1);
    EXPECT_EQ(skinui::findWindowIndex(hwnds[1]), 2);
    EXPECT_EQ(skinui::findWindowIndex(nullptr), 0);
    EXPECT_EQ(skinui::findElementIndex(1, 9), 2);
    // Window 2 holds id 7 at positions 2 and 3; the scan stops at the first.
    EXPECT_EQ(skinui::findElementIndex(2, 7), 2) << "the first of two equal ids";
    EXPECT_EQ(skinui::findElementIndex(2, 9), 0);
    // A window index past the table gives 0, the same as an id that is not found.
    EXPECT_EQ(skinui::findElementIndex(5, 7), 0);
    // Element 2 of window 1 has id 9, so its control is &controls[9].
    EXPECT_EQ(skinui::elementObject(1, 2), reinterpret_cast<skinui::SkinControl*>(&controls[9]));
    EXPECT_EQ(skinui::elementObject(1, 3), nullptr);
    EXPECT_EQ(skinui::windowObject(0), nullptr);
    EXPECT_EQ(skinui::windowRecord(2)->hwnd, hwnds[1]);
    EXPECT_EQ(skinui::elementRecord(2, 1)->id, 3);
}

// Runs last: it releases the library-wide objects as the exit routine does.
TEST(LibraryExit, ReleasesTheLibraryWideObjects) {
    Library& library = Library::instance();
    // An extra record gives releaseAtExit something it must clear.
    library.windowTable.emplace_back();
    library.releaseAtExit();
    EXPECT_TRUE(library.windowTable.empty());
    EXPECT_EQ(library.captionButtonImage.handle(), nullptr);
    EXPECT_FALSE(library.captionButtonImage.holdsSourceMemory());
    EXPECT_EQ(library.messageBox.ownerImage.handle(), nullptr);
    library.releaseAtExit(); // harmless twice
    // Start-up does not run again after release, so the sheet stays released, as the last check
    // confirms.
    library.startUp();       // start-up runs once only
    EXPECT_EQ(library.captionButtonImage.handle(), nullptr);
}

} // namespace
