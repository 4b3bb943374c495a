#include "app/badges/store/store_locator.h"

#include "app/badges/file_io.h"
#include "app/badges/store/backup_store.h"
#include "skinui/unique_handle.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace yunti {

std::vector<std::wstring> storeFolders(const std::wstring& root) {
    std::vector<std::wstring> folders;
    WIN32_FIND_DATAW found;
    skinui::UniqueFind search(::FindFirstFileW((root + L"\\*").c_str(), &found));
    if (!search)
        return folders;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L".." || !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
            name.find(L".set-aside-") != std::wstring::npos)
            continue;
        folders.push_back(root + L"\\" + name);
    } while (::FindNextFileW(search.get(), &found));
    return folders;
}

namespace {

bool sameFolder(const std::wstring& recorded, const StoreLocation& location) {
    if (location.identity) {
        const auto identity = folderIdentity(recorded);
        return identity && identity->sameFolderAs(*location.identity);
    }
    return BackupStore::caseFolded(BackupStore::fullClientPath(recorded)) ==
           BackupStore::caseFolded(location.clientPath);
}

bool recordsFolder(const BackupStore& store, const StoreLocation& location) {
    for (const std::wstring& recorded : store.clientPaths())
        if (sameFolder(recorded, location))
            return true;
    return false;
}

// The store of a client folder that moved to `location` (see store_locator.h).
bool isStoreOfMovedClient(const BackupStore& store, const StoreLocation& location,
                          const ClientRules& rules) {
    for (const std::wstring& recorded : store.clientPaths())
        if (rules.isClientFolder(recorded))
            return false;
    bool telling = false;
    for (const TrackedFile& file : store.files()) {
        if (file.change != TrackedFile::Change::Written)
            continue;
        std::vector<std::uint8_t> bytes;
        if (!readWholeFile(location.clientPath + L"\\" + file.relativePath, bytes) ||
            FileDigest::of(bytes) != file.written)
            return false;
        telling = telling || !rules.isStockFile(file.relativePath, file.written);
    }
    return telling;
}

} // namespace

StoreLocation locateStore(const std::wstring& clientDir, const std::wstring& root,
                          const ClientRules& rules) {
    StoreLocation location;
    location.clientPath = BackupStore::fullClientPath(clientDir);
    location.identity = folderIdentity(location.clientPath);
    const std::wstring byPath = root + L"\\" + BackupStore::pathKeyFor(clientDir);

    // The stores named by the identity, and the first free such name. A store of a moved
    // client is only a guess: it is taken when no store records this folder, wherever that
    // store is (a file system gives a deleted folder's number to a new one, so the store of
    // a client deleted long ago can carry this folder's name).
    std::wstring freeName;
    std::vector<std::wstring> checked;
    std::optional<std::pair<std::wstring, std::wstring>> movedHere; // store, client it had
    for (int n = 1; location.identity && n < 100 && freeName.empty(); ++n) {
        const std::wstring folder =
            root + L"\\" + location.identity->key() + (n == 1 ? L"" : L"-" + std::to_wstring(n));
        if (!pathExists(folder)) {
            freeName = folder;
            break;
        }
        if (isReparsePoint(folder))
            continue; // not the program's, and never followed
        checked.push_back(BackupStore::caseFolded(folder));
        // A store that records no folder (its manifest damaged or missing) has nothing to
        // say against its name.
        const BackupStore store = BackupStore::open(folder);
        if (store.clientPaths().empty() || recordsFolder(store, location)) {
            location.folder = folder;
            location.found = StoreLocation::Found::ByIdentity;
            return location;
        }
        if (!movedHere && isStoreOfMovedClient(store, location, rules)) // renamed in its volume
            movedHere.emplace(folder, store.clientPath());
    }
    if (isPlainFolder(byPath)) {
        checked.push_back(BackupStore::caseFolded(byPath));
        const BackupStore store = BackupStore::open(byPath);
        if (store.clientPaths().empty() || recordsFolder(store, location)) {
            location.folder = byPath;
            location.found = StoreLocation::Found::ByPath;
            return location;
        }
    }
    std::vector<std::wstring> others;
    for (const std::wstring& folder : storeFolders(root))
        if (std::find(checked.begin(), checked.end(), BackupStore::caseFolded(folder)) ==
            checked.end())
            others.push_back(folder);
    for (const std::wstring& folder : others)
        if (recordsFolder(BackupStore::open(folder), location)) {
            location.folder = folder;
            location.found = StoreLocation::Found::ByRecord;
            return location;
        }
    // Elsewhere under the root, a moved client's store is taken only when it is the one.
    if (!movedHere) {
        int candidates = 0;
        for (const std::wstring& folder : others) {
            const BackupStore store = BackupStore::open(folder);
            if (store.holdsRecords() && isStoreOfMovedClient(store, location, rules) &&
                ++candidates == 1)
                movedHere.emplace(folder, store.clientPath());
        }
        if (candidates > 1)
            movedHere.reset();
    }
    if (movedHere) {
        location.folder = movedHere->first;
        location.movedFrom = movedHere->second;
        location.found = StoreLocation::Found::Moved;
        return location;
    }
    location.folder = location.identity ? freeName : byPath;
    location.found = StoreLocation::Found::New;
    return location;
}

} // namespace yunti
