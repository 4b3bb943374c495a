/*
 * Turns a folder into the pair of its volume serial number and file index, and writes that pair as
 * fixed-width text and reads it back. folderIdentity opens the folder without access rights, reads
 * its handle information and builds the pair. key() and fromKey() round-trip it, so a store
 * folder's name yields the identity it was made from.
 */
#include "app/badges/store/folder_identity.h"

#include "skinui/unique_handle.h"

#include <cstdio>

namespace yunti {

std::wstring FolderIdentity::key() const {
    // 32 wide characters hold the 25 characters of a key and its terminator.
    wchar_t text[32] = {};
    // Zero-padded lower-case hex keeps every key exactly 25 characters: serial 0x1a2b3c4d with
    // index 5 gives 1a2b3c4d-0000000000000005.
    std::swprintf(text, std::size(text), L"%08lx-%016llx", static_cast<unsigned long>(volumeSerial),
                  static_cast<unsigned long long>(fileIndex));
    return text;
}

std::optional<FolderIdentity> FolderIdentity::fromKey(std::wstring_view key) {
    auto hexValue = [](std::wstring_view digits) -> std::optional<std::uint64_t> {
        std::uint64_t value = 0;
        for (wchar_t c : digits) {
            // Only lower-case digits count, as key() writes them; an upper-case 'A' gives -1 and
            // rejects the whole key.
            const int digit = c >= L'0' && c <= L'9'   ? c - L'0'
                              : c >= L'a' && c <= L'f' ? c - L'a' + 10
                                                       : -1;
            if (digit < 0)
                return std::nullopt;
            value = value << 4 | static_cast<std::uint64_t>(digit);
        }
        return value;
    };
    // The fixed length means exactly 16 digits follow the dash, so the index cannot overflow 64
    // bits.
    if (key.size() != 25 || key[8] != L'-')
        return std::nullopt;
    const auto serial = hexValue(key.substr(0, 8));
    const auto index = hexValue(key.substr(9));
    if (!serial || !index)
        return std::nullopt;
    return FolderIdentity{static_cast<DWORD>(*serial), *index};
}

std::optional<FolderIdentity> folderIdentity(const std::wstring& path) {
    if (path.empty())
        return std::nullopt;
    // No access rights asked for: reading the file information needs none, and a folder the
    // game holds open stays reachable.
    skinui::UniqueFile folder(
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    if (!folder || !::GetFileInformationByHandle(folder.get(), &information) ||
        !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    const std::uint64_t index =
        static_cast<std::uint64_t>(information.nFileIndexHigh) << 32 | information.nFileIndexLow;
    if (index == 0)
        return std::nullopt;
    return FolderIdentity{information.dwVolumeSerialNumber, index};
}

} // namespace yunti
