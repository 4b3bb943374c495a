#include "app/badges/replacement/file_replacement.h"

#include "app/badges/file_io.h"
#include "app/badges/replacement/replacement_journal.h"
#include "skinui/text_conversion.h"
#include "skinui/unique_handle.h"

namespace yunti {
namespace {

using Kind = ReplacementStep::Kind;

void notify(const ReplacementStepHook& hook, Kind kind, std::size_t index) {
    if (hook)
        hook(ReplacementStep{kind, index});
}

// Undoes whatever was done so far. With a journal, it is removed only when everything was
// put back; otherwise it stays for recoverInterruptedReplacement. Returns the first
// destination that could not be put back.
std::wstring undo(const ReplacementJournal& journal, const std::wstring& journalPath,
                  const ReplacementStepHook& hook) {
    const std::vector<std::wstring> unresolved = journal.rollBack(hook);
    if (unresolved.empty() && !journalPath.empty())
        ReplacementJournal::remove(journalPath, hook);
    for (const std::wstring& path : unresolved)
        for (const JournalEntry& entry : journal.entries)
            if (path == entry.destination)
                return path;
    return {};
}

} // namespace

std::optional<ReplacementFailure> replaceFilesTogether(std::span<const FileReplacement> files,
                                                       const BeforeReplaceHook& hook,
                                                       const std::wstring& journalPath,
                                                       const ReplacementStepHook& stepHook) {
    using Failure = ReplacementFailure;
    if (files.empty())
        return std::nullopt;
    ReplacementJournal journal = ReplacementJournal::plan(files);
    const bool journaled = !journalPath.empty();

    // The journal first: from here on, everything a cut-off run leaves is accounted for.
    skinui::UniqueFile lock;
    if (journaled) {
        lock = ReplacementJournal::lock(journalPath);
        if (!lock || !journal.write(journalPath, false, stepHook))
            return Failure{Failure::Step::Journal, journalPath, ::GetLastError(), {}};
    }

    // Stage every new file; until all are written nothing at a destination changes.
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Never into a file that is already there: a staged name the journal lists must be
        // one that only this replacement made.
        if (!writeWholeFile(journal.entries[i].staged, files[i].bytes, WriteMode::CreateNew)) {
            const DWORD error = ::GetLastError();
            undo(journal, journalPath, stepHook);
            return Failure{Failure::Step::Stage, files[i].destination, error, {}};
        }
        notify(stepHook, Kind::Staged, i);
    }

    // Neither move replaces anything: a file that appears at a name meanwhile is not ours
    // to overwrite, so the step fails and the replacement is undone.
    for (std::size_t i = 0; i < files.size(); ++i) {
        const JournalEntry& entry = journal.entries[i];
        if (hook)
            hook(i);
        bool ok = !entry.existed || ::MoveFileExW(entry.destination.c_str(), entry.aside.c_str(),
                                                  MOVEFILE_WRITE_THROUGH);
        if (ok && entry.existed)
            notify(stepHook, Kind::MovedAside, i);
        ok = ok &&
             ::MoveFileExW(entry.staged.c_str(), entry.destination.c_str(), MOVEFILE_WRITE_THROUGH);
        if (!ok) {
            const DWORD error = ::GetLastError();
            return Failure{Failure::Step::Replace, entry.destination, error,
                           undo(journal, journalPath, stepHook)};
        }
        notify(stepHook, Kind::MovedIn, i);
    }

    // Every destination holds its new bytes. Once the journal says so, a cut-off run is
    // completed rather than undone; if it cannot say so, the replacement is undone now.
    if (journaled) {
        journal.state = ReplacementJournal::State::Committed;
        if (!journal.write(journalPath, true, stepHook)) {
            const DWORD error = ::GetLastError();
            journal.state = ReplacementJournal::State::Prepared;
            return Failure{Failure::Step::Journal, journalPath, error,
                           undo(journal, journalPath, stepHook)};
        }
    }
    // What cannot be removed now stays in the journal for the next recovery.
    if (journal.cleanUp(stepHook).empty() && journaled)
        ReplacementJournal::remove(journalPath, stepHook);
    return std::nullopt;
}

std::string describeReplacementFailure(const ReplacementFailure& failure,
                                       const std::wstring& recordPath, const char* unchanged) {
    const bool isRecord =
        !recordPath.empty() &&
        ::CompareStringOrdinal(failure.path.c_str(), static_cast<int>(failure.path.size()),
                               recordPath.c_str(), static_cast<int>(recordPath.size()),
                               TRUE) == CSTR_EQUAL;
    const std::string path = (isRecord ? "备份记录 " : "") + displayPath(failure.path);
    if (!failure.notRestored.empty())
        return "无法替换 " + path + "，也未能把 " + displayPath(failure.notRestored) +
               " 恢复原样，云梯下次启动时会再把它恢复。请关闭游戏后重试。";
    switch (failure.step) {
    case ReplacementFailure::Step::Journal:
        return "无法写入修改记录 " + path + "，" + unchanged + "。";
    case ReplacementFailure::Step::Stage:
        return "无法写入 " + path + "，" + unchanged + "。";
    case ReplacementFailure::Step::Replace:
        break;
    }
    return "无法替换 " + path + "（文件可能被占用），" + unchanged + "。请关闭游戏后重试。";
}

} // namespace yunti
