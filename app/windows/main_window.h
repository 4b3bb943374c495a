#pragma once
// MainWindow: the rank switcher's main window, its controls and their commands.
//
//   客户端路径 [............................] [选择目录]
//        现在的军衔等级： [badge]     修改的军衔等级： [badge]
//          [      还原      ]            [      修改      ]
//
// The two rank texts live in edit boxes outside the window's area (当前 starts as "1",
// 当前军衔 empty), and so does the about button. The present-rank badge shows the rank the
// tool acts on from the start: rank 1's badge until a present rank is picked (the client's
// own when the folder field names a client); the target-rank badge stays empty ("+") until
// a target rank is picked. A click on a badge opens that badge's
// picker beside the window; at most one picker is open at a time, and when the folder field
// names a client folder it shows that client's own badges. Every outcome is shown in the
// skinned message box, owned by this window.
//
// Keyboard: Tab and Shift+Tab go round the folder field, 选择目录, the two badges, 还原 and
// 修改 (the rank fields and the about button are no tab stops); Space or Enter presses the
// focused button or badge; Esc closes an open picker. The window gets the focus back where
// it was when it is active again (after a message box or a picker).

#include "app/windows/window_object.h"
#include "app/badges/store/backup_store.h"
#include "app/badges/pictures/client_badges.h"
#include "app/windows/badge_pictures.h"
#include "app/windows/folder_browser.h"
#include "app/windows/picture_box.h"
#include "app/windows/rank_picker.h"
#include "skinui/library/display_scale.h"
#include "skinui/skin_window/skin_window.h"
#include "skinui/unique_handle.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yunti {

// The caption the window is given at start-up.
inline constexpr std::string_view kMainWindowCaption = "云梯助手 v8.0";

class MainWindow final {
  public:
    // The controls, by their ids.
    enum ControlId : int {
        ClientDirEdit = 101, // 客户端路径
        ChooseFolderButton,  // 超级按钮1 "选择目录"
        PresentRankLabel,    // 标签1
        TargetRankLabel,     // 标签2
        RestoreButton,       // 超级按钮2 "还原"
        SwitchButton,        // 超级按钮3 "修改"
        PresentRankEdit,     // 当前
        TargetRankEdit,      // 当前军衔
        AboutButton,         // 超级按钮4 "？"
    };

    // The form's size and place at 96 DPI; the window has them at its scale.
    static constexpr int kWidth = 418;
    static constexpr int kHeight = 193;
    static constexpr POINT kFormPlace{50, 50};

    // The SkinWindow objects of the three windows; the application owns them.
    struct Skins {
        skinui::SkinWindow& main;
        skinui::SkinWindow& presentPicker;
        skinui::SkinWindow& targetPicker;
    };

    // The "created" event: runs once the window and its controls exist, before the window is
    // shown. Returning false ends the load: the window is destroyed again.
    using CreatedHandler = std::function<bool(MainWindow&)>;

    // The pictures are decoded here, so GDI+ must have been started. `storeRoot`: where the
    // client folders' backup stores live.
    MainWindow(Skins skins, FolderBrowser& folderBrowser,
               std::wstring storeRoot = BackupStore::defaultRoot());
    // Destroys the window (and with it an open picker) when it still exists.
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    void setOnCreated(CreatedHandler handler) { onCreated_ = std::move(handler); }
    // Called when the window is destroyed (the program ends then).
    void setOnDestroyed(std::function<void()> handler) { onDestroyed_ = std::move(handler); }
    // Where the pickers and the present-rank badge get the original bytes of badge files the
    // tool has changed; asked before the client's files, from the pickers' decoding thread
    // and from the window's thread.
    void setOriginalBadgeBytes(ClientBadges::OriginalBytes originals) {
        originalBadgeBytes_ = std::move(originals);
    }

    // Creates the window and its controls, runs the created event and shows the window.
    // False when the window could not be made or the created event declined it.
    bool load();
    bool isLoaded() const { return hwnd_ != nullptr && ::IsWindow(hwnd_); }
    HWND hwnd() const { return hwnd_; }

    // Skins the window with `options` (the start-up handler's arguments).
    void attachSkin(const skinui::AttachOptions& options);

    // What the player is told once after the window appears (what the start-up recovery of
    // the backup stores did), each in the skinned message box.
    void showNotices(const std::vector<std::string>& notices);

    // The scale the window and its controls are laid out at: the DPI of the monitor it is
    // on, as the system last said (WM_DPICHANGED).
    const skinui::DisplayScale& scale() const { return scale_; }

    // --- the event handlers ---
    void chooseFolder();
    void switchCommand();
    void restoreCommand();
    void aboutMessage();
    void togglePresentPicker();
    void toggleTargetPicker();
    // The folder field changed (typed, or set by 选择目录).
    void folderChanged();
    // The close query: closes whichever picker is open. Never vetoes the close.
    void closeQuery();

    // The program's loop offers each message here before it dispatches it: the dialog keys
    // of this window and of an open picker. True when the message has been handled (and
    // must not be dispatched again).
    bool translateDialogKeys(MSG& message);

    // --- the controls ---
    HWND control(ControlId id) const { return ::GetDlgItem(hwnd_, id); }
    std::string controlText(ControlId id) const;
    // The folder field as the operations take it: read as UTF-16, once, where it enters.
    std::wstring clientDir() const;
    PictureBox& presentBadge() { return presentBadge_; }
    PictureBox& targetBadge() { return targetBadge_; }
    RankPicker& presentPicker() { return presentPicker_; }
    RankPicker& targetPicker() { return targetPicker_; }
    const BadgePictures& pictures() const { return pictures_; }

  private:
    template <typename> friend LRESULT CALLBACK objectWindowProc(HWND, UINT, WPARAM, LPARAM);
    void setHandle(HWND hwnd) { hwnd_ = hwnd; }
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void createControls();
    // Fonts, places and sizes of the controls for `scale` (on a new DPI).
    void applyScale(const skinui::DisplayScale& scale);
    void makeFonts();
    void onCommand(int id);
    bool isPushButton(HWND hwnd) const;
    // Shows `text` in the skinned message box with this window as its owner.
    void showMessage(std::string_view text, int iconKind);
    // The badges a picker opened now shows: the client's when the folder field names a
    // client folder.
    std::optional<ClientBadges> badgesForPicker() const;
    // Until a present rank is picked: the badge of the starting present rank ("1") in the
    // present-rank box, as a picker opened now shows that rank (the client's own when the
    // folder field names a client and its file is usable, the program's otherwise).
    void showStartingPresentBadge();

    skinui::SkinWindow& skin_;
    FolderBrowser& folderBrowser_;
    std::wstring storeRoot_;
    BadgePictures pictures_;
    skinui::DisplayScale scale_;
    skinui::UniqueGdiObject textFont_;  // buttons and labels: 12 px regular (at 96 DPI)
    skinui::UniqueGdiObject aboutFont_; // the about button: 14 px bold (at 96 DPI)
    PictureBox presentBadge_;
    PictureBox targetBadge_;
    RankPicker presentPicker_;
    RankPicker targetPicker_;
    ClientBadges::OriginalBytes originalBadgeBytes_;
    CreatedHandler onCreated_;
    std::function<void()> onDestroyed_;
    HWND hwnd_ = nullptr;
    // Whether a present rank has been picked; until then the present-rank box follows the
    // folder field.
    bool presentRankPicked_ = false;
    // The child that had the focus when the window was last deactivated.
    HWND lastFocus_ = nullptr;
};

} // namespace yunti
