#pragma once
// RankPicker: one of the two windows with the grid of the 103 rank badges. The main window
// owns one for the present rank and one for the target rank; a click on a badge reports
// the rank and its picture to the main window and closes the picker. Opened for a client
// folder, the picker first shows the program's own badges and then, as a thread decodes
// them, the client's.
//
// Keyboard: the arrows move the focus through the grid (the first arrow focuses rank 1),
// Space or Enter picks the focused badge, Esc closes the picker without a pick.

#include "app/windows/window_object.h"
#include "app/badges/pictures/client_badges.h"
#include "app/windows/badge_pictures.h"
#include "app/windows/client_badge_loader.h"
#include "app/windows/picture_box.h"
#include "skinui/library/display_scale.h"
#include "skinui/skin_window/skin_window.h"
#include "skinui/unique_handle.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace yunti {

class RankPicker final {
  public:
    // Called with the rank picked (1..103) and its badge picture, before the picker closes.
    using PickHandler = std::function<void(int rank, const Picture& picture)>;

    // The form's size and place at 96 DPI; the window has them at its scale.
    static constexpr int kWidth = 364;
    static constexpr int kHeight = 422;
    static constexpr POINT kFormPlace{50, 50};
    // How far a picker overlaps the main window's right edge (at 96 DPI).
    static constexpr int kOverlap = 12;
    static constexpr int kBadgeSize = 30;
    // The hint under the grid: at (115, 384), 228 x 16.
    static constexpr POINT kHintPlace{115, 384};
    static constexpr SIZE kHintSize{228, 16};

    // `skin` is the picker's SkinWindow, attached anew each time the picker is loaded.
    RankPicker(skinui::SkinWindow& skin, const BadgePictures& pictures, PickHandler onPick);
    // Closes the picker when it is loaded.
    ~RankPicker();
    RankPicker(const RankPicker&) = delete;
    RankPicker& operator=(const RankPicker&) = delete;

    // Loads the picker: the window with its hint and badges, then its created event (skin
    // the window, place it beside `mainWindow`), then shows it. With `clientBadges` the
    // boxes then take the client's badges as they are decoded; a rank the client has no
    // usable badge for keeps the program's. Nothing when loaded.
    void load(HWND mainWindow, std::optional<ClientBadges> clientBadges = std::nullopt);
    // Closes the picker (WM_CLOSE); nothing when it is not loaded.
    void close();
    bool isLoaded() const { return hwnd_ != nullptr && ::IsWindow(hwnd_); }
    HWND hwnd() const { return hwnd_; }

    // The click on the badge of `rank`: reports it, then closes the picker.
    void pick(int rank);

    // The picker's keys, offered by the program's loop for messages to the picker or its
    // badges: Esc and the arrows. True when handled (the message is not dispatched).
    bool translateKeys(const MSG& message);

    // The rank whose badge has the keyboard focus; 0 when none has.
    int focusedRank() const;

    // Where an arrow key moves the focus from the badge of `rank` in the grid of ten columns;
    // at an edge it stays. Any other key: `rank`.
    static constexpr int rankAfterArrow(int rank, WPARAM key) {
        const int column = (rank - 1) % 10;
        switch (key) {
        case VK_LEFT:
            return column > 0 ? rank - 1 : rank;
        case VK_RIGHT:
            return column < 9 && rank < kRankCount ? rank + 1 : rank;
        case VK_UP:
            return rank > 10 ? rank - 10 : rank;
        case VK_DOWN:
            return rank + 10 <= kRankCount ? rank + 10 : rank;
        default:
            return rank;
        }
    }

    // The badge box of rank 1..103 while the picker is loaded; null otherwise.
    const PictureBox* badgeBox(int rank) const;
    HWND hintLabel() const { return hint_; }
    // True while client badges are still being decoded for the open picker.
    bool decodingClientBadges() const { return clientBadges_ && !clientBadges_->finished(); }
    // The scale the open picker is laid out at.
    const skinui::DisplayScale& scale() const { return scale_; }

    // Where a picker whose window is at `picker` goes for a main window at `mainWindow`, on a
    // monitor whose work area is `workArea` (all in screen pixels): beside the main window,
    // overlapping its right edge by `overlap` (kOverlap at the picker's scale), the top kept. Where it does not fit there but
    // does on the main window's left side, it goes there, overlapping the left edge as much;
    // where it fits on neither side, on the side with more room. In any case it is moved
    // wholly inside the work area, so the player can reach every badge: the picker has no
    // caption to drag it by.
    static POINT placeBeside(const RECT& mainWindow, const RECT& picker, const RECT& workArea,
                             int overlap = kOverlap);

    // Top left corner of the badge of rank r: ten columns on a 35-pixel pitch from (10, 23).
    static constexpr POINT badgeOrigin(int rank) {
        return POINT{10 + 35 * ((rank - 1) % 10), 23 + 35 * ((rank - 1) / 10)};
    }

  private:
    template <typename> friend LRESULT CALLBACK objectWindowProc(HWND, UINT, WPARAM, LPARAM);
    void setHandle(HWND hwnd);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The created event: skin the window and put it beside the main window (placeBeside, on
    // the main window's monitor).
    void skinAndPlace(HWND mainWindow);
    // Puts the client badges decoded so far into their boxes.
    void takeClientBadges();
    // Starts decoding the client's badges at the sizes the boxes have now.
    void startClientBadges();
    // Fonts, places and sizes of the hint and the badges for `scale` (on a new DPI).
    void applyScale(const skinui::DisplayScale& scale);

    skinui::SkinWindow& skin_;
    const BadgePictures& pictures_;
    PickHandler onPick_;
    skinui::DisplayScale scale_;
    skinui::UniqueGdiObject hintFont_; // 12 px bold at 96 DPI
    HWND hwnd_ = nullptr;
    HWND hint_ = nullptr;
    // Kept after the window closes (a pick closes it from inside a box's own message) and
    // replaced at the next load.
    std::vector<std::unique_ptr<PictureBox>> boxes_;
    // Decodes the client's badges while the window lives; the source is kept to decode them
    // again for a new DPI.
    std::optional<ClientBadges> clientSource_;
    std::unique_ptr<ClientBadgeLoader> clientBadges_;
};

} // namespace yunti
