#pragma once
// StoreLock: one copy of the program at a time works on a client's backup store.
//
// A switch writes the originals into the store before its journaled replacement starts, so
// for a moment the store folder holds backups that neither the manifest nor a journal
// names. A second copy of the program that recovered the store then (at its start-up)
// would take them for strays left by a cut-off run and delete them, and the first copy's
// replacement would go in with a manifest naming backups that are gone. So a switch and a
// restore hold the store's lock from before their recovery of the store to their last
// change of it, and a recovery at start-up holds it around its own work; whoever finds it
// held leaves the store alone.
//
// The lock is the file "store.lock" in the store folder, open without sharing and deleted
// when closed (the system closes it when the process ends, however it ends). Releasing the
// lock also removes the store folder when nothing is left in it (a folder made for a store
// that never kept anything): while the lock is held the folder holds the lock file itself.
// Every spelling of a client folder finds the same store folder (store_locator.h), so two
// copies of the program working on one client through two spellings meet at one lock.

#include "skinui/unique_handle.h"

#include <windows.h>

#include <string>

namespace yunti {

class StoreLock final {
  public:
    enum class State {
        Held,
        Busy,       // another copy of the program holds it
        NoFolder,   // the store folder does not exist (and was not to be made)
        Unavailable // the folder or the lock file could not be made (error()), or the folder
                    // is not a plain folder (a link is never followed)
    };
    enum class Folder { MustExist, MakeIfMissing };

    // Takes the lock of the store in `storeFolder`. With MakeIfMissing the folder is made
    // first (one level: the stores' root stands).
    static StoreLock take(const std::wstring& storeFolder, Folder folder = Folder::MustExist);

    StoreLock(StoreLock&&) noexcept = default;
    StoreLock& operator=(StoreLock&&) = delete;
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    // Releases the lock, then removes the store folder if it is empty.
    ~StoreLock();

    State state() const { return state_; }
    bool held() const { return state_ == State::Held; }
    DWORD error() const { return error_; }
    const std::wstring& folder() const { return folder_; }

    static constexpr const wchar_t* FileName = L"store.lock";

  private:
    StoreLock(std::wstring folder, State state, DWORD error, skinui::UniqueFile file)
        : folder_(std::move(folder)), state_(state), error_(error), file_(std::move(file)) {}

    std::wstring folder_;
    State state_;
    DWORD error_;
    skinui::UniqueFile file_;
};

} // namespace yunti
