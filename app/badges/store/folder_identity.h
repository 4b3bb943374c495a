#pragma once
// What every spelling of one folder shares: the volume's serial number and the folder's
// file index (GetFileInformationByHandle on the folder opened with
// FILE_FLAG_BACKUP_SEMANTICS). A second drive letter (subst), a junction or symbolic link,
// a mapped drive, a short (8.3) name and a rename or move within the volume all reach the
// same pair, while the path itself, and even GetFinalPathNameByHandleW's answer (it depends
// on which drive letters exist), differ.
//
// The pair is stable on Windows. Under Wine the serial number comes from whichever drive
// letter Wine finds for the Unix folder: with a second drive letter for it, the same folder
// reads now with its drive's serial, now with 0 (no serial known). So a serial of 0 matches
// any, and the store locator (store_locator.h) compares the folders its stores recorded by
// opening them again rather than by their stored identity.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace yunti {

struct FolderIdentity {
    DWORD volumeSerial = 0;
    std::uint64_t fileIndex = 0;

    bool operator==(const FolderIdentity&) const = default;
    // Whether two identities name the same folder: the same file index on the same volume,
    // a serial number of 0 standing for "not known" (see above).
    bool sameFolderAs(const FolderIdentity& other) const {
        return fileIndex == other.fileIndex &&
               (volumeSerial == other.volumeSerial || volumeSerial == 0 || other.volumeSerial == 0);
    }

    // "<8 hex digits>-<16 hex digits>": the store folder's name.
    std::wstring key() const;
    // The text key() makes, read back; nothing for anything else.
    static std::optional<FolderIdentity> fromKey(std::wstring_view key);
};

// The identity of the folder at `path`; nothing when it cannot be opened or its file
// system gives no file index (0).
std::optional<FolderIdentity> folderIdentity(const std::wstring& path);

} // namespace yunti
