#pragma once
// The rank badge operations behind "修改" (switch) and "还原" (restore).
//
// The client draws a player's rank badge from three files per rank under
// <client>\rez\UI\class. A switch keeps the present rank's files in the client's backup
// store (backup_store.h), then copies the target rank's three files over them; a restore
// puts the kept originals back, or, when the store holds none for the client, drops the
// stock badge archive at C:\WINDOWS\class.rar and extracts it over <client>\rez\UI\ (with the
// registered archiver, or with our own reader when none is registered). Each operation runs
// to its end on the calling thread and reports a RankOperationOutcome for the message box.

#include "app/badges/store/backup_store.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace yunti {

// Kinds of badge file, in the order a switch copies them; each literal is appended to the
// client folder, followed by the rank number and ".tga".
inline constexpr std::string_view kBadgePathLiterals[] = {
    "\\rez\\UI\\class\\BigClass_",
    "\\rez\\UI\\class\\class_",
    "\\rez\\UI\\class\\sclass_",
};

// Message box icon kinds used by the outcomes.
inline constexpr int kIconError = 16;
inline constexpr int kIconExclamation = 48; // the warning icon
inline constexpr int kIconInformation = 64;

// What an operation tells the user: a message text and the message box icon kind.
struct RankOperationOutcome {
    enum class Kind {
        ClientDirNotValid,
        PresentRankMissing,
        TargetRankMissing,
        Switched,
        Restored,
        RestoredPartly, // some originals were kept because their files changed since
        SwitchFailed,   // nothing was changed (or everything was put back); message says why
        RestoreFailed,  // message says which step failed
    };

    Kind kind;
    std::string message;
    int iconKind;

    // The fixed outcomes with their texts and icons; RestoredPartly and the two failure
    // kinds carry their own message and are made with failure().
    static RankOperationOutcome of(Kind kind);
    static RankOperationOutcome failure(Kind kind, std::string message);

    bool succeeded() const {
        return kind == Kind::Switched || kind == Kind::Restored || kind == Kind::RestoredPartly;
    }
};

// True when a directory search for <clientDir>\QQLogin.exe finds a file or folder.
// Wildcards in clientDir act as wildcards, as in any directory search.
bool isClientDir(const std::string& clientDir);

// <clientDir><literal><rank>.tga, joined as they stand (nothing trimmed or normalised).
std::string badgeFilePath(std::string_view clientDir, std::string_view literal,
                          std::string_view rank);

// A badge file's path relative to the client folder: rez\UI\class\BigClass_7.tga (the
// literal without its leading backslash); the backup store names files this way.
std::wstring badgeRelativePath(std::string_view literal, std::string_view rank);

// A rank number as the pickers write it: one to three decimal digits.
bool isRankNumber(std::string_view rank);

// "修改": copies the target rank's three badge files over the present rank's, all or
// nothing. Checks the folder, then the present rank, then the target rank, then that both
// are rank numbers (isRankNumber); then that every source can be read and every
// destination written; then keeps the present rank's files in the client's backup store
// under `storeRoot` (unless the store holds their originals already), flushed to disk;
// only then replaces the three files and the store's manifest in one journaled step, so a
// switch cut off half-way is finished or undone at the next start (store_recovery.h). A
// change of that client left unfinished is put right first. A store that cannot be written
// or is damaged stops the switch before anything changes. A present-rank file changed
// since the tool last wrote it (a game update) becomes the kept original in place of the
// stale one. `stepHook` sees each change on disk (tests cut the switch off with it).
RankOperationOutcome switchRank(const std::string& clientDir, const std::string& presentRank,
                                const std::string& targetRank,
                                const std::wstring& storeRoot = BackupStore::defaultRoot(),
                                const ReplacementStepHook& stepHook = {});

// "还原". When the client's backup store under `storeRoot` holds originals: each file the
// tool last wrote is put back to its original, all in one step with the manifest; a file
// that already holds its original needs nothing; a file changed since (neither) is left
// as it is, its original stays in the store, and the outcome (RestoredPartly) names it. A
// damaged store changes nothing. When the store holds nothing: drops the archive (when
// absent) and has the archiver extract it over <clientDir>\rez\UI\, or, with no archiver
// registered, extracts it with extractWithOwnReader. Reports success only when the
// archive is in place and the extraction succeeded. The put-backs and our own extraction
// are journaled in the client's store like a switch.
RankOperationOutcome restoreBadges(const std::string& clientDir,
                                   const std::wstring& storeRoot = BackupStore::defaultRoot(),
                                   const ReplacementStepHook& stepHook = {});

} // namespace yunti
