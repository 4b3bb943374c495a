// Checks that the machine the tests run on is what the other tests assume: a display, the
// Chinese UI faces, and GDI+.

#include "skinui/unique_handle.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <gdiplus.h>

namespace {

int CALLBACK onFontFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool fontFaceExists(const wchar_t* face) {
    LOGFONTW query{};
    query.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(query.lfFaceName, face, LF_FACESIZE - 1);
    bool found = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &query, onFontFamily, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

TEST(Harness, ChineseUiFacesResolveToARealFont) {
    for (const wchar_t* face : {L"宋体", L"微软雅黑"}) {
        HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, face);
        ASSERT_NE(font, nullptr);
        HDC screen = GetDC(nullptr);
        HGDIOBJ old = SelectObject(screen, font);
        wchar_t actual[LF_FACESIZE] = {};
        GetTextFaceW(screen, LF_FACESIZE, actual);
        SelectObject(screen, old);
        ReleaseDC(nullptr, screen);
        DeleteObject(font);
        EXPECT_STRNE(actual, L"") << "face " << static_cast<const void*>(face);
    }
    EXPECT_TRUE(fontFaceExists(L"宋体") || fontFaceExists(L"WenQuanYi Zen Hei"));
    EXPECT_TRUE(fontFaceExists(L"微软雅黑") || fontFaceExists(L"WenQuanYi Micro Hei"));
}

// The standard controls draw their texts through GDI in "微软雅黑" at 12 and 14 pixels with the
// default quality. Drawn in black and white there, Chinese strokes merge or drop out ("选择目录"
// reads like "选择日求"): the face must come out smoothed, with grey levels between ink and
// paper, and with the strokes of every character still there.
TEST(Harness, TheControlsFaceIsSmoothedAtItsSmallSizes) {
    struct Case {
        int pixels;
        int weight;
        const wchar_t* text;
    };
    const Case cases[] = {
        {12, FW_NORMAL, L"选择目录"},
        {12, FW_NORMAL, L"现在的军衔等级："},
        {12, FW_BOLD, L"提示：点击图标即可完成选择"},
        {14, FW_BOLD, L"？"},
    };
    constexpr int kWidth = 240, kHeight = 24;
    const skinui::UniqueDc dc(CreateCompatibleDC(nullptr));
    ASSERT_TRUE(dc);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const skinui::UniqueGdiObject bitmap(
        CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    ASSERT_TRUE(bitmap && bits);
    const HGDIOBJ oldBitmap = SelectObject(dc.get(), bitmap.get());
    const auto* pixels = static_cast<const DWORD*>(bits);
    for (const Case& c : cases) {
        const skinui::UniqueGdiObject font(
            CreateFontW(-c.pixels, 0, 0, 0, c.weight, 0, 0, 0, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                        L"微软雅黑"));
        ASSERT_TRUE(font);
        const HGDIOBJ oldFont = SelectObject(dc.get(), font.get());
        RECT all{0, 0, kWidth, kHeight};
        FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SetBkMode(dc.get(), TRANSPARENT);
        SetTextColor(dc.get(), RGB(0, 0, 0));
        DrawTextW(dc.get(), c.text, -1, &all, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        GdiFlush();
        int ink = 0, grey = 0;
        for (int i = 0; i < kWidth * kHeight; ++i) {
            const int green = (pixels[i] >> 8) & 0xFF;
            ink += green < 0xF0;
            grey += green >= 0x30 && green < 0xD0;
        }
        SelectObject(dc.get(), oldFont);
        SCOPED_TRACE(testing::Message() << c.pixels << " px, weight " << c.weight);
        // A character of these sizes leaves a few dozen touched pixels; a smoothed one draws
        // a good part of them in grey.
        EXPECT_GT(ink, 20 * static_cast<int>(wcslen(c.text)));
        EXPECT_GT(grey, ink / 5);
    }
    SelectObject(dc.get(), oldBitmap);
}

TEST(Harness, GdiplusFindsTheReplacedFaces) {
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
    for (const wchar_t* face : {L"宋体", L"微软雅黑"}) {
        Gdiplus::GpFontFamily* family = nullptr;
        EXPECT_EQ(Gdiplus::DllExports::GdipCreateFontFamilyFromName(face, nullptr, &family),
                  Gdiplus::Ok);
        if (family)
            Gdiplus::DllExports::GdipDeleteFontFamily(family);
    }
    Gdiplus::GdiplusShutdown(token);
}

TEST(Harness, TopLevelWindowsCanBeShown) {
    HWND window = CreateWindowExW(0, L"STATIC", L"probe", WS_POPUP | WS_VISIBLE, 10, 10, 50, 40,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    RECT rect{};
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.right - rect.left, 50);
    EXPECT_TRUE(IsWindowVisible(window));
    DestroyWindow(window);
}

} // namespace
