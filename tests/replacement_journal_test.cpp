// The journaled replacement of several files and its recovery, on real files: a client
// folder with blanks and Chinese in its path and a store folder, changed in one step.
//
// Sections: the scenario fixture; the replacement in-process (order of steps, failures,
// hundreds of files); recovery of journals left behind (damaged, tampered, outdone by a
// newer file); cut off for real by a helper process that ends itself at every step.

#include "app/badges/replacement/file_replacement.h"
#include "app/badges/replacement/replacement_journal.h"
#include "app/badges/replacement/replacement_recovery.h"
#include "replacement_crash_helper/crash_scenario.h"
#include "support/run_program.h"
#include "skinui/text_conversion.h"
#include "skinui/unique_handle.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>

using namespace yunti;
using namespace testing_support;
using Kind = ReplacementStep::Kind;
using Outcome = RecoveryOutcome::Kind;

namespace {

// ---- The scenario fixture ------------------------------------------------------------------

// Both folders' files, by path relative to their folder.
struct FolderState {
    std::map<std::wstring, std::string> client, store;
    bool operator==(const FolderState&) const = default;
};

std::string describe(const FolderState& state) {
    std::ostringstream out;
    for (const auto* files : {&state.client, &state.store}) {
        out << (files == &state.client ? "client:" : "\nstore:");
        for (const auto& [name, bytes] : *files)
            out << "\n  " << skinui::toUtf8(name) << " = " << bytes.substr(0, 24);
    }
    return out.str();
}

// The crash scenario's folders: the client's badge folder holds BigClass_12 and class_12
// (replaced), an unrelated badge (left alone) and no sclass_12 (created); the store holds
// its manifest (replaced). before() and after() are the two states the folders may show
// once a replacement is over, whatever happened to it.
class Scenario {
  public:
    Scenario() : client_(L"游戏 客户端 CF"), store_(L"备份 store") {
        makeFolders(client_ / L"rez\\UI\\class");
        writeFile(client_ / L"QQLogin.exe", std::string("MZ"));
        writeFile(client_ / L"rez\\UI\\class\\BigClass_37.tga", std::string("rank 37, not ours"));
        for (const wchar_t* name : crash_scenario::kClientFiles)
            if (std::wstring(name).find(L"sclass_") == std::wstring::npos)
                writeFile(client_ / name, "old bytes of " + skinui::toUtf8(name));
        writeFile(store_ / crash_scenario::kManifest, std::string("old manifest"));
        before_ = state();
        after_ = before_;
        for (const FileReplacement& file : files()) {
            const bool inClient = file.destination.starts_with(client_.path());
            auto& folder = inClient ? after_.client : after_.store;
            const std::wstring relative =
                file.destination.substr((inClient ? client_ : store_).path().size() + 1);
            folder[relative] = std::string(file.bytes.begin(), file.bytes.end());
        }
    }

    std::vector<FileReplacement> files() const {
        return crash_scenario::files(client_.path(), store_.path());
    }
    std::wstring journal() const { return crash_scenario::journalPath(store_.path()); }
    std::wstring client(const std::wstring& relative) const { return client_ / relative; }

    FolderState state() const { return {snapshot(client_.path()), snapshot(store_.path())}; }
    const FolderState& before() const { return before_; }
    const FolderState& after() const { return after_; }

    // Puts both folders back to a state captured earlier (a cut-off run's leftovers).
    void reset(const FolderState& state) const {
        for (const auto* folder : {&client_, &store_}) {
            removeTree(folder->path());
            makeFolders(folder->path());
            for (const auto& [name, bytes] : folder == &client_ ? state.client : state.store) {
                const std::wstring path = *folder / name;
                makeFolders(path.substr(0, path.find_last_of(L'\\')));
                writeFile(path, bytes);
            }
        }
    }

    // The helper program on this scenario; returns its exit code.
    DWORD runHelper(const std::wstring& arguments) const {
        return runProgram(L"\"" + programFolder() + L"\\replacement_crash_helper.exe\" " +
                          arguments);
    }
    DWORD replaceCutOffAt(unsigned step) const {
        return runHelper(L"replace \"" + client_.path() + L"\" \"" + store_.path() + L"\" " +
                         std::to_wstring(step));
    }
    DWORD recoverCutOffAt(unsigned step) const {
        return runHelper(L"recover \"" + journal() + L"\" " + std::to_wstring(step));
    }

  private:
    TempFolder client_, store_;
    FolderState before_, after_;
};

// Thrown by a step hook: the work stops there, as if the process had been cut off (nothing
// in the replacement or the recovery undoes anything while it unwinds).
struct CutOff {};

ReplacementStepHook cutOffAt(Kind kind, std::size_t index = 0) {
    return [=](const ReplacementStep& step) {
        if (step.kind == kind && step.index == index)
            throw CutOff{};
    };
}

void replaceAndCutOff(const Scenario& scenario, Kind kind, std::size_t index = 0) {
    const auto files = scenario.files();
    EXPECT_THROW(replaceFilesTogether(files, {}, scenario.journal(), cutOffAt(kind, index)),
                 CutOff);
}

ReplacementJournal::Reading readJournal(const std::wstring& path) {
    const std::string text = readFile(path);
    return ReplacementJournal::read(
        {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// ---- The replacement in-process ------------------------------------------------------------

// The journal is in place before anything is staged, commits after the last file went in
// and goes last; the old files are removed only after the commit.
TEST(JournaledReplacement, WritesTheJournalFirstCommitsThenCleansUp) {
    Scenario scenario;
    const auto files = scenario.files();
    std::vector<ReplacementStep> steps;
    std::optional<ReplacementJournal::Reading> prepared, commitRecord;
    const auto record = [&](const ReplacementStep& step) {
        steps.push_back(step);
        if (step.kind == Kind::JournalWritten) {
            prepared = readJournal(scenario.journal());
            EXPECT_EQ(scenario.state().client, scenario.before().client) << "staged too early";
        }
        if (step.kind == Kind::Committed)
            commitRecord = readJournal(scenario.journal());
    };

    EXPECT_FALSE(replaceFilesTogether(files, {}, scenario.journal(), record).has_value());

    // The order that keeps the player's files safe at every point: nothing staged or
    // moved before the journal is in place; each file staged, and its old file moved
    // aside, before its new bytes go in; the commit after the last file went in; nothing
    // set aside removed before the commit; the journal removed last. Each file moves in
    // once; only the files that existed (not file 2) have an old file to set aside.
    auto where = [&](Kind kind, std::optional<std::size_t> index = {}) {
        std::vector<std::size_t> at;
        for (std::size_t i = 0; i < steps.size(); ++i)
            if (steps[i].kind == kind && (!index || steps[i].index == *index))
                at.push_back(i);
        return at;
    };
    const auto journalWritten = where(Kind::JournalWritten);
    const auto committed = where(Kind::Committed);
    ASSERT_EQ(journalWritten.size(), 1u);
    ASSERT_EQ(committed.size(), 1u);
    for (const Kind kind : {Kind::Staged, Kind::MovedAside, Kind::MovedIn})
        for (const std::size_t at : where(kind))
            EXPECT_GT(at, journalWritten[0]) << "step " << at << " before the journal";
    for (const std::size_t at : where(Kind::RemovedAside))
        EXPECT_GT(at, committed[0]) << "step " << at << " removed a file before the commit";
    for (std::size_t file = 0; file < files.size(); ++file) {
        SCOPED_TRACE("file " + std::to_string(file));
        const auto staged = where(Kind::Staged, file), movedIn = where(Kind::MovedIn, file);
        const auto aside = where(Kind::MovedAside, file), removed = where(Kind::RemovedAside, file);
        ASSERT_EQ(staged.size(), 1u);
        ASSERT_EQ(movedIn.size(), 1u);
        EXPECT_LT(staged[0], movedIn[0]);
        EXPECT_LT(movedIn[0], committed[0]);
        EXPECT_EQ(aside.size(), file == 2 ? 0u : 1u);
        EXPECT_EQ(removed.size(), aside.size());
        if (!aside.empty())
            EXPECT_LT(aside[0], movedIn[0]);
    }
    EXPECT_EQ(steps.back().kind, Kind::JournalRemoved);
    for (const ReplacementStep& step : steps)
        EXPECT_TRUE(step.kind != Kind::MovedBack && step.kind != Kind::RemovedCreated)
            << "a roll-back step in a replacement that succeeded";

    ASSERT_TRUE(prepared && prepared->complete);
    EXPECT_EQ(prepared->journal.state, ReplacementJournal::State::Prepared);
    ASSERT_EQ(prepared->journal.entries.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const JournalEntry& entry = prepared->journal.entries[i];
        EXPECT_EQ(entry.destination, files[i].destination);
        EXPECT_EQ(entry.existed, i != 2) << i;
        EXPECT_EQ(entry.hash, contentHash(files[i].bytes));
    }
    ASSERT_TRUE(commitRecord && commitRecord->complete);
    EXPECT_EQ(commitRecord->journal.state, ReplacementJournal::State::Committed);
    EXPECT_EQ(commitRecord->journal.entries, prepared->journal.entries);

    EXPECT_EQ(scenario.state(), scenario.after()) << describe(scenario.state());
}

// A program holding a destination open without sharing (the running client) makes its
// step fail: the files already replaced go back, the one created is removed, the journal
// goes, and nothing of ours is left in either folder.
TEST(JournaledReplacement, AFileHeldOpenRollsBackInProcess) {
    for (const std::size_t held : {std::size_t(1), std::size_t(3)}) {
        SCOPED_TRACE(held);
        Scenario scenario;
        const auto files = scenario.files();
        skinui::UniqueFile holder;
        const auto hold = [&](std::size_t index) {
            if (index == held)
                holder.reset(::CreateFileW(files[index].destination.c_str(), GENERIC_READ, 0,
                                           nullptr, OPEN_EXISTING, 0, nullptr));
        };

        const auto failure = replaceFilesTogether(files, hold, scenario.journal());
        holder.reset();

        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->step, ReplacementFailure::Step::Replace);
        EXPECT_EQ(failure->path, files[held].destination);
        EXPECT_TRUE(failure->notRestored.empty());
        EXPECT_EQ(scenario.state(), scenario.before()) << describe(scenario.state());
    }
}

// Nothing changes while the journal cannot be written: an unfinished replacement's journal
// stands at the path (it must be recovered first, and stays as it is), or its folder is
// missing.
TEST(JournaledReplacement, ChangesNothingWhenTheJournalCannotBeWritten) {
    Scenario scenario;
    const auto files = scenario.files();
    replaceAndCutOff(scenario, Kind::MovedIn, 0);
    const FolderState unfinished = scenario.state();

    auto failure = replaceFilesTogether(files, {}, scenario.journal());
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->step, ReplacementFailure::Step::Journal);
    EXPECT_EQ(failure->path, scenario.journal());
    EXPECT_EQ(scenario.state(), unfinished);

    EXPECT_EQ(recoverInterruptedReplacement(scenario.journal()).kind, Outcome::RolledBack);
    EXPECT_EQ(scenario.state(), scenario.before()) << describe(scenario.state());

    const std::wstring nowhere = scenario.client(L"no such folder\\replacement.journal");
    failure = replaceFilesTogether(files, {}, nowhere);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->step, ReplacementFailure::Step::Journal);
    EXPECT_EQ(scenario.state(), scenario.before());
}

// Undone in-process as well: staged bytes that cannot be written (a destination's folder
// is missing), and a commit that cannot be written.
TEST(JournaledReplacement, AStagingOrCommitFailureUndoesEverything) {
    Scenario scenario;
    auto files = scenario.files();
    files.push_back({scenario.client(L"no such folder\\x.tga"), {'x'}});
    auto failure = replaceFilesTogether(files, {}, scenario.journal());
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->step, ReplacementFailure::Step::Stage);
    EXPECT_EQ(failure->path, files.back().destination);
    EXPECT_EQ(scenario.state(), scenario.before()) << describe(scenario.state());

    // A program reading the journal just then keeps it from being replaced; it lets go as
    // the roll-back starts.
    files.pop_back();
    int journalVersions = 0;
    skinui::UniqueFile reader;
    failure = replaceFilesTogether(files, {}, scenario.journal(), [&](const ReplacementStep& step) {
        if (step.kind == Kind::JournalStaged && ++journalVersions == 2)
            reader.reset(::CreateFileW(scenario.journal().c_str(), GENERIC_READ, FILE_SHARE_READ,
                                       nullptr, OPEN_EXISTING, 0, nullptr));
        if (step.kind == Kind::MovedBack)
            reader.reset();
    });
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->step, ReplacementFailure::Step::Journal);
    EXPECT_TRUE(failure->notRestored.empty());
    EXPECT_EQ(scenario.state(), scenario.before()) << describe(scenario.state());
}

// A restore replaces some 350 files at once: every one goes in, or (one of them held open
// near the end) every one is as before, the created ones removed.
TEST(JournaledReplacement, HundredsOfFilesInTwoFoldersGoTogether) {
    TempFolder client(L"游戏 客户端 CF"), store(L"备份 store");
    std::vector<FileReplacement> files;
    for (int i = 0; i < 360; ++i) {
        const bool inClient = i < 300;
        const std::wstring path = (inClient ? client : store) / (L"f" + std::to_wstring(i));
        if (i % 7 != 0)
            writeFile(path, "old " + std::to_string(i));
        const std::string bytes = "new " + std::to_string(i);
        files.push_back({path, {bytes.begin(), bytes.end()}});
    }
    const std::wstring journal = store / L"replacement.journal";
    const FolderState before{snapshot(client.path()), snapshot(store.path())};

    skinui::UniqueFile holder;
    const auto failure = replaceFilesTogether(
        files,
        [&](std::size_t index) {
            if (index == 351)
                holder.reset(::CreateFileW(files[index].destination.c_str(), GENERIC_READ, 0,
                                           nullptr, OPEN_EXISTING, 0, nullptr));
        },
        journal);
    holder.reset();
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->notRestored.empty());
    EXPECT_EQ((FolderState{snapshot(client.path()), snapshot(store.path())}), before);

    ASSERT_FALSE(replaceFilesTogether(files, {}, journal).has_value());
    const auto clientFiles = snapshot(client.path());
    const auto storeFiles = snapshot(store.path());
    EXPECT_EQ(clientFiles.size() + storeFiles.size(), files.size()) << "a stray file is left";
    for (int i = 0; i < 360; ++i)
        EXPECT_EQ(readFile(files[i].destination), "new " + std::to_string(i));
}

// ---- Recovery of journals left behind ------------------------------------------------------

TEST(ReplacementRecovery, WithoutAJournalThereIsNothingToDo) {
    Scenario scenario;
    const RecoveryOutcome outcome = recoverInterruptedReplacement(scenario.journal());
    EXPECT_EQ(outcome.kind, Outcome::NothingToDo);
    EXPECT_TRUE(outcome.unresolved.empty());
    EXPECT_EQ(scenario.state(), scenario.before());
}

// A second copy of the program, started while the first is replacing files, must neither
// undo the replacement under way nor start one of its own on the same journal.
TEST(ReplacementRecovery, LeavesAReplacementUnderWayAlone) {
    Scenario scenario;
    const auto files = scenario.files();
    std::optional<RecoveryOutcome> recovery;
    std::optional<ReplacementFailure> secondRun;
    const auto secondCopy = [&](const ReplacementStep& step) {
        if (step.kind != Kind::MovedIn || step.index != 1)
            return;
        const FolderState midway = scenario.state();
        recovery = recoverInterruptedReplacement(scenario.journal());
        secondRun = replaceFilesTogether(files, {}, scenario.journal());
        EXPECT_EQ(scenario.state(), midway);
    };

    EXPECT_FALSE(replaceFilesTogether(files, {}, scenario.journal(), secondCopy).has_value());

    ASSERT_TRUE(recovery.has_value());
    EXPECT_EQ(recovery->kind, Outcome::Busy);
    EXPECT_FALSE(recovery->succeeded());
    ASSERT_TRUE(secondRun.has_value());
    EXPECT_EQ(secondRun->step, ReplacementFailure::Step::Journal);
    EXPECT_EQ(scenario.state(), scenario.after()) << describe(scenario.state());
}

// A journal cut off while being written (or damaged since) proves nothing changed: it is
// removed, and with it only the staged files its whole lines name.
TEST(ReplacementRecovery, AnIncompleteJournalIsDiscardedWithoutTouchingTheFiles) {
    Scenario scenario;
    replaceAndCutOff(scenario, Kind::JournalWritten);
    const std::string whole = readFile(scenario.journal());
    const std::size_t firstFile = whole.find("\nfile\t") + 1;
    const std::size_t endLine = whole.find("\nend\t") + 1;
    std::string badHash = whole;
    badHash[badHash.size() - 2] = badHash[badHash.size() - 2] == '0' ? '1' : '0';
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"cut in the header", whole.substr(0, 10)},
        {"cut in a file line", whole.substr(0, firstFile + 20)},
        {"cut before the end line", whole.substr(0, endLine)},
        {"end line without its line break", whole.substr(0, whole.size() - 1)},
        {"hash does not match", badHash},
        {"not a journal", "PK\x03\x04 something else entirely"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scenario.reset(scenario.before());
        writeFile(scenario.journal(), c.text);

        const RecoveryOutcome outcome = recoverInterruptedReplacement(scenario.journal());

        EXPECT_EQ(outcome.kind, Outcome::DiscardedIncomplete);
        EXPECT_EQ(scenario.state(), scenario.before()) << describe(scenario.state());
    }
}

TEST(ReplacementRecovery, AnIncompleteJournalRemovesOnlyTheStagedFilesItProvesOurs) {
    Scenario scenario;
    replaceAndCutOff(scenario, Kind::Staged, 3);
    const ReplacementJournal journal = readJournal(scenario.journal()).journal;
    std::string text = readFile(scenario.journal());
    // Keep the header and the first two file lines.
    std::size_t cut = 0;
    for (int lines = 0; lines < 5; ++lines)
        cut = text.find('\n', cut) + 1;
    writeFile(scenario.journal(), text.substr(0, cut));

    EXPECT_EQ(recoverInterruptedReplacement(scenario.journal()).kind, Outcome::DiscardedIncomplete);
    EXPECT_FALSE(exists(journal.entries[0].staged));
    EXPECT_FALSE(exists(journal.entries[1].staged));
    EXPECT_TRUE(exists(journal.entries[2].staged));
    EXPECT_TRUE(exists(journal.entries[3].staged));
    EXPECT_FALSE(exists(scenario.journal()));
}

// A well-formed journal whose names are not the ones its token makes (written by hand, or
// by anything but a replacement) is never followed: the file it points at stays.
TEST(ReplacementRecovery, AJournalNamingOtherFilesIsNotFollowed) {
    Scenario scenario;
    replaceAndCutOff(scenario, Kind::Staged, 3);
    ReplacementJournal journal = readJournal(scenario.journal()).journal;
    journal.entries[0].staged = scenario.client(L"rez\\UI\\class\\BigClass_37.tga");
    writeFile(scenario.journal(), journal.text());

    recoverInterruptedReplacement(scenario.journal());

    EXPECT_EQ(readFile(scenario.client(L"rez\\UI\\class\\BigClass_37.tga")), "rank 37, not ours");
}

// An old file already set aside contradicts a journal that never became complete, so
// nothing is touched and the journal stays for a person to look at.
TEST(ReplacementRecovery, AnIncompleteJournalWithAFileAsideIsLeftAlone) {
    Scenario scenario;
    replaceAndCutOff(scenario, Kind::MovedAside, 0);
    const std::string text = readFile(scenario.journal());
    writeFile(scenario.journal(), text.substr(0, text.find("\nend\t") + 1));
    const FolderState left = scenario.state();

    const RecoveryOutcome outcome = recoverInterruptedReplacement(scenario.journal());

    EXPECT_EQ(outcome.kind, Outcome::Failed);
    ASSERT_EQ(outcome.unresolved.size(), 1u);
    EXPECT_EQ(scenario.state(), left);
}

// Between the cut-off and the recovery the game patched a destination we had replaced: the
// newer file is not overwritten, the old one stays aside, and the journal stays, so that
// nothing is lost and a later run reports the same.
TEST(ReplacementRecovery, NeverOverwritesAFileChangedSinceTheCutOff) {
    Scenario scenario;
    replaceAndCutOff(scenario, Kind::MovedIn, 1);
    const std::wstring patched = scenario.files()[0].destination;
    writeFile(patched, std::string("patched by the game"));

    for (int run = 0; run < 2; ++run) {
        const RecoveryOutcome outcome = recoverInterruptedReplacement(scenario.journal());
        EXPECT_EQ(outcome.kind, Outcome::Failed);
        EXPECT_EQ(outcome.unresolved, std::vector<std::wstring>{patched});
    }
    EXPECT_EQ(readFile(patched), "patched by the game");
    EXPECT_TRUE(exists(scenario.journal()));
    // Everything else was put back; the genuine bytes of the patched file wait aside.
    FolderState state = scenario.state();
    EXPECT_EQ(state.client.at(L"rez\\UI\\class\\class_12.tga"),
              scenario.before().client.at(L"rez\\UI\\class\\class_12.tga"));
    std::size_t genuineCopies = 0;
    for (const auto& [name, bytes] : state.client)
        genuineCopies += bytes == scenario.before().client.at(L"rez\\UI\\class\\BigClass_12.tga");
    EXPECT_EQ(genuineCopies, 1u);
}

// The same with somewhere to keep the set-aside file (the backup store does it): it is handed
// over with its destination, removed once kept, and the recovery finishes with the newer
// file in place and nothing of ours beside it. A keeper that cannot keep it changes nothing.
TEST(ReplacementRecovery, FinishesWhenTheSetAsideFileIsKeptElsewhere) {
    for (const bool keeps : {true, false}) {
        SCOPED_TRACE(keeps ? "kept" : "not kept");
        Scenario scenario;
        replaceAndCutOff(scenario, Kind::MovedIn, 1);
        const std::wstring patched = scenario.files()[0].destination;
        writeFile(patched, std::string("patched by the game"));
        std::vector<std::pair<std::wstring, std::string>> handedOver;
        const auto keep = [&](const std::wstring& destination, const std::wstring& aside) {
            handedOver.push_back({destination, readFile(aside)});
            return keeps;
        };

        const RecoveryOutcome outcome = recoverInterruptedReplacement(scenario.journal(), {}, keep);

        const std::string genuine = scenario.before().client.at(L"rez\\UI\\class\\BigClass_12.tga");
        EXPECT_EQ(handedOver,
                  (std::vector<std::pair<std::wstring, std::string>>{{patched, genuine}}));
        EXPECT_EQ(readFile(patched), "patched by the game");
        if (keeps) {
            EXPECT_EQ(outcome.kind, Outcome::RolledBack);
            EXPECT_EQ(outcome.keptNewer, std::vector<std::wstring>{patched});
            EXPECT_FALSE(exists(scenario.journal()));
            FolderState expected = scenario.before();
            expected.client[L"rez\\UI\\class\\BigClass_12.tga"] = "patched by the game";
            EXPECT_EQ(scenario.state(), expected) << describe(scenario.state());
        } else {
            EXPECT_EQ(outcome.kind, Outcome::Failed);
            EXPECT_EQ(outcome.unresolved, std::vector<std::wstring>{patched});
            EXPECT_TRUE(exists(scenario.journal()));
        }
    }
}

// ---- Cut off for real ----------------------------------------------------------------------

// Which steps the helper cut itself off at (its exit code says), and whether the journal had
// committed by then: after recovery, the folders must be all old before the commit and all
// new from the commit on.
struct CutOffPoint {
    unsigned step;
    Kind kind;
    bool committed;
};

// Runs the helper's replacement cut off at step 1, 2, ... in a fresh scenario each time,
// until it runs to its end, and hands each cut-off scenario to `afterCutOff`. Returns the
// kinds of step it was cut off at.
std::set<Kind>
forEveryCutOff(const std::function<void(const CutOffPoint&, const Scenario&)>& afterCutOff) {
    std::set<Kind> kinds;
    bool committed = false;
    for (unsigned step = 1; step < 100; ++step) {
        SCOPED_TRACE("replacement cut off at step " + std::to_string(step));
        Scenario scenario;
        const DWORD code = scenario.replaceCutOffAt(step);
        if (code == crash_scenario::kFinished) {
            EXPECT_EQ(scenario.state(), scenario.after());
            return kinds;
        }
        if (code < crash_scenario::kCutOffBase) {
            ADD_FAILURE() << "the helper failed with exit code " << code;
            return kinds;
        }
        const Kind kind = static_cast<Kind>(code - crash_scenario::kCutOffBase);
        committed = committed || kind == Kind::Committed;
        kinds.insert(kind);
        afterCutOff({step, kind, committed}, scenario);
    }
    ADD_FAILURE() << "the replacement never ran to its end";
    return kinds;
}

TEST(ReplacementCutOff, EveryStepEndsAllOldOrAllNewAfterRecovery) {
    const std::set<Kind> kinds =
        forEveryCutOff([](const CutOffPoint& point, const Scenario& scenario) {
            const RecoveryOutcome outcome = recoverInterruptedReplacement(scenario.journal());

            const FolderState& expected = point.committed ? scenario.after() : scenario.before();
            EXPECT_EQ(scenario.state(), expected) << describe(scenario.state());
            // Cut off before the journal went in place, or after it was removed, there is
            // nothing to recover.
            if (point.step == 1 || point.kind == Kind::JournalRemoved)
                EXPECT_EQ(outcome.kind, Outcome::NothingToDo);
            else
                EXPECT_EQ(outcome.kind,
                          point.committed ? Outcome::CompletedCleanUp : Outcome::RolledBack);
        });
    for (Kind kind : {Kind::JournalStaged, Kind::JournalWritten, Kind::Staged, Kind::MovedAside,
                      Kind::MovedIn, Kind::Committed, Kind::RemovedAside, Kind::JournalRemoved})
        EXPECT_TRUE(kinds.contains(kind)) << "never cut off at step kind " << int(kind);
}

// The recovery itself cut off at each of its steps, then run again, ends exactly as an
// uninterrupted one would.
TEST(ReplacementCutOff, RecoveryCutOffAndRunAgainEndsTheSame) {
    std::set<Kind> recoveryKinds;
    forEveryCutOff([&](const CutOffPoint& point, const Scenario& scenario) {
        const FolderState leftOver = scenario.state();
        const FolderState& expected = point.committed ? scenario.after() : scenario.before();
        for (unsigned step = 1; step < 100; ++step) {
            SCOPED_TRACE("recovery cut off at step " + std::to_string(step));
            scenario.reset(leftOver);
            const DWORD code = scenario.recoverCutOffAt(step);
            if (code == crash_scenario::kFinished)
                return;
            ASSERT_GE(code, crash_scenario::kCutOffBase);
            recoveryKinds.insert(static_cast<Kind>(code - crash_scenario::kCutOffBase));

            EXPECT_TRUE(recoverInterruptedReplacement(scenario.journal()).succeeded());
            EXPECT_EQ(scenario.state(), expected) << describe(scenario.state());
        }
        ADD_FAILURE() << "the recovery never ran to its end";
    });
    for (Kind kind : {Kind::MovedBack, Kind::RemovedCreated, Kind::RemovedStaged,
                      Kind::RemovedAside, Kind::StagedJournalRemoved, Kind::JournalRemoved})
        EXPECT_TRUE(recoveryKinds.contains(kind)) << "recovery never cut off at " << int(kind);
}

} // namespace
