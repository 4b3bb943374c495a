#pragma once
// ClientBadges: the badge pictures of one client folder as the pickers show them.
//
// A picker's box is 30 x 30 at 100 % and grows with the display's scale (45 at 150 %, 60 at
// 200 %). The picture for a box of a given size on the screen is chosen so that it is
// resampled as little as the client's files allow:
//   - a box up to 32 pixels: class_<rank>.tga, 32 x 32 with alpha. Where everything outside
//     the box's centred square is transparent it is cut to the box and not resampled at all;
//     otherwise it is reduced by a few percent, which softens it a little;
//   - a larger box: BigClass_<rank>.tga (100 x 100) reduced to the box, when it is a badge
//     on a transparent ground (a picture with alpha). The stock files' BigClass is an opaque
//     card with the badge on a dark ground; such a file is not laid on the picker, and the
//     box takes class_ enlarged instead.
// sclass_<rank>.tga (17 x 17) would have to be blown up to almost twice its size at 100 %.
//
// Where the tool has changed a rank's files (a switch), whoever keeps the originals can hand
// the original bytes in: they are asked first, so a rank is shown as the client had it.

#include "app/badges/pictures/rgba_image.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yunti {

class ClientBadges final {
  public:
    // The original bytes of a client file, by its path relative to the client folder
    // (L"rez\\UI\\class\\class_12.tga"); nothing when none are kept. Called on the pickers'
    // decoding thread, and on the window's thread for the present-rank badge: perhaps at the
    // same time.
    using OriginalBytes =
        std::function<std::optional<std::vector<std::uint8_t>>(const std::wstring& relativePath)>;

    explicit ClientBadges(std::string clientDir, OriginalBytes originals = {});

    const std::string& clientDir() const { return clientDir_; }

    // The badge file of `rank` (class_), and its 100 x 100 picture (BigClass_), relative to
    // the client folder.
    static std::wstring relativePath(int rank);
    static std::wstring bigRelativePath(int rank);

    // The badge of `rank` at size x size, from the file chosen for that size (above): each
    // decoded from the original bytes when there are any, otherwise from the client's file.
    // Nothing when class_ is missing, larger than a TGA may be, or not decodable (and
    // BigClass_ could not be used either): the caller shows its own picture instead.
    std::optional<RgbaImage> badge(int rank, int size) const;

  private:
    // The picture of one of the rank's files, decoded; nothing when it cannot be had.
    std::optional<RgbaImage> decoded(int rank, std::wstring_view literal,
                                     const std::wstring& relative) const;

    std::string clientDir_;
    OriginalBytes originals_;
};

} // namespace yunti
