#pragma once
// The rank badge operations behind "修改" (switch) and "还原" (restore).
//
// The client draws a player's rank badge from three files per rank under
// <client>\rez\UI\class. A switch keeps the present rank's files in the client's backup
// store (store/backup_store.h), then copies the target rank's three files over them; a
// restore puts the kept originals back. A client the store holds no record of gets the
// stock reset instead (stock_reset.h): asked first, and lossless. Each operation runs to
// its end on the calling thread and reports a RankOperationOutcome for the message box.
//
// What is kept. Before the tool overwrites a file it keeps what the file holds, unless the
// store holds those bytes for that file already or they are the program's own stock file
// there (it can always write those again): the client's own file, the tool's own earlier
// output (a copy of another rank's badge, which may be gone from that rank since), someone
// else's switch. So no bytes the client ever held are lost.
//
// Which bytes are the client's own, the original a restore brings back. A file's very
// first kept bytes are its original, whatever they equal: nothing older is known. Bytes
// met later that are not the tool's own output are a newer original (a game update or
// repair), except when they equal another rank's badge file of the same kind in the client
// (BigClass_, class_ or sclass_ followed by a rank number): that is a switch made by
// someone else (a copy of rank 50's badge over rank 12's), kept only so that nothing is
// lost, while the older original stays the one a restore brings back (a restore undoes
// such a switch as it undoes the tool's own). The check runs only for a file with a kept
// original whose bytes are not the tool's output (nor, in a restore, that original): it
// lists the kind's files in the badge folder and hashes those of the same size. Most files
// of a kind share one size (BigClass_ files are 30,044 bytes), so it may read all of them,
// about 100 files and 3 MB, for each file checked.

#include "app/badges/rank_operation_outcome.h"
#include "app/badges/replacement/file_replacement.h"
#include "app/badges/stock_reset.h"
#include "app/badges/store/backup_store.h"
#include "app/badges/store/store_locator.h"

#include <string>
#include <string_view>

namespace yunti {

// Kinds of badge file, in the order a switch copies them; each literal is appended to the
// client folder, followed by the rank number and ".tga".
inline constexpr std::wstring_view kBadgePathLiterals[] = {
    L"\\rez\\UI\\class\\BigClass_",
    L"\\rez\\UI\\class\\class_",
    L"\\rez\\UI\\class\\sclass_",
};

// True when a directory search for <clientDir>\QQLogin.exe finds a file or folder.
// Wildcards in clientDir act as wildcards, as in any directory search.
bool isClientDir(const std::wstring& clientDir);

// <clientDir><literal><rank>.tga, joined as they stand (nothing trimmed or normalised).
std::wstring badgeFilePath(std::wstring_view clientDir, std::wstring_view literal,
                           std::string_view rank);

// A badge file's path relative to the client folder: rez\UI\class\BigClass_7.tga (the
// literal without its leading backslash); the backup store names files this way.
std::wstring badgeRelativePath(std::wstring_view literal, std::string_view rank);

// What the backup store's locator needs to know about clients (store_locator.h): the
// client marker and the program's stock files.
const ClientRules& clientRules();

// A rank number as the pickers write it: one to three decimal digits.
bool isRankNumber(std::string_view rank);

// "修改": copies the target rank's three badge files over the present rank's, all or
// nothing. Checks the folder, then the present rank, then the target rank, then that both
// are rank numbers (isRankNumber); then that every source can be read and every
// destination written; then opens the client's store under `storeRoot` (store_session.h:
// the lock taken, a change cut off earlier put right) and keeps what the present rank's
// files hold (see the top of this file), flushed to disk; only then replaces the three
// files and the store's manifest in one journaled step, so a switch cut off half-way is
// finished or undone at the next start. A store that cannot be written stops the switch
// before anything changes. `stepHook` sees each change on disk (tests cut the switch off
// with it).
RankOperationOutcome switchRank(const std::wstring& clientDir, const std::string& presentRank,
                                const std::string& targetRank,
                                const std::wstring& storeRoot = BackupStore::defaultRoot(),
                                const ReplacementStepHook& stepHook = {});

// "还原". When the client's store holds records: every file the tool changed is put back
// to its original, all in one journaled step with the manifest, when it still holds what
// the tool wrote (or a switch made by someone else, which is kept first); a file that
// already holds its original needs nothing; a file changed since (a game update, a repair)
// is left as it is, and one whose backup is missing or damaged is left and reported, while
// the others are restored (RestoredPartly). When every file already holds its original,
// nothing is written (NothingToRestore). The store keeps every backup either way. When the
// store holds no record of the client at all: the stock reset (stock_reset.h), confirmed
// through `confirm`.
RankOperationOutcome restoreBadges(const std::wstring& clientDir, const ConfirmStockReset& confirm,
                                   const std::wstring& storeRoot = BackupStore::defaultRoot(),
                                   const ReplacementStepHook& stepHook = {});

} // namespace yunti
