#pragma once
// Putting files right after a journaled replacement (replaceFilesTogether with a journal
// path) was cut off: the process killed, the machine switched off. Run it at start-up and
// before each operation that uses the same journal path; with no journal there it does
// nothing.

#include "app/badges/replacement/file_replacement.h"

#include <string>
#include <vector>

namespace yunti {

struct RecoveryOutcome {
    enum class Kind {
        NothingToDo,         // no replacement was under way
        RolledBack,          // it had not committed: every destination holds its old bytes
        CompletedCleanUp,    // it had committed: every destination holds its new bytes
        DiscardedIncomplete, // the journal never became complete, so nothing had changed;
                             // it was removed with any staged bytes it names
        Failed,              // `unresolved` could not be put right; the journal stays
        Busy,                // another run (a second copy of the program) is working on
                             // the journal's files; nothing was touched
    };

    Kind kind = Kind::NothingToDo;
    std::vector<std::wstring> unresolved; // paths left as they were (Failed only)

    // True when no replacement is left unfinished: the files may be used.
    bool succeeded() const { return kind != Kind::Failed && kind != Kind::Busy; }
};

// Reads the journal at `journalPath` and rolls the replacement back, or completes its
// clean-up when every destination already held its new bytes; removes the journal last.
// Only files the journal names (with the names only that replacement can have made) and
// destinations holding exactly the bytes it wrote are moved or removed. Cut off itself, it
// is run again and ends the same way. On failure the journal stays, so a later run tries
// again.
RecoveryOutcome recoverInterruptedReplacement(const std::wstring& journalPath,
                                              const ReplacementStepHook& hook = {});

} // namespace yunti
