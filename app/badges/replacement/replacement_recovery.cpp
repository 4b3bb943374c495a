#include "app/badges/replacement/replacement_recovery.h"

#include "app/badges/file_io.h"
#include "app/badges/replacement/replacement_journal.h"

#include <windows.h>

namespace yunti {
namespace {

using Kind = RecoveryOutcome::Kind;

RecoveryOutcome failed(std::vector<std::wstring> unresolved) {
    return {Kind::Failed, std::move(unresolved), {}};
}

// A journal that never became complete was cut off while being written, before any file
// changed: only the staged bytes its whole lines name can be ours. An old file found aside
// would contradict that, so then nothing is touched.
RecoveryOutcome discardIncomplete(const std::wstring& journalPath,
                                  const ReplacementJournal::Reading& reading,
                                  const ReplacementStepHook& hook) {
    std::vector<std::wstring> unresolved;
    for (const JournalEntry& entry : reading.journal.entries)
        if (pathExists(entry.aside))
            unresolved.push_back(entry.aside);
    if (!unresolved.empty())
        return failed(std::move(unresolved));
    for (std::size_t i = 0; i < reading.journal.entries.size(); ++i) {
        const std::wstring& staged = reading.journal.entries[i].staged;
        if (!pathExists(staged))
            continue;
        if (!::DeleteFileW(staged.c_str()))
            return failed({staged});
        if (hook)
            hook({ReplacementStep::Kind::RemovedStaged, i});
    }
    if (!ReplacementJournal::remove(journalPath, hook))
        return failed({journalPath});
    return {Kind::DiscardedIncomplete, {}, {}};
}

} // namespace

RecoveryOutcome recoverInterruptedReplacement(const std::wstring& journalPath,
                                              const ReplacementStepHook& hook,
                                              const KeepSetAside& keepSetAside) {
    // Without the lock another run may be mid-way; any other reason it cannot be taken
    // (a folder that is not there or not writable) shows up below as it would anyway.
    const skinui::UniqueFile lock = ReplacementJournal::lock(journalPath);
    if (!lock && ::GetLastError() == ERROR_SHARING_VIOLATION)
        return {Kind::Busy, {}, {}};
    if (!pathExists(journalPath)) {
        // Cut off before the journal went in place: nothing else was touched yet.
        if (!ReplacementJournal::remove(journalPath, hook))
            return failed({ReplacementJournal::stagedPathOf(journalPath)});
        return {};
    }

    std::vector<std::uint8_t> bytes;
    if (!readWholeFile(journalPath, bytes))
        return failed({journalPath});
    const ReplacementJournal::Reading reading = ReplacementJournal::read(bytes);
    if (!reading.complete)
        return discardIncomplete(journalPath, reading, hook);

    const ReplacementJournal& journal = reading.journal;
    const bool committed = journal.state == ReplacementJournal::State::Committed;
    std::vector<std::wstring> keptNewer;
    std::vector<std::wstring> unresolved =
        committed ? journal.cleanUp(hook) : journal.rollBack(hook, keepSetAside, &keptNewer);
    if (!unresolved.empty())
        return failed(std::move(unresolved));
    if (!ReplacementJournal::remove(journalPath, hook))
        return failed({journalPath});
    return {committed ? Kind::CompletedCleanUp : Kind::RolledBack, {}, std::move(keptNewer)};
}

} // namespace yunti
