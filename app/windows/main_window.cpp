#include "app/windows/main_window.h"

#include "app/windows/child_painting.h"
#include "app/windows/client_badge_loader.h"
#include "app/badges/rank_files.h"
#include "app/badges/store/store_session.h"
#include "resource_ids.h"
#include "skinui/library/dpi.h"
#include "skinui/library/library.h"
#include "skinui/message_box/skin_message_box.h"
#include "skinui/text_conversion.h"

#include <algorithm>
#include <memory>
#include <string>

namespace yunti {

namespace {

constexpr const wchar_t* kMainClassName = L"YuntiMainWindow";

constexpr const char* kBrowseTitle = "请选择目录";
// The present rank before the player picks one.
constexpr int kStartingRank = 1;
constexpr const char* kFolderRight = "选择游戏路径正确!";
constexpr const char* kFolderWrong = "选择游戏路径错误!";
constexpr int kIconNone = 0;
constexpr int kIconWarning = 48;
constexpr int kIconQuestion = 32;
// The skinned box numbers its buttons from 0: 5 is 是.
constexpr int kAnswerYes = 5;

// The controls at their 96-DPI places (the badges have no id).
struct ControlPlace {
    int id;
    int x, y, width, height;
};
constexpr ControlPlace kControlPlaces[] = {
    {MainWindow::ClientDirEdit, 25, 52, 290, 24},
    {MainWindow::ChooseFolderButton, 322, 52, 75, 24},
    {MainWindow::PresentRankLabel, 42, 95, 96, 24},
    {MainWindow::TargetRankLabel, 215, 95, 96, 24},
    {MainWindow::RestoreButton, 45, 144, 120, 24},
    {MainWindow::SwitchButton, 255, 144, 120, 24},
    {MainWindow::PresentRankEdit, 436, 108, 85, 16},
    {MainWindow::TargetRankEdit, 436, 131, 85, 17},
    {MainWindow::AboutButton, 1296, 202, 20, 20},
};
constexpr ControlPlace kPresentBadgePlace{0, 144, 92, 30, 30};
constexpr ControlPlace kTargetBadgePlace{0, 317, 92, 30, 30};

const ControlPlace& placeOf(int id) {
    for (const ControlPlace& place : kControlPlaces)
        if (place.id == id)
            return place;
    return kControlPlaces[0];
}

constexpr const char* kAboutText =
    "云梯助手 v8.0\n"
    "更换游戏客户端显示的军衔图标：选择客户端目录，点选现在的军衔和要显示的军衔，"
    "再点“修改”；“还原”把全部军衔图标恢复为原版。\n"
    "问题和建议请提交到本工具项目的问题跟踪，维护者会在那里答复。";

} // namespace

MainWindow::MainWindow(Skins skins, FolderBrowser& folderBrowser, std::wstring storeRoot)
    : skin_(skins.main), folderBrowser_(folderBrowser), storeRoot_(std::move(storeRoot)),
      presentPicker_(skins.presentPicker, pictures_,
                     [this](int rank, const Picture& picture) {
                         setWindowText(control(PresentRankEdit), std::to_string(rank));
                         presentBadge_.setPicture(picture);
                         presentRankPicked_ = true;
                     }),
      targetPicker_(skins.targetPicker, pictures_, [this](int rank, const Picture& picture) {
          setWindowText(control(TargetRankEdit), std::to_string(rank));
          targetBadge_.setPicture(picture);
      }) {}

void MainWindow::makeFonts() {
    textFont_ = createUiFont(scale_.px(12), FW_NORMAL);
    aboutFont_ = createUiFont(scale_.px(14), FW_BOLD);
}

MainWindow::~MainWindow() {
    if (isLoaded()) {
        onDestroyed_ = nullptr; // the program is not ending because this object goes away
        ::DestroyWindow(hwnd_);
    }
}

bool MainWindow::load() {
    if (isLoaded())
        return true;
    registerObjectClass<MainWindow>(
        {kMainClassName, CS_DBLCLKS, IDC_ARROW,
         ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP_ICON)),
         skinui::programSmallIcon()});
    // Made at the scale of the monitor at its place; a window that comes up on a monitor of
    // another DPI takes that one's size at once.
    scale_ = skinui::DisplayScale(skinui::dpiAtPoint(kFormPlace));
    const HWND hwnd = ::CreateWindowExW(
        WS_EX_APPWINDOW, kMainClassName, skinui::toWide(kMainWindowCaption).c_str(),
        WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX, scale_.px(kFormPlace.x),
        scale_.px(kFormPlace.y), scale_.px(kWidth), scale_.px(kHeight), nullptr, nullptr,
        ::GetModuleHandleW(nullptr), this);
    if (!hwnd)
        return false;
    if (const skinui::DisplayScale own(skinui::windowDpi(hwnd)); own != scale_) {
        scale_ = own;
        ::SetWindowPos(hwnd, nullptr, 0, 0, scale_.px(kWidth), scale_.px(kHeight),
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    makeFonts();
    createControls();
    if (onCreated_ && !onCreated_(*this)) {
        if (isLoaded())
            ::DestroyWindow(hwnd_);
        return false;
    }
    if (!isLoaded())
        return false;
    ::ShowWindow(hwnd_, SW_SHOW);
    ::UpdateWindow(hwnd_);
    return true;
}

void MainWindow::createControls() {
    const auto text = static_cast<HFONT>(textFont_.get());
    // Tab goes round the controls with WS_TABSTOP in creation order; the rank fields and the
    // about button lie outside the window and are left out.
    const DWORD edit = ES_AUTOHSCROLL;
    const DWORD button = BS_OWNERDRAW;
    auto control = [&](const wchar_t* kind, int id, std::string_view content, DWORD style,
                       HFONT font, DWORD exStyle = 0) {
        const ControlPlace& at = placeOf(id);
        createControl(hwnd_, kind, content, style, at.x, at.y, at.width, at.height, id, font,
                      exStyle, scale_);
    };
    auto badge = [&](PictureBox& box, const ControlPlace& at) {
        box.create(hwnd_, at.x, at.y, at.width, at.height, true, scale_);
    };

    control(L"EDIT", ClientDirEdit, "", edit | WS_TABSTOP, text, WS_EX_CLIENTEDGE);
    control(L"BUTTON", ChooseFolderButton, "选择目录", button | WS_TABSTOP, text);
    control(L"STATIC", PresentRankLabel, "现在的军衔等级：", SS_OWNERDRAW, text);
    badge(presentBadge_, kPresentBadgePlace);
    showStartingPresentBadge();
    presentBadge_.setOnLeftPress([this] { togglePresentPicker(); });
    control(L"STATIC", TargetRankLabel, "修改的军衔等级：", SS_OWNERDRAW, text);
    badge(targetBadge_, kTargetBadgePlace);
    targetBadge_.setPicture(pictures_.targetPlaceholder());
    targetBadge_.setOnLeftPress([this] { toggleTargetPicker(); });
    control(L"BUTTON", RestoreButton, "还原", button | WS_TABSTOP, text);
    control(L"BUTTON", SwitchButton, "修改", button | WS_TABSTOP, text);
    // Storage of the two rank texts, outside the window's area.
    control(L"EDIT", PresentRankEdit, std::to_string(kStartingRank), edit, text,
            WS_EX_CLIENTEDGE);
    control(L"EDIT", TargetRankEdit, "", edit, text, WS_EX_CLIENTEDGE);
    control(L"BUTTON", AboutButton, "？", button, static_cast<HFONT>(aboutFont_.get()));
}

void MainWindow::applyScale(const skinui::DisplayScale& scale) {
    scale_ = scale;
    makeFonts();
    for (const ControlPlace& at : kControlPlaces) {
        const HWND child = control(static_cast<ControlId>(at.id));
        const HGDIOBJ font = at.id == AboutButton ? aboutFont_.get() : textFont_.get();
        ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        placeChild(child, at.x, at.y, at.width, at.height, scale_);
    }
    for (auto [box, at] : {std::pair{&presentBadge_, kPresentBadgePlace},
                           std::pair{&targetBadge_, kTargetBadgePlace}})
        box->place(at.x, at.y, at.width, at.height, scale_);
    // A client's badge is decoded for the box's size: again for the new one.
    if (!presentRankPicked_)
        showStartingPresentBadge();
    ::RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void MainWindow::attachSkin(const skinui::AttachOptions& options) {
    skin_.attachToWindow(hwnd_, options);
    repaintChildrenOnSize(skin_);
}

std::string MainWindow::controlText(ControlId id) const {
    return windowText(control(id));
}

void MainWindow::showMessage(std::string_view text, int iconKind) {
    skinui::MessageBoxOptions options;
    options.iconKind = iconKind;
    skinui::showSkinMessageBox(hwnd_, text, options);
}

std::wstring MainWindow::clientDir() const {
    const HWND field = control(ClientDirEdit);
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(field)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(::GetWindowTextW(field, text.data(), static_cast<int>(text.size()))));
    return text;
}

void MainWindow::chooseFolder() {
    const std::string folder = folderBrowser_.browse(::GetActiveWindow(), kBrowseTitle);
    setWindowText(control(ClientDirEdit), folder);
    if (isClientDir(clientDir()))
        showMessage(kFolderRight, kIconInformation);
    else
        showMessage(kFolderWrong, kIconWarning);
}

void MainWindow::switchCommand() {
    const RankOperationOutcome outcome = switchRank(clientDir(), controlText(PresentRankEdit),
                                                    controlText(TargetRankEdit), storeRoot_);
    showMessage(outcome.message, outcome.iconKind);
}

void MainWindow::restoreCommand() {
    // The stock reset asks first, in a skinned box with 是 and 否; the window does not
    // respond while the archiver runs.
    const ConfirmStockReset confirm = [this](const std::string& question) {
        skinui::MessageBoxOptions options;
        options.buttonSet = MB_YESNO;
        options.iconKind = kIconQuestion;
        return skinui::showSkinMessageBox(hwnd_, question, options) == kAnswerYes;
    };
    const RankOperationOutcome outcome = restoreBadges(clientDir(), confirm, storeRoot_);
    // Declined: nothing changed, and nothing is said unless the store had news.
    if (!outcome.message.empty())
        showMessage(outcome.message, outcome.iconKind);
}

void MainWindow::showNotices(const std::vector<std::string>& notices) {
    for (const std::string& notice : notices)
        showMessage(notice, kIconInformation);
}

void MainWindow::aboutMessage() {
    showMessage(kAboutText, kIconNone);
}

std::optional<ClientBadges> MainWindow::badgesForPicker() const {
    const std::wstring folder = clientDir();
    if (!isClientDir(folder))
        return std::nullopt;
    ClientBadges::OriginalBytes originals = originalBadgeBytes_;
    if (!originals) {
        // Where the tool changed a rank's files, the grid shows the original the store keeps,
        // as the game ships it. The store is read once, here; the decoding thread only reads
        // that snapshot and the backup files (checked against their hashes), so a switch
        // running meanwhile cannot hand it half-written bytes.
        auto store = readStore(folder, storeRoot_, clientRules());
        if (store && store->holdsRecords()) {
            auto shared = std::make_shared<const BackupStore>(std::move(*store));
            originals = [shared](const std::wstring& relativePath) {
                return shared->originalBytes(relativePath);
            };
        }
    }
    return ClientBadges(skinui::toUtf8(folder), std::move(originals));
}

void MainWindow::showStartingPresentBadge() {
    Picture picture = pictures_.badge(kStartingRank);
    // A client's badge at the size the box has on the screen.
    RECT box{};
    ::GetClientRect(presentBadge_.hwnd(), &box);
    if (const std::optional<ClientBadges> client = badgesForPicker())
        if (const std::optional<RgbaImage> own =
                client->badge(kStartingRank, std::max<int>(1, box.right)))
            if (Picture decoded = pictureOf(*own))
                picture = std::move(decoded);
    presentBadge_.setPicture(std::move(picture));
}

void MainWindow::folderChanged() {
    if (!presentRankPicked_)
        showStartingPresentBadge();
}

void MainWindow::togglePresentPicker() {
    if (presentPicker_.isLoaded()) {
        presentPicker_.close();
        return;
    }
    targetPicker_.close();
    presentPicker_.load(hwnd_, badgesForPicker());
}

void MainWindow::toggleTargetPicker() {
    if (targetPicker_.isLoaded()) {
        targetPicker_.close();
        return;
    }
    presentPicker_.close();
    targetPicker_.load(hwnd_, badgesForPicker());
}

void MainWindow::closeQuery() {
    presentPicker_.close();
    targetPicker_.close();
}

bool MainWindow::isPushButton(HWND hwnd) const {
    if (!hwnd || ::GetParent(hwnd) != hwnd_)
        return false;
    const int id = ::GetDlgCtrlID(hwnd);
    return id == ChooseFolderButton || id == RestoreButton || id == SwitchButton ||
           id == AboutButton;
}

bool MainWindow::translateDialogKeys(MSG& message) {
    if (!isLoaded() || message.message < WM_KEYFIRST || message.message > WM_KEYLAST)
        return false;
    const HWND root = ::GetAncestor(message.hwnd, GA_ROOT);
    for (RankPicker* picker : {&presentPicker_, &targetPicker_})
        if (picker->isLoaded() && root == picker->hwnd())
            return picker->translateKeys(message);
    if (root != hwnd_)
        return false;
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) {
        // The owner-drawn buttons are no default buttons, so the dialog keys would not press
        // them with Enter. One press per press: the repeats of a held Enter press nothing.
        if (isPushButton(message.hwnd)) {
            constexpr LPARAM WasDown = LPARAM{1} << 30;
            if (!(message.lParam & WasDown))
                ::SendMessageW(hwnd_, WM_COMMAND,
                               MAKEWPARAM(::GetDlgCtrlID(message.hwnd), BN_CLICKED),
                               reinterpret_cast<LPARAM>(message.hwnd));
            return true;
        }
        if (message.hwnd == presentBadge_.hwnd() || message.hwnd == targetBadge_.hwnd())
            return false; // the badge answers Enter itself
    }
    return ::IsDialogMessageW(hwnd_, &message) != FALSE;
}

void MainWindow::onCommand(int id) {
    switch (id) {
    case ChooseFolderButton:
        chooseFolder();
        break;
    case SwitchButton:
        switchCommand();
        break;
    case RestoreButton:
        restoreCommand();
        break;
    case AboutButton:
        aboutMessage();
        break;
    default:
        break;
    }
}

LRESULT MainWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        return 1; // the skin paints the whole window
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && lParam != 0)
            onCommand(LOWORD(wParam));
        else if (HIWORD(wParam) == EN_CHANGE && LOWORD(wParam) == ClientDirEdit)
            folderChanged();
        else if (wParam == IDCANCEL && lParam == 0)
            closeQuery(); // Esc in the window's dialog keys: an open picker closes
        return 0;
    case WM_ACTIVATE:
        // Like a dialog, the window keeps its focused control while another window is
        // active (a message box, a picker) and gives it the focus again when it comes back.
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND focus = ::GetFocus();
            if (focus && ::IsChild(hwnd_, focus))
                lastFocus_ = focus;
        } else if (lastFocus_ && ::IsChild(hwnd_, lastFocus_) && !::IsIconic(hwnd_)) {
            ::SetFocus(lastFocus_);
            return 0;
        }
        break;
    case WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item.CtlType == ODT_BUTTON)
            drawPushButton(item);
        else if (item.CtlType == ODT_STATIC)
            drawLabel(item);
        return TRUE;
    }
    case WM_CLOSE:
        closeQuery();
        break; // on to DestroyWindow: the close is never vetoed
    case WM_DPICHANGED: {
        // The skin has taken the suggested rectangle and redrawn the window at the new
        // scale (it sees the message first); before it is attached the window takes it here.
        if (!skin_.isAttached() && lParam) {
            const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
            ::SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top,
                           suggested.right - suggested.left, suggested.bottom - suggested.top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
        }
        applyScale(skinui::DisplayScale(LOWORD(wParam)));
        return 0;
    }
    case WM_DESTROY: {
        const std::function<void()> handler = onDestroyed_;
        if (handler)
            handler();
        return 0;
    }
    default:
        break;
    }
    return ::DefWindowProcW(hwnd_, message, wParam, lParam);
}

} // namespace yunti
