#pragma once
// The folders above every client's backup store: the program's own folder
// (<ProgramData>\Yunti) and the stores' root in it (<ProgramData>\Yunti\backups).
//
// The program runs elevated, and Windows lets every standard user create files and folders
// in the sub-folders of ProgramData. Left to inherit those permissions, any account on the
// PC could make the program's folder first, or a store folder in it, as a junction to any
// folder, or plant a manifest and backups, and steer what the elevated program reads,
// writes and moves. So:
//   - the program's folder is made with a protected security descriptor of its own:
//     SYSTEM and the Administrators full control, Users read, nothing inherited (the
//     stores' root and everything below it inherit that);
//   - an existing program folder or stores' root is used only when it is trusted (below).
//     A plain folder that is not (another account's, or writable by others) is renamed
//     aside in its own folder ("<name>.set-aside-<time>", nothing in it deleted), a fresh
//     protected one is made, and the stores the set-aside folder holds are copied into it:
//     each store folder, manifest and backup checked the same way (its owner; not a
//     reparse point) and each backup against its hash. The player is told where it is.
//   - a reparse point (a junction, symbolic link or mount point) is never followed, and
//     never renamed or deleted either: it is left as it is, and the program uses the next
//     free name beside it ("Yunti-2", "backups-2", a store's "<key>-2"). Renaming a link
//     renames the link itself on Windows, but Wine renames (or deletes) what it points to,
//     so nothing is done to it at all.
//
// Trusted means: a plain folder (not a reparse point), owned by SYSTEM, the Administrators
// or this program's own account, and no allow entry of its access list lets anyone else
// write, add, delete or change its permissions. Wine keeps no access lists: it derives the
// owner and the entries from the Unix owner and mode, so there the owner is always the
// program's own account, and a folder writable by all (mode o+w) shows an entry that lets
// Everyone write.

#include <string>
#include <vector>

namespace yunti {

enum class Trust {
    Trusted,
    Missing,
    NotAFolder,   // a file stands where the folder belongs
    ReparsePoint, // a junction, symbolic link or mount point
    ForeignOwner, // owned by another account
    OthersWrite,  // its access list lets other accounts write
    Unreadable,   // its owner or access list cannot be read
};

enum class TrustCheck {
    OwnerAndWriters, // a folder the program works in
    OwnerOnly,       // an item copied out of a set-aside folder (the writers were the problem)
};

// How far the file or folder at `path` can be trusted (see the top of this file). A file
// passes where a folder would (NotAFolder is only for folders: `folder` true).
Trust trustOf(const std::wstring& path, bool folder,
              TrustCheck check = TrustCheck::OwnerAndWriters);

// Why a folder is not trusted, for the player (UTF-8), e.g. "是一个链接（重解析点）".
std::string describeTrust(Trust trust);

struct PreparedRoot {
    bool usable = false;
    std::wstring root;                // the stores' root in use (see storeRootInUse)
    std::string problem;              // why the stores' root cannot be used (UTF-8)
    std::vector<std::string> notices; // what was set aside and copied, for the player (UTF-8)
};

// The stores' root the program uses for `backupsFolder` (<ProgramData>\Yunti\backups):
// the same, or, where the program folder or the root is a reparse point, the first name
// after it ("...\Yunti-2\backups", "...\Yunti\backups-2") that is none. Reads only.
std::wstring storeRootInUse(const std::wstring& backupsFolder);

// Makes the stores' root in use and its parent (the program's folder) trusted folders: a
// missing program folder is made protected when `create` is true (otherwise nothing is made
// and the result is not usable, with an empty problem: nothing is stored yet); an
// untrusted one is set aside and made afresh, its stores copied over.
PreparedRoot prepareStoreRoot(const std::wstring& backupsFolder, bool create);

// Creates `folder` (one level; its parent must stand) with the protected security
// descriptor. True when it was made.
bool makeProtectedFolder(const std::wstring& folder);

// A name beside `path` that nothing has: "<path>.set-aside-<yyyymmdd-hhmmss>", with "-2",
// "-3" ... added when taken.
std::wstring setAsideName(const std::wstring& path);

} // namespace yunti
