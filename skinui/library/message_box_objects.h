#pragma once
// The message box's library-wide objects, kept by the Library between boxes: one window,
// one label and three buttons, attached and created anew for every box.

#include "skinui/controls/skin_button.h"
#include "skinui/controls/skin_label.h"
#include "skinui/skin_image/skin_image.h"
#include "skinui/skin_window/skin_window.h"

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace skinui {

// The state of one open box and of the call that shows it (skin_message_box.cpp).
struct OpenMessageBox;

// Shows a message in the system's message box: (owner, text, title, MB_ flags) -> the
// button pressed (IDOK...), 0 when it could not be shown. Texts are UTF-8.
using SystemMessageBox = std::function<int(HWND owner, const std::string& text,
                                           const std::string& title, UINT flags)>;

// Library::releaseAtExit releases the window before the window table and the label and
// buttons after it; a box asked for after that goes to the system's message box.
struct MessageBoxObjects {
    std::unique_ptr<SkinWindow> window = std::make_unique<SkinWindow>();
    std::unique_ptr<SkinLabel> label = std::make_unique<SkinLabel>();
    // buttons[0] is button 1, the right-most.
    std::array<std::unique_ptr<SkinButton>, 3> buttons{std::make_unique<SkinButton>(),
                                                       std::make_unique<SkinButton>(),
                                                       std::make_unique<SkinButton>()};
    // The owner's background picture cloned for the latest box; kept after the box closes
    // and replaced by the next clone.
    SkinImage ownerImage;
    // The open box; null while none is open. One box at a time: the objects are shared, and
    // they are free again as soon as the box's window is destroyed.
    HWND box = nullptr;
    // Its owner, result and keys, kept by the call that shows it; null with box.
    OpenMessageBox* open = nullptr;
    // Where a box goes that the skinned box cannot show (one is open, or the objects are
    // released): null is the system's MessageBoxW.
    SystemMessageBox systemMessageBox;

    void releaseWindow() { window.reset(); }
    void releaseControls() {
        label.reset();
        for (auto& button : buttons)
            button.reset();
    }
};

} // namespace skinui
