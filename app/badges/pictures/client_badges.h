#pragma once
// ClientBadges: the badge pictures of one client folder as the pickers show them.
//
// Of the three files the client keeps per rank, class_<rank>.tga is the one for a picker's
// 30 x 30 box: it is 32 x 32 with an alpha channel, so it scales down by a few percent and
// keeps its transparent surround. BigClass_<rank>.tga (100 x 100) has no alpha, so it would
// show as an opaque square, and sclass_<rank>.tga (17 x 17) would have to be blown up to
// almost twice its size.
//
// Where the tool has changed a rank's files (a switch), whoever keeps the originals can hand
// the original bytes in: they are asked first, so a rank is shown as the client had it.

#include "app/badges/pictures/rgba_image.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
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

    // The badge file of `rank`, relative to the client folder.
    static std::wstring relativePath(int rank);

    // The badge of `rank` scaled to size x size: decoded from the original bytes when there
    // are any, otherwise from the client's file. Nothing when that source is missing, larger
    // than a TGA may be, or not decodable: the caller shows its own picture instead.
    std::optional<RgbaImage> badge(int rank, int size) const;

  private:
    std::string clientDir_;
    OriginalBytes originals_;
};

} // namespace yunti
