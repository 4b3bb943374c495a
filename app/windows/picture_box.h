#pragma once
// PictureBox: a small child window that shows a picture over the skinned window behind it
// and reports a left press. The rank badges of the main window and of the pickers are
// picture boxes. A box takes the keyboard focus (then a dotted frame shows it), and Space or
// Enter pressed while it has the focus is a press too; the repeats of a held key are not.

#include "app/windows/window_object.h"
#include "skinui/library/display_scale.h"
#include "skinui/skin_image/scaled_picture.h"

#include <windows.h>

#include <functional>
#include <memory>

namespace yunti {

// Pictures are decoded once and shared: copying a picture from one box to another shares
// the same decoded pictures, which nobody changes after loading. A box draws the picture
// into its whole area from the variant drawn for its scale (skinui/skin_image/
// scaled_picture.h): a badge fills a 30 x 30 box at 100 %, and its 45 or 60 pixels at
// 150 or 200 %.
using Picture = std::shared_ptr<const skinui::ScaledPicture>;

class PictureBox final {
  public:
    using PressHandler = std::function<void()>;

    PictureBox() = default;
    // Destroys the box's window when it still exists.
    ~PictureBox();
    PictureBox(const PictureBox&) = delete;
    PictureBox& operator=(const PictureBox&) = delete;

    // Creates the box as a child of `parent` at (x, y), width x height (96-DPI pixels, at
    // `scale`: see place()); with tabStop, Tab in the parent's dialog keys reaches it. False
    // when the window could not be created.
    bool create(HWND parent, int x, int y, int width, int height, bool tabStop = false,
                const skinui::DisplayScale& scale = {});

    // Puts the box at (x, y), width x height (96-DPI pixels) at `scale`: its corner at
    // px(x), px(y), its size px(width) x px(height). A box that shows a picture keeps the
    // picture's shape at every scale (a 30 x 30 badge is 38 x 38 at 125 %, wherever its
    // edges would round), so the picture is drawn at its size, square.
    void place(int x, int y, int width, int height, const skinui::DisplayScale& scale);

    HWND hwnd() const { return hwnd_; }

    // Shows `picture` (null: nothing) and repaints.
    void setPicture(Picture picture);
    const Picture& picture() const { return picture_; }

    // Called on a left press inside the box, or Space or Enter while it has the focus. The
    // handler may destroy the box's window (a
    // pick closes its picker); the box touches nothing of itself after calling it.
    void setOnLeftPress(PressHandler handler) { onLeftPress_ = std::move(handler); }

    // Draws the box as it looks into dc at (0, 0): the skin behind it, then the picture over
    // the whole box (at 100 % a 30 x 30 badge at its natural size), and the focus frame
    // while it has the keyboard focus. WM_PAINT and WM_PRINTCLIENT use it.
    void paint(HDC dc) const;

  private:
    template <typename> friend LRESULT CALLBACK objectWindowProc(HWND, UINT, WPARAM, LPARAM);
    void setHandle(HWND hwnd) { hwnd_ = hwnd; }
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void press();
    // The skin behind the box and the picture; the GDI+ drawing ends before the focus frame.
    void paintPicture(HDC dc, const RECT& client) const;

    HWND hwnd_ = nullptr;
    Picture picture_;
    PressHandler onLeftPress_;
};

// The window class of picture boxes.
inline constexpr const wchar_t* kPictureBoxClassName = L"YuntiPictureBox";

} // namespace yunti
