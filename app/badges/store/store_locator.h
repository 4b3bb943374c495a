#pragma once
// Which store folder under the stores' root belongs to a client folder: one client, one
// store, however its folder is spelled or wherever it has moved.
//
// A client's store is named by its folder's identity (folder_identity.h), so a second drive
// letter, a junction, a short name or a mapped drive all lead to the same store, and the
// same lock. A store is the client's when:
//   - it recorded the folder: one of the folders it recorded, opened now, is this folder
//     (the identity alone is not enough: a file system may give a deleted folder's number
//     to a new one, and under Wine the volume serial can change when a drive letter is
//     added);
//   - or the folder moved (or was reinstalled elsewhere): none of the folders it recorded
//     holds a client any more, and every file the tool last wrote holds exactly those bytes
//     in this client now, at least one of them bytes that only the tool's switch puts
//     there (not the program's stock files, which a fresh install may hold as well).
// A store named by the identity (or by the typed path) whose manifest is damaged or missing
// records no folder, and is taken as the name says. A store whose folder still holds a
// client is never taken for another's, and a store that records the folder is always taken
// before the store of a moved client (which may carry the folder's name only because the
// file system gave a deleted folder's number to this one). Where to look,
// in this order: the stores named by the identity ("<key>", "<key>-2", ...), the first
// layout's store named by a hash of the typed path, then every store. Otherwise the client
// gets a new store, under the first free name for its identity (by the path hash when the
// folder has none).

#include "app/badges/store/backup_store.h"
#include "app/badges/store/folder_identity.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace yunti {

struct StoreLocation {
    enum class Found {
        ByIdentity, // the store named by the folder's identity
        ByPath,     // the first layout's store, named by the typed path
        ByRecord,   // a store that recorded this folder
        Moved,      // the store of a folder that moved here (see above)
        New,        // none: `folder` is where the client's store is to be made
    };

    std::wstring folder;     // the store folder under the root (may not exist yet)
    std::wstring clientPath; // the client folder in full, as reached now
    std::optional<FolderIdentity> identity;
    Found found = Found::New;
    std::wstring movedFrom; // Moved: the client folder the store recorded
};

// What the locator needs to know about clients, from the rank operations.
struct ClientRules {
    // Whether a folder holds a client (its marker file).
    std::function<bool(const std::wstring& folder)> isClientFolder;
    // Whether `digest` is what the program's own stock files hold at `relativePath`.
    std::function<bool(const std::wstring& relativePath, const FileDigest& digest)> isStockFile;
};

// The store folders under `root`: plain folders only (a link is never followed), without
// the ones set aside.
std::vector<std::wstring> storeFolders(const std::wstring& root);

// Finds the store of `clientDir` under `root` (a prepared, trusted stores' root); reads
// manifests and client files only.
StoreLocation locateStore(const std::wstring& clientDir, const std::wstring& root,
                          const ClientRules& rules);

} // namespace yunti
