#pragma once
// The skin library's process-wide state and its start-up.
//
// Life of the library in a program:
//   1. construction: the first Library::instance() builds the library-wide objects below, in
//      their declaration order, all empty. The application builds its main window's
//      SkinWindow before that and its pickers' SkinWindows after it.
//   2. startUp(), once, before the first window is loaded: GDI+, the OS version, the default
//      font, the timer period, the caption-button picture, the window class.
//   3. releaseAtExit(), from the program's exit routine, after the application released its
//      main window's SkinWindow and before it releases the pickers'.
// Nothing here may be used before startUp(); no part of the library checks for that.
//
// GDI+ is never shut down, the default font is never deleted and the window class never
// unregistered: the process end reclaims them. For the same reason the Library object
// itself is never destroyed, so no GDI+ call can run from a static destructor.

#include "skinui/library/display_scale.h"
#include "skinui/library/message_box_objects.h"
#include "skinui/library/window_table.h"
#include "skinui/skin_image/scaled_picture.h"
#include "skinui/skin_image/skin_image.h"
#include "skinui/unique_handle.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace skinui {

// Class of the library's own popup windows (the message box).
constexpr const char* SkinWindowClassName = "Ex_DirectUI";

// Period in milliseconds of every library timer started without one.
constexpr int DefaultTimerPeriodMs = 80;

class Library final {
  public:
    static Library& instance();

    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // Runs the start-up steps in order; a second call does nothing. Failures are not
    // reported: a failed GDI+ start makes all drawing do nothing, a missing face leaves
    // defaultFont null, a failed class registration makes the message box return at once.
    void startUp();

    // Releases the library-wide objects in exit order: the message box window, the window
    // table, the message box label and buttons, the caption-button picture.
    void releaseAtExit();

    bool started() const { return started_; }

    // --- set by startUp() ---
    ULONG_PTR gdiplusToken = 0;
    // The OS's real major version (not the one a compatibility shim reports); the text
    // renderer picks its glow from it.
    int osMajorVersion = 0;
    // 12 px regular "宋体" or a fallback; null when no face could be found.
    UniqueGpFont defaultFont;
    // The default font for a window at `scale`: defaultFont at 96 DPI, else one of px(12)
    // pixels in its family, made the first time a window of that DPI asks and kept, as
    // defaultFont is. Null when defaultFont is.
    Gdiplus::GpFont* defaultFontFor(const DisplayScale& scale);
    int defaultTimerPeriod = 0;

    // --- library-wide objects, in construction order ---
    MessageBoxObjects messageBox;
    WindowTable windowTable;
    // All caption buttons: a 729 x 20 sheet with alpha, loaded from the program's resources.
    SkinImage captionButtonImage;
    // The same sheet drawn at 150 and 200 % too (decoded when a window of such a DPI first
    // shows a caption button); its 100 % picture is captionButtonImage.
    ScaledPicture captionButtons;

  private:
    Library();
    ~Library() = default;

    bool started_ = false;
    std::vector<std::pair<int, UniqueGpFont>> scaledDefaultFonts_; // by DPI
};

// The module whose resources the library loads and whose instance its windows use.
HINSTANCE skinModule();

// The bytes of a resource of the running program; empty when it has none by that id.
std::span<const std::uint8_t> moduleResource(int id, const wchar_t* type = RT_RCDATA);

// The major version the running system really is (from the process environment block).
int readOsMajorVersion();

// The window procedure the class is registered with; skinned windows are subclassed away
// from it.
LRESULT CALLBACK defaultWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The program icon (resource 129) at the system's small-icon size, loaded once and shared.
// A class registered with only its large icon gets a small one copied from the large one's
// resource, which under Wine costs milliseconds per class before the first window shows.
HICON programSmallIcon();

// Registers a window class for the library's popups. Defaults: class "Ex_DirectUI", the
// program icon (resource 129, with its small-icon size as the class's small icon),
// CS_DBLCLKS, the arrow cursor; a given value is used as is, 0 included. The background is
// COLOR_BTNFACE. True when a class atom came back.
bool registerSkinWindowClass(WNDPROC windowProc, std::string_view className = SkinWindowClassName,
                             std::optional<HICON> icon = std::nullopt,
                             std::optional<UINT> classStyle = std::nullopt,
                             std::optional<HCURSOR> cursor = std::nullopt);

} // namespace skinui
