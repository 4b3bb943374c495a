#include "app/windows/rank_picker.h"

#include "app/windows/child_painting.h"
#include "skinui/library/dpi.h"
#include "skinui/library/monitor_areas.h"
#include "skinui/text_conversion.h"

#include <algorithm>

namespace yunti {

namespace {

constexpr const wchar_t* kPickerClassName = L"YuntiRankPicker";
constexpr const char* kPickerCaption = "CF军衔等级列表";
constexpr const char* kHintText = "提示：点击图标即可完成选择";

} // namespace

RankPicker::RankPicker(skinui::SkinWindow& skin, const BadgePictures& pictures, PickHandler onPick)
    : skin_(skin), pictures_(pictures), onPick_(std::move(onPick)) {}

RankPicker::~RankPicker() {
    if (isLoaded()) {
        ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        ::DestroyWindow(hwnd_);
    }
}

void RankPicker::load(HWND mainWindow, std::optional<ClientBadges> clientBadges) {
    if (isLoaded())
        return;
    registerObjectClass<RankPicker>({kPickerClassName, CS_DBLCLKS});
    boxes_.clear();
    // An ordinary top-level window without a parent; the skin gives it its frame. It opens
    // beside the main window, so at its scale, and takes its own monitor's if that differs.
    scale_ = scaleOf(mainWindow);
    const HWND hwnd =
        ::CreateWindowExW(0, kPickerClassName, skinui::toWide(kPickerCaption).c_str(),
                          WS_POPUP | WS_CLIPCHILDREN | WS_MINIMIZEBOX, scale_.px(kFormPlace.x),
                          scale_.px(kFormPlace.y), scale_.px(kWidth), scale_.px(kHeight), nullptr,
                          nullptr, ::GetModuleHandleW(nullptr), this);
    if (!hwnd)
        return;
    if (const skinui::DisplayScale own(skinui::windowDpi(hwnd)); own != scale_) {
        scale_ = own;
        ::SetWindowPos(hwnd, nullptr, 0, 0, scale_.px(kWidth), scale_.px(kHeight),
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    hintFont_ = createUiFont(scale_.px(12), FW_BOLD);
    hint_ = createControl(hwnd, L"STATIC", kHintText, SS_OWNERDRAW, kHintPlace.x, kHintPlace.y,
                          kHintSize.cx, kHintSize.cy, 0, static_cast<HFONT>(hintFont_.get()), 0,
                          scale_);
    for (int rank = 1; rank <= kRankCount; ++rank) {
        auto box = std::make_unique<PictureBox>();
        const POINT origin = badgeOrigin(rank);
        box->create(hwnd, origin.x, origin.y, kBadgeSize, kBadgeSize, false, scale_);
        box->setPicture(pictures_.badge(rank));
        box->setOnLeftPress([this, rank] { pick(rank); });
        boxes_.push_back(std::move(box));
    }
    skinAndPlace(mainWindow);
    ::ShowWindow(hwnd, SW_SHOW);
    ::UpdateWindow(hwnd);
    // Only once the window and its badge boxes are on the screen, so that the first paint
    // never waits for a client file (the boxes would otherwise paint after the first decoded
    // badges were taken in).
    if (clientBadges) {
        ::RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        clientSource_ = std::move(clientBadges);
        startClientBadges();
    }
}

void RankPicker::startClientBadges() {
    if (!clientSource_ || !isLoaded())
        return;
    // Each badge decoded at the size its box has on the screen (square at every scale).
    std::vector<int> sizes;
    for (const auto& box : boxes_) {
        RECT client{};
        ::GetClientRect(box->hwnd(), &client);
        sizes.push_back(std::max<int>(1, client.right));
    }
    clientBadges_.reset(); // the one decoding for the old sizes stops first
    clientBadges_ = std::make_unique<ClientBadgeLoader>(*clientSource_, hwnd_, std::move(sizes));
}

void RankPicker::applyScale(const skinui::DisplayScale& scale) {
    scale_ = scale;
    hintFont_ = createUiFont(scale_.px(12), FW_BOLD);
    ::SendMessageW(hint_, WM_SETFONT, reinterpret_cast<WPARAM>(hintFont_.get()), FALSE);
    placeChild(hint_, kHintPlace.x, kHintPlace.y, kHintSize.cx, kHintSize.cy, scale_);
    for (int rank = 1; rank <= static_cast<int>(boxes_.size()); ++rank) {
        const POINT origin = badgeOrigin(rank);
        boxes_[rank - 1]->place(origin.x, origin.y, kBadgeSize, kBadgeSize, scale_);
    }
    // The client's badges are made again at the new sizes; until they come, the boxes show
    // what they had, drawn at the new size.
    startClientBadges();
    ::RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void RankPicker::takeClientBadges() {
    if (!clientBadges_)
        return;
    for (auto& [rank, picture] : clientBadges_->takeDecoded()) {
        if (picture && rank >= 1 && rank <= static_cast<int>(boxes_.size()))
            boxes_[rank - 1]->setPicture(std::move(*picture));
    }
}

void RankPicker::skinAndPlace(HWND mainWindow) {
    skinui::AttachOptions options;
    options.backgroundColor = 0xFFFFFF;
    options.captionFlags = 0; // no title, no caption buttons, no icon
    options.fixedSize = 0;
    options.dragDisabled = 0;
    options.backgroundMargins = RECT{};
    skin_.attachToWindow(hwnd_, options);
    repaintChildrenOnSize(skin_);

    RECT main{};
    RECT own{};
    ::GetWindowRect(mainWindow, &main);
    ::GetWindowRect(hwnd_, &own);
    const POINT place =
        placeBeside(main, own, skinui::monitorAreasOf(mainWindow).work, scale_.px(kOverlap));
    ::SetWindowPos(hwnd_, nullptr, place.x, place.y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

POINT RankPicker::placeBeside(const RECT& mainWindow, const RECT& picker, const RECT& workArea,
                              int overlap) {
    const LONG width = picker.right - picker.left;
    const LONG rightSide = mainWindow.right - overlap;       // the picker's left edge
    const LONG leftSide = mainWindow.left + overlap - width; // on either side
    auto fits = [&](LONG left) { return left >= workArea.left && left + width <= workArea.right; };
    LONG left = rightSide;
    if (!fits(rightSide)) {
        const LONG roomRight = workArea.right - rightSide;
        const LONG roomLeft = leftSide + width - workArea.left;
        if (fits(leftSide) || roomLeft > roomRight)
            left = leftSide;
    }
    return skinui::placedInside(RECT{left, picker.top, left + width, picker.bottom}, workArea);
}

void RankPicker::close() {
    if (isLoaded())
        ::SendMessageW(hwnd_, WM_CLOSE, 0, 0);
}

void RankPicker::pick(int rank) {
    if (const PictureBox* box = badgeBox(rank)) {
        const Picture picture = box->picture();
        if (onPick_)
            onPick_(rank, picture);
    }
    close();
}

bool RankPicker::translateKeys(const MSG& message) {
    if (message.message != WM_KEYDOWN || !isLoaded())
        return false;
    switch (message.wParam) {
    case VK_ESCAPE:
        close();
        return true;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
        const int from = focusedRank();
        const int to = from == 0 ? 1 : rankAfterArrow(from, message.wParam);
        if (const PictureBox* box = badgeBox(to))
            ::SetFocus(box->hwnd());
        return true;
    }
    default:
        return false; // Space and Enter reach the focused badge, which picks
    }
}

int RankPicker::focusedRank() const {
    const HWND focus = ::GetFocus();
    if (!focus || !isLoaded())
        return 0;
    for (size_t i = 0; i < boxes_.size(); ++i)
        if (boxes_[i]->hwnd() == focus)
            return static_cast<int>(i) + 1;
    return 0;
}

const PictureBox* RankPicker::badgeBox(int rank) const {
    if (!isLoaded() || rank < 1 || rank > static_cast<int>(boxes_.size()))
        return nullptr;
    return boxes_[rank - 1].get();
}

void RankPicker::setHandle(HWND hwnd) {
    hwnd_ = hwnd;
    if (!hwnd) {
        hint_ = nullptr; // the hint label went with the window
        clientBadges_.reset();
        clientSource_.reset();
    }
}

LRESULT RankPicker::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        return 1; // the skin paints the whole window
    case ClientBadgeLoader::kDecodedMessage:
        takeClientBadges();
        return 0;
    case WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item.CtlType == ODT_STATIC)
            drawLabel(item);
        return TRUE;
    }
    case WM_DPICHANGED:
        // The skin has taken the suggested rectangle and redrawn the window (it sees the
        // message first).
        applyScale(skinui::DisplayScale(LOWORD(wParam)));
        return 0;
    default:
        return ::DefWindowProcW(hwnd_, message, wParam, lParam);
    }
}

} // namespace yunti
