/*
 * Holds the library's one process-wide object and the Win32 plumbing it needs: resources, the OS
 * version, the window class. startUp() fills the Library in a fixed order, GDI+ first so the font
 * and picture steps after it can use it; releaseAtExit() empties its objects but leaves GDI+
 * running.
 */
#include "skinui/library/library.h"

#include "skinui/library/fonts.h"
#include "skinui/text_conversion.h"

#include "resource_ids.h"

#include <gdiplus.h>

#include <string>

namespace skinui {

// captionButtonImage is declared before captionButtons, so it is already built when its address is
// handed over.
Library::Library() : captionButtons(IDR_CAPTION_BUTTONS, &captionButtonImage) {}

Library& Library::instance() {
    static Library* library = new Library; // never destroyed, see library.h
    return *library;
}

void Library::startUp() {
    if (started_)
        return;
    // Set before the steps run, so a call after a failed start still does nothing.
    started_ = true;

    Gdiplus::GdiplusStartupInput input; // version 1, no debug callback, background thread
    Gdiplus::GdiplusStartup(&gdiplusToken, &input, nullptr);
    osMajorVersion = readOsMajorVersion();
    defaultFont = createDefaultFont();
    defaultTimerPeriod = DefaultTimerPeriodMs;
    captionButtonImage.loadFromPng(moduleResource(IDR_CAPTION_BUTTONS));
    registerSkinWindowClass(defaultWindowProc);
}

Gdiplus::GpFont* Library::defaultFontFor(const DisplayScale& scale) {
    // At 96 DPI, or with no default font at all, nothing is cached.
    if (scale.unscaled() || !defaultFont)
        return defaultFont.get();
    for (const auto& [dpi, font] : scaledDefaultFonts_)
        if (dpi == scale.dpi())
            return font.get();
    // At 144 DPI the size is px(12) = 18 pixels, in defaultFont's family; that same font is also
    // the fallback.
    UniqueGpFont font = createFontOrFallback(fontFamilyName(defaultFont.get()),
                                             static_cast<float>(scale.px(DefaultFontSize)),
                                             Gdiplus::FontStyleRegular, defaultFont.get());
    // A failed creation caches nothing, so the next window at that DPI tries again.
    if (!font)
        return defaultFont.get();
    // The pointer handed out is the GDI+ font itself, so it stays valid when the vector later
    // grows and moves its pairs.
    scaledDefaultFonts_.emplace_back(scale.dpi(), std::move(font));
    return scaledDefaultFonts_.back().second.get();
}

void Library::releaseAtExit() {
    messageBox.releaseWindow(); // before the window table
    windowTable.clear();
    windowTable.shrink_to_fit();
    messageBox.releaseControls(); // after it: no record refers to them any more
    messageBox.ownerImage.dispose();
    captionButtons.release();
    captionButtonImage.dispose();
}

HINSTANCE skinModule() {
    return ::GetModuleHandleW(nullptr);
}

std::span<const std::uint8_t> moduleResource(int id, const wchar_t* type) {
    const HMODULE module = skinModule();
    HRSRC info = ::FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (!info)
        return {};
    HGLOBAL loaded = ::LoadResource(module, info); // resources need no freeing
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    if (!data)
        return {};
    return {static_cast<const std::uint8_t*>(data), ::SizeofResource(module, info)};
}

int readOsMajorVersion() {
    // RtlGetVersion reads the process environment block's OSMajorVersion, which, unlike
    // GetVersionEx, no manifest or compatibility mode changes.
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    auto rtlGetVersion = ntdll ? reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(
                                     ::GetProcAddress(ntdll, "RtlGetVersion")))
                               : nullptr;
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    // RtlGetVersion returns 0 on success; a missing export or any other status gives 0, an unknown
    // version.
    if (!rtlGetVersion || rtlGetVersion(&info) != 0)
        return 0;
    return static_cast<int>(info.dwMajorVersion);
}

LRESULT CALLBACK defaultWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

HICON programSmallIcon() {
    // LR_SHARED lets the system load the icon once and hand back the same handle later, so it must
    // not be destroyed.
    return static_cast<HICON>(::LoadImageW(skinModule(), MAKEINTRESOURCEW(IDI_APP_ICON), IMAGE_ICON,
                                           ::GetSystemMetrics(SM_CXSMICON),
                                           ::GetSystemMetrics(SM_CYSMICON), LR_SHARED));
}

bool registerSkinWindowClass(WNDPROC windowProc, std::string_view className,
                             std::optional<HICON> icon, std::optional<UINT> classStyle,
                             std::optional<HCURSOR> cursor) {
    const HINSTANCE instance = skinModule();
    const std::wstring name = toWide(className);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = classStyle.value_or(CS_DBLCLKS);
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    // With a given icon, hIconSm stays null and the system derives the small icon itself; only the
    // default icon gets programSmallIcon.
    windowClass.hIcon = icon ? *icon : ::LoadIconW(instance, MAKEINTRESOURCEW(IDI_APP_ICON));
    if (!icon)
        windowClass.hIconSm = programSmallIcon();
    windowClass.hCursor = cursor ? *cursor : ::LoadCursorW(nullptr, IDC_ARROW);
    // A system colour index plus one is the Win32 way to name that colour as a class background
    // brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = name.c_str();
    return ::RegisterClassExW(&windowClass) != 0;
}

} // namespace skinui
