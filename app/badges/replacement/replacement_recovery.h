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
    // Rolled back: destinations whose file changed after the cut (the game repaired it) and
    // stayed as it is now; the old file that was set aside went to KeepSetAside.
    std::vector<std::wstring> keptNewer;

    // True when no replacement is left unfinished: the files may be used.
    bool succeeded() const { return kind != Kind::Failed && kind != Kind::Busy; }
};

// Asked during a roll-back for a destination that holds neither its old file (set aside at
// `aside`) nor the replacement's bytes: it changed after the cut, and the newer file stays.
// Keeps the set-aside bytes elsewhere (the backup store); true when they are safe there (or
// were already), so that the set-aside file may be removed.
using KeepSetAside =
    std::function<bool(const std::wstring& destination, const std::wstring& aside)>;

// Reads the journal at `journalPath` and rolls the replacement back, or completes its
// clean-up when every destination already held its new bytes; removes the journal last.
// Only files the journal names (with the names only that replacement can have made) and
// destinations holding exactly the bytes it wrote are moved or removed. A destination that
// changed after the cut keeps its newer file; its set-aside old file goes to `keepSetAside`
// and, once kept, is removed (without it, or when it cannot keep it, the recovery fails
// for that file and the journal stays). Cut off itself, it is run again and ends the same
// way. On failure the journal stays, so a later run tries again.
RecoveryOutcome recoverInterruptedReplacement(const std::wstring& journalPath,
                                              const ReplacementStepHook& hook = {},
                                              const KeepSetAside& keepSetAside = {});

} // namespace yunti
