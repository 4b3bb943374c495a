#pragma once
// StoreSession: the opening step every switch and restore shares, in this order:
//   1. the stores' root made trusted (store_root.h: made protected, or set aside and made
//      afresh);
//   2. the client's store folder found (store_locator.h); one that is not the program's
//      own (a link, another account's, writable by others) is set aside;
//   3. its lock taken (store_lock.h), from here to the operation's last change;
//   4. a change cut off earlier finished or undone (store_recovery.h);
//   5. the store read (backup_store.h), only now that it is locked and put right.
// What the player must be told along the way (a folder set aside, a store rebuilt, a file
// repaired after a cut) is collected in notices(), to be said once with the outcome.

#include "app/badges/replacement/file_replacement.h"
#include "app/badges/store/backup_store.h"
#include "app/badges/store/store_locator.h"
#include "app/badges/store/store_lock.h"

#include <optional>
#include <string>
#include <vector>

namespace yunti {

class StoreSession final {
  public:
    // `clientDir` as the player gave it; `root` the stores' root.
    static StoreSession open(const std::wstring& clientDir, const std::wstring& root,
                             const ClientRules& rules, const ReplacementStepHook& hook = {});

    StoreSession(StoreSession&&) noexcept = default;
    StoreSession& operator=(StoreSession&&) = delete;

    // False when the store cannot be used: problem() says why (UTF-8, without the
    // operation's prefix, ending with whether anything changed).
    bool ready() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }

    BackupStore& store() { return *store_; }
    const StoreLocation& location() const { return location_; }
    const std::vector<std::string>& notices() const { return notices_; }

  private:
    StoreSession() = default;

    StoreLocation location_;
    std::optional<StoreLock> lock_;
    std::optional<BackupStore> store_;
    std::vector<std::string> notices_;
    std::string problem_;
};

// The client's store for reading only (the pickers show its kept originals): found as a
// switch would find it, without its lock, without putting anything right and without
// setting anything aside. Nothing when the stores' root or the store folder is not trusted
// as it stands, or when there is no store.
std::optional<BackupStore> readStore(const std::wstring& clientDir, const std::wstring& root,
                                     const ClientRules& rules);

} // namespace yunti
