#pragma once
// Putting a client's files and its backup store right after a switch or a restore was cut
// off (the process killed, the machine switched off): the change is finished or undone
// from its journal in the store, then the files of ours that the store's manifest does not
// name (backups written just before the cut) are removed.

#include "app/badges/backup_store.h"
#include "app/badges/replacement_recovery.h"

#include <string>

namespace yunti {

// Recovers the store in `folder` (a store folder under the root: <root>\<key>). A store
// folder that does not exist has nothing to recover.
RecoveryOutcome recoverStoreFolder(const std::wstring& folder, const ReplacementStepHook& hook = {});

// The same for every store under `root`; run at start-up. A store that cannot be put right
// stays as it is and is reported when the player next works on that client.
void recoverAllStores(const std::wstring& root = BackupStore::defaultRoot());

// What an unsuccessful recovery means to the player (UTF-8), without the operation's prefix.
std::string describeRecoveryFailure(const RecoveryOutcome& outcome);

} // namespace yunti
