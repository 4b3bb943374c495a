#pragma once
// Replacing several files as one step: either every destination ends up with its new
// bytes, or every destination is as it was. Used by the rank switch, whose three badge
// files must never be left half-switched. Given a journal path, the replacement also
// survives being cut off: recoverInterruptedReplacement (replacement_recovery.h) finishes
// or undoes it at the next run.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace yunti {

// The single changes on disk that a replacement of several files (and its roll-back or
// clean-up) is made of. A hook sees each one right after it happened, which lets tests cut
// the work off at any point.
struct ReplacementStep {
    enum class Kind {
        JournalStaged,        // the journal's next version written in full beside it
        JournalWritten,       // the journal in place: the files are about to change
        Staged,               // file `index`'s new bytes written beside its destination
        MovedAside,           // destination `index`'s old file moved aside
        MovedIn,              // file `index`'s new bytes moved to its destination
        Committed,            // the journal says every destination holds its new bytes
        MovedBack,            // roll-back: destination `index`'s old file back in place
        RemovedCreated,       // roll-back: destination `index`, which did not exist, removed
        RemovedStaged,        // file `index`'s staged new bytes removed
        RemovedAside,         // clean-up: destination `index`'s old file removed
        StagedJournalRemoved, // a journal version that never went in place removed
        JournalRemoved,       // the journal removed: nothing is under way any more
    };

    Kind kind;
    std::size_t index = 0; // into the list of files; 0 for the journal's own steps
};

using ReplacementStepHook = std::function<void(const ReplacementStep&)>;

struct FileReplacement {
    std::wstring destination;
    std::vector<std::uint8_t> bytes;
};

struct ReplacementFailure {
    enum class Step {
        Journal, // the journal could not be written, an unfinished one stands at its path
                 // (recover it first), or another run holds it; nothing was changed
        Stage,   // writing the new bytes beside a destination failed; nothing was changed
        Replace, // putting a file in place failed; the files already replaced were put back
    };
    Step step;
    std::wstring path;        // the destination (or journal) that could not be written or replaced
    DWORD error = 0;          // GetLastError() of the failed call
    std::wstring notRestored; // a destination that could not be put back (empty: all were);
                              // with a journal, the journal then stays for recovery
};

// Called before each destination is put in place (index into the list); lets tests make
// a step fail the way a program opening the file at that moment would.
using BeforeReplaceHook = std::function<void(std::size_t index)>;

// Writes each replacement's bytes to a new file beside its destination, then moves the old
// files aside and the new ones into place (MoveFileExW, write-through); destinations may
// lie in different folders and need not exist yet. If any step fails, the old files are
// moved back and the destinations created are removed. No staged or old file is left
// either way.
//
// With a journal path (a file in a folder of its own that the caller keeps, e.g. beside
// other program data), the journal is written through to disk before the first file is
// touched and removed last, so a run cut off at any point is put right by
// recoverInterruptedReplacement(journalPath). While a journal stands at that path (an
// unfinished replacement), or another run works on it, nothing is changed and the result
// is a Journal failure. An old file that cannot be removed once every new one is in place
// does not make the call fail; the journal then stays, and the next recovery removes it.
// `stepHook` sees every change on disk as it happens (tests cut the work off with it).
std::optional<ReplacementFailure> replaceFilesTogether(std::span<const FileReplacement> files,
                                                       const BeforeReplaceHook& hook = {},
                                                       const std::wstring& journalPath = {},
                                                       const ReplacementStepHook& stepHook = {});

// What went wrong in a replaceFilesTogether step, for the player (UTF-8, without the
// operation's prefix): the file that could not be written or replaced, then `unchanged`
// (a clause without its full stop) when everything was put back, and for a file that could
// not be replaced (the game holding it) the advice to close the game. A failure at
// `recordPath` (the backup store's manifest) names that file as the backup record.
std::string describeReplacementFailure(const ReplacementFailure& failure,
                                       const std::wstring& recordPath, const char* unchanged);

} // namespace yunti
