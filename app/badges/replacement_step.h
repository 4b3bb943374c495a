#pragma once
// The single changes on disk that a replacement of several files (and its roll-back or
// clean-up) is made of. A hook sees each one right after it happened, which lets tests cut
// the work off at any point.

#include <cstddef>
#include <functional>

namespace yunti {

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

} // namespace yunti
