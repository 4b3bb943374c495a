#pragma once
// Putting a client's files and its backup store right after a switch or a restore was cut
// off (the process killed, the machine switched off): the change is finished or undone
// from its journal in the store, and the program's own temporary files there are removed
// (by their exact names; nothing else in a store is ever deleted).
//
// A recovery always finishes. A file that changed after the cut (the game repaired it)
// keeps its newer bytes; the old file the cut-off change had set aside beside it goes into
// the store as a kept original (unless the store holds those bytes already), is removed
// from the game folder, and the outcome says so once.

#include "app/badges/replacement/replacement_recovery.h"
#include "app/badges/store/backup_store.h"
#include "app/badges/store/store_lock.h"

#include <string>
#include <vector>

namespace yunti {

struct StoreRecovery {
    RecoveryOutcome outcome;
    std::vector<std::string> notices; // what the player is told once (UTF-8)
};

// Recovers the store whose lock was taken as `lock`, for as long as the caller holds it.
// `clientPath` is the client folder in full when the caller knows it (empty: the one the
// store's manifest names). A store folder that does not exist has nothing to recover; a
// store whose lock another copy of the program holds is left alone (Busy).
StoreRecovery recoverStoreFolder(const StoreLock& lock, const std::wstring& clientPath = {},
                                 const ReplacementStepHook& hook = {});

// The same for every store under `root`, each under its lock; run at start-up, before the
// version check. The stores' root is checked first (store_root.h: an untrusted one is set
// aside); a store that is a link is never followed. A store that cannot be put right, or
// that another copy of the program is working on, stays as it is and is reported when the
// player next works on that client. Returns what the player is to be told.
std::vector<std::string> recoverAllStores(const std::wstring& root = BackupStore::defaultRoot());

// What an unsuccessful recovery means to the player (UTF-8), without the operation's prefix.
std::string describeRecoveryFailure(const RecoveryOutcome& outcome);

} // namespace yunti
