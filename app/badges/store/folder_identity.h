#pragma once
// What every spelling of one folder shares: the volume's serial number and the folder's
// file index (GetFileInformationByHandle on the folder opened with
// FILE_FLAG_BACKUP_SEMANTICS). A second drive letter (subst), a junction or symbolic link,
// a mapped drive, a short (8.3) name and a rename or move within the volume all reach the
// same pair, while the path itself, and even GetFinalPathNameByHandleW's answer (it depends
// on which drive letters exist), differ.
//
// The pair is stable on Windows. Under Wine the serial number comes from whichever drive
// letter Wine finds for the Unix folder first, so adding a drive letter can change it; the
// store locator (store_locator.h) therefore also compares the folders its stores recorded,
// by opening them again.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace yunti {

struct FolderIdentity {
    DWORD volumeSerial = 0;
    std::uint64_t fileIndex = 0;

    bool operator==(const FolderIdentity&) const = default;

    // "<8 hex digits>-<16 hex digits>": the store folder's name.
    std::wstring key() const;
    // The text key() makes, read back; nothing for anything else.
    static std::optional<FolderIdentity> fromKey(std::wstring_view key);
};

// The identity of the folder at `path`; nothing when it cannot be opened or its file
// system gives no file index (0).
std::optional<FolderIdentity> folderIdentity(const std::wstring& path);

} // namespace yunti
