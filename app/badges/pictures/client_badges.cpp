/*
 * Loads a client's rank badge TGA files and fits them to a picker's box. decoded fetches a file's
 * bytes, first from the originals callback and otherwise from the client folder through
 * readBadgeFile, and decodes them. badge chooses between the BigClass_ and class_ pictures by box
 * size, then cuts or scales the result with the rgba_image helpers.
 */
#include "app/badges/pictures/client_badges.h"

#include "app/badges/rank_files.h"
#include "app/badges/pictures/tga_decoder.h"
#include "skinui/text_conversion.h"
#include "skinui/unique_handle.h"

namespace yunti {

namespace {

// The leading backslash joins the literal to the client folder; relativePath and bigRelativePath
// drop it with substr(1).
constexpr std::wstring_view kBadgeLiteral = L"\\rez\\UI\\class\\class_";
constexpr std::wstring_view kBigBadgeLiteral = L"\\rez\\UI\\class\\BigClass_";
// The size of class_<rank>.tga: boxes up to this size take it.
constexpr int kClassSize = 32;

// The whole file when it exists and is no larger than a TGA may be; its size is checked
// before anything is read.
std::optional<std::vector<std::uint8_t>> readBadgeFile(const std::wstring& path) {
    skinui::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    // A missing file, an unreadable size or a size above kMaxTgaBytes gives nothing before any
    // buffer is allocated.
    if (!file || !::GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 ||
        static_cast<unsigned long long>(size.QuadPart) > kMaxTgaBytes)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.QuadPart));
    DWORD got = 0;
    // An empty file skips the read and is handed on as no bytes; a short read gives nothing.
    if (!bytes.empty() &&
        (!::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) ||
         got != bytes.size()))
        return std::nullopt;
    return bytes;
}

} // namespace

ClientBadges::ClientBadges(std::string clientDir, OriginalBytes originals)
    : clientDir_(std::move(clientDir)), originals_(std::move(originals)) {}

std::wstring ClientBadges::relativePath(int rank) {
    return std::wstring(kBadgeLiteral.substr(1)) + std::to_wstring(rank) + L".tga";
}

std::wstring ClientBadges::bigRelativePath(int rank) {
    return std::wstring(kBigBadgeLiteral.substr(1)) + std::to_wstring(rank) + L".tga";
}

std::optional<RgbaImage> ClientBadges::decoded(int rank, std::wstring_view literal,
                                               const std::wstring& relative) const {
    std::optional<std::vector<std::uint8_t>> bytes;
    if (originals_)
        bytes = originals_(relative);
    // The client's own file is read when no callback is set or it keeps no originals for this
    // path.
    if (!bytes)
        bytes =
            readBadgeFile(badgeFilePath(skinui::toWide(clientDir_), literal, std::to_string(rank)));
    if (!bytes)
        return std::nullopt;
    TgaDecoding decoding = decodeTga(*bytes);
    return std::move(decoding.image);
}

std::optional<RgbaImage> ClientBadges::badge(int rank, int size) const {
    // For a 45-pixel box the 100 x 100 BigClass_ is scaled down when it has some transparency; an
    // opaque one falls through to class_.
    if (size > kClassSize) {
        if (std::optional<RgbaImage> big = decoded(rank, kBigBadgeLiteral, bigRelativePath(rank));
            big && hasTransparency(*big))
            return scaledImage(*big, size, size);
    }
    const std::optional<RgbaImage> image = decoded(rank, kBadgeLiteral, relativePath(rank));
    if (!image)
        return std::nullopt;
    // For a 30-pixel box and a 32 x 32 class_ whose one-pixel border is fully transparent, the
    // centred 30 x 30 is cut out; otherwise the whole picture is rescaled.
    if (std::optional<RgbaImage> cut = cutToTransparentMargin(*image, size, size))
        return cut;
    return scaledImage(*image, size, size);
}

} // namespace yunti
