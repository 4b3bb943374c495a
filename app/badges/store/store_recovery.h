#pragma once
// Putting a client's files and its backup store right after a switch or a restore was cut
// off (the process killed, the machine switched off): the change is finished or undone
// from its journal in the store, then the files of ours that the store's manifest does not
// name (backups written just before the cut) are removed.

#include "app/badges/store/backup_store.h"
#include "app/badges/replacement/replacement_recovery.h"
#include "app/badges/store/store_lock.h"

#include <string>

namespace yunti {

// Recovers the store whose lock was taken as `lock` (StoreLock::take of a store folder
// under the root: <root>\<key>), for as long as the caller holds it. A store folder that
// does not exist has nothing to recover; a store whose lock another copy of the program
// holds is left alone (Busy). When the lock file cannot be made at all, nothing of ours can
// be written there either, and the recovery runs without it.
RecoveryOutcome recoverStoreFolder(const StoreLock& lock, const ReplacementStepHook& hook = {});

// The same for every store under `root`, each under its lock; run at start-up. A store
// that cannot be put right, or that another copy of the program is working on, stays as it
// is and is reported when the player next works on that client.
void recoverAllStores(const std::wstring& root = BackupStore::defaultRoot());

// What an unsuccessful recovery means to the player (UTF-8), without the operation's prefix.
std::string describeRecoveryFailure(const RecoveryOutcome& outcome);

} // namespace yunti
