// Random sequences of what happens to a client and its backups, with fixed seeds: switches
// and restores through three spellings of the folder (its path, a second drive letter, a
// symbolic link), confirmed and declined stock resets, game updates and repairs of a badge,
// someone else copying one rank's badges over another's, a deleted badge, a damaged or
// deleted manifest, and switches and restores cut off at a random change on disk (a
// process that ends itself there) followed by the start-up recovery.
//
// After every step:
//   - every byte string that was ever a genuine file of the client is in the client or in
//     the store (unless the game, the player or another tool overwrote or deleted it before
//     the tool ever saw it: that loss is theirs);
//   - nothing the store kept has gone or changed;
//   - an operation that reports success did what it says, one that fails changed nothing;
//   - after a recovery, nothing of the program's is left in the game folder.
// At the end, after a recovery and "还原": every file the tool changed and nobody changed
// since holds its genuine bytes (the ones the store's rules make the original).
//
// Each seed prints its steps and breaks; a failure names the seed and the step.

#include "app/badges/rank_files.h"
#include "app/badges/store/backup_store.h"
#include "app/badges/store/store_recovery.h"
#include "app/badges/store/store_root.h"
#include "skinui/text_conversion.h"
#include "app/badges/file_io.h"
#include "support/folder_links.h"
#include "support/run_program.h"
#include "support/store_scene.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace yunti;
using namespace testing_support;
using Kind = RankOperationOutcome::Kind;
using skinui::toUtf8;

namespace {

using Files = std::map<std::wstring, std::string>;

const wchar_t* const kKinds[] = {L"BigClass_", L"class_", L"sclass_"};
// A few ranks, so that the same ones meet often.
const int kRanks[] = {3, 7, 12, 37, 50};

std::wstring badgePath(const wchar_t* kind, int rank) {
    return L"rez\\UI\\class\\" + std::wstring(kind) + std::to_wstring(rank) + L".tga";
}

// The kind of a badge path ("BigClass_", ...) and its rank, or an empty kind.
std::pair<std::wstring, std::wstring> kindAndRank(const std::wstring& path) {
    const std::wstring name = path.substr(path.find_last_of(L'\\') + 1);
    for (const wchar_t* kind : kKinds)
        if (name.starts_with(kind) && name.ends_with(L".tga"))
            return {kind, name.substr(wcslen(kind), name.size() - wcslen(kind) - 4)};
    return {};
}

// Whether `bytes` is what another rank's badge of the same kind holds in `client`.
bool isAnotherRanksBadge(const Files& client, const std::wstring& path, const std::string& bytes) {
    const auto [kind, rank] = kindAndRank(path);
    if (kind.empty())
        return false;
    for (const auto& [other, otherBytes] : client) {
        const auto [otherKind, otherRank] = kindAndRank(other);
        if (otherKind == kind && otherRank != rank && otherBytes == bytes)
            return true;
    }
    return false;
}

// What the tool has done, by the store's rules (rank_files.h, backup_store.h).
struct Model {
    // Per client file the tool has changed: what it kept (bytes -> kept as the client's
    // own), what a restore brings back, and what it last wrote while nobody changed it since.
    std::map<std::wstring, std::map<std::string, bool>> kept;
    std::map<std::wstring, std::string> expected;
    std::map<std::wstring, std::string> toolWrote;
    // The store's manifest was damaged or deleted: the store rebuilt what it could from its
    // kept files, and which original it brings back from then on is its best guess (it
    // cannot tell a kept file of a cut-off run from one of a finished run, nor its own
    // output from a game update). From then on only that nothing is lost and that failures
    // change nothing are checked.
    bool recordLost = false;
    // Every version of each badge the game ever shipped, and the newest.
    std::set<std::string> genuine;
    std::map<std::wstring, std::string> newestGenuine;

    // The tool is about to overwrite `path` (holding what `before` says) with `written`.
    void overwrite(const Files& before, const std::wstring& path, const std::string& written) {
        const auto current = before.find(path);
        if (current == before.end()) {
            if (!expected.count(path))
                return; // created where nothing was: no record
        } else if (!expected.count(path)) {
            kept[path][current->second] = true;
            expected[path] = current->second;
        } else if (toolWrote.count(path) && toolWrote[path] == current->second) {
            // its own output
        } else if (isAnotherRanksBadge(before, path, current->second)) {
            kept[path].emplace(current->second, false); // someone else's switch
        } else {
            kept[path][current->second] = true;
            expected[path] = current->second;
        }
        toolWrote[path] = written;
    }
    void switched(const Files& before, int present, int target) {
        for (const wchar_t* kind : kKinds)
            overwrite(before, badgePath(kind, present), before.at(badgePath(kind, target)));
    }
    void stockReset(const Files& before, const Files& stock) {
        for (const auto& [belowUi, bytes] : stock) {
            const std::wstring path = L"rez\\UI\\" + belowUi;
            const auto current = before.find(path);
            if (current != before.end() && current->second != bytes)
                overwrite(before, path, bytes);
        }
    }
    void someoneChanged(const std::wstring& path) { toolWrote.erase(path); }
};

class Sequence {
  public:
    // With `spoilManifests`, some steps damage or delete the store's manifest.
    Sequence(unsigned seed, bool spoilManifests)
        : random_(seed), seed_(seed), spoilManifests_(spoilManifests) {
        drive_.emplace(s_.client.path().substr(0, s_.client.path().find_last_of(L'\\')));
        link_ = links_ / L"链接 客户端";
        if (!makeSymbolicLink(link_, s_.client.path()))
            link_.clear();
        for (const auto& [belowUi, bytes] : s_.client.installed()) {
            model_.genuine.insert(bytes);
            model_.newestGenuine[L"rez\\UI\\" + belowUi] = bytes;
        }
        spellings_ = {s_.client.path()};
        if (drive_->made())
            spellings_.push_back(drive_->drive() +
                                 s_.client.path().substr(s_.client.path().find_last_of(L'\\')));
        if (!link_.empty())
            spellings_.push_back(link_);
    }

    int breaks() const { return breaks_; }

    void run(int steps) {
        for (step_ = 1; step_ <= steps && !::testing::Test::HasFatalFailure(); ++step_)
            oneStep();
        finish();
        std::printf("seed %u: %d steps, %zu spellings, %d invariant breaks\n", seed_, steps,
                    spellings_.size(), breaks_);
    }

  private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    int rank() { return kRanks[pick(0, static_cast<int>(std::size(kRanks)) - 1)]; }
    std::wstring anyBadge() { return badgePath(kKinds[pick(0, 2)], rank()); }

    std::string where() const {
        return "seed " + std::to_string(seed_) + " step " + std::to_string(step_) + ": " + what_;
    }
    void check(bool ok, const std::string& broken) {
        if (ok)
            return;
        // The steps that led here, once, with the first break.
        std::string steps;
        if (breaks_++ == 0)
            for (const std::string& line : history_)
                steps += "\n  " + line;
        ADD_FAILURE() << where() << ": " << broken << steps;
    }

    Files client() const { return snapshot(s_.client.path()); }

    // Which file's bytes these are, for people: a game update names itself; a badge as
    // installed by its place.
    std::string nameOf(const std::string& bytes) const {
        if (bytes.starts_with("update "))
            return bytes.substr(0, bytes.find('#'));
        for (const auto& [belowUi, installed] : s_.client.installed())
            if (installed == bytes)
                return "the installed " + toUtf8(belowUi);
        return "other bytes";
    }
    Files kept() const { return keptFiles(snapshot(s_.programData.path())); }

    void oneStep() {
        s_.spelling = spellings_[pick(0, static_cast<int>(spellings_.size()) - 1)];
        const Files keptBefore = kept();
        const int kind = pick(0, 99);
        // What the tool does, and what others do to the client (the game, the player, another
        // tool): genuine bytes those others overwrite or delete are theirs to lose, not the
        // tool's, and are not looked for afterwards.
        const bool others = kind >= 45 && kind < 78;
        if (kind < 30)
            doSwitch(rank(), rank());
        else if (kind < 45)
            doRestore(pick(0, 3) != 0);
        else if (kind < 53)
            gameUpdate();
        else if (kind < 60)
            gameRepair();
        else if (kind < 67)
            foreignCopy();
        else if (kind < 72)
            deleteBadge();
        else if (kind < 78 && spoilManifests_)
            spoilManifest();
        else if (kind < 78)
            gameRepair();
        else
            cutOff();
        history_.push_back(where());
        check(stillKept(keptBefore, kept()), "a kept file went or changed");
        if (others)
            forgetWhatOthersLost();
        checkNothingGenuineLost();
    }

    // Every byte string the client or the store holds.
    std::set<std::string> heldAnywhere() const {
        std::set<std::string> held;
        for (const auto& [path, bytes] : client())
            held.insert(bytes);
        for (const auto& [path, bytes] : kept())
            held.insert(bytes);
        return held;
    }

    void forgetWhatOthersLost() {
        const std::set<std::string> held = heldAnywhere();
        std::erase_if(model_.genuine, [&](const std::string& bytes) { return !held.count(bytes); });
    }

    void doSwitch(int present, int target) {
        what_ = "switch " + std::to_string(present) + " <- " + std::to_string(target) + " via " +
                toUtf8(s_.spelling);
        const Files before = client();
        const RankOperationOutcome outcome =
            s_.switchRank(std::to_string(present), std::to_string(target));
        const Files after = client();
        if (outcome.kind != Kind::Switched) {
            check(after == before, "failed (" + outcome.message + ") but the client changed");
            return;
        }
        Files expected = before;
        for (const wchar_t* kind : kKinds)
            expected[badgePath(kind, present)] = before.at(badgePath(kind, target));
        check(after == expected, "reported a switch that did not happen as said");
        model_.switched(before, present, target);
    }

    void doRestore(bool yes) {
        what_ = std::string("restore (") + (yes ? "yes" : "no") + ") via " + toUtf8(s_.spelling);
        s_.answer = yes;
        const size_t asked = s_.questions.size();
        const Files before = client();
        const RankOperationOutcome outcome = s_.restore();
        const Files after = client();
        checkRestore(before, after, outcome, s_.questions.size() > asked);
    }

    void checkRestore(const Files& before, const Files& after, const RankOperationOutcome& outcome,
                      bool askedForReset) {
        switch (outcome.kind) {
        case Kind::Restored:
        case Kind::RestoredPartly:
            if (askedForReset) {
                Files expected = before;
                for (const auto& [belowUi, bytes] : s_.client.stock())
                    expected[L"rez\\UI\\" + belowUi] = bytes;
                check(after == expected, "a stock reset reported but not done");
                model_.stockReset(before, s_.client.stock());
                return;
            }
            for (const auto& [path, wrote] : model_.toolWrote) {
                if (model_.recordLost)
                    break;
                const auto now = after.find(path);
                const bool holdsOriginal =
                    now != after.end() && now->second == model_.expected.at(path);
                const bool reported =
                    outcome.message.find(displayPath(s_.clientDir() + L"\\" + path)) !=
                    std::string::npos;
                check(holdsOriginal || reported,
                      "restored, but " + toUtf8(path) + " holds " +
                          (now == after.end() ? std::string("nothing") : nameOf(now->second)) +
                          ", not its original, " + nameOf(model_.expected.at(path)));
            }
            model_.toolWrote.clear();
            return;
        case Kind::NothingToRestore:
            check(after == before, "nothing to restore, but the client changed");
            for (const auto& [path, wrote] : model_.toolWrote)
                check(model_.recordLost || wrote == model_.expected.at(path),
                      "nothing to restore, but the tool's change stands in " + toUtf8(path));
            return;
        default:
            check(after == before, "failed (" + outcome.message + ") but the client changed");
            return;
        }
    }

    // The game writes a newer version of a badge: genuine from now on.
    void gameUpdate() {
        const std::wstring path = anyBadge();
        what_ = "game update of " + toUtf8(path);
        const std::string bytes = "update " + std::to_string(seed_) + "-" + std::to_string(step_) +
                                  " of " + toUtf8(path) +
                                  std::string(static_cast<size_t>(pick(10, 400)), '#');
        writeFile(s_.client.path() + L"\\" + path, bytes);
        model_.genuine.insert(bytes);
        model_.newestGenuine[path] = bytes;
        model_.someoneChanged(path);
    }

    // The game repairs a badge: its newest genuine version again.
    void gameRepair() {
        const std::wstring path = anyBadge();
        what_ = "game repair of " + toUtf8(path);
        writeFile(s_.client.path() + L"\\" + path, model_.newestGenuine.at(path));
        model_.someoneChanged(path);
    }

    // Someone else copies one rank's badges over another's.
    void foreignCopy() {
        const int from = rank(), to = rank();
        what_ = "someone copies rank " + std::to_string(from) + " over " + std::to_string(to);
        if (from == to)
            return;
        const Files now = client();
        for (const wchar_t* kind : kKinds) {
            const auto source = now.find(badgePath(kind, from));
            if (source == now.end())
                continue;
            writeFile(s_.client.path() + L"\\" + badgePath(kind, to), source->second);
            model_.someoneChanged(badgePath(kind, to));
        }
    }

    void deleteBadge() {
        const std::wstring path = anyBadge();
        what_ = "delete " + toUtf8(path);
        ::DeleteFileW((s_.client.path() + L"\\" + path).c_str());
        model_.someoneChanged(path);
    }

    void spoilManifest() {
        const std::wstring manifest = s_.store().manifestPath();
        const bool remove = pick(0, 1) == 0;
        what_ = remove ? "the manifest deleted" : "the manifest cut off";
        if (!exists(manifest))
            return;
        if (remove) {
            ::DeleteFileW(manifest.c_str());
        } else {
            const std::string text = readFile(manifest);
            writeFile(manifest, text.substr(0, static_cast<size_t>(
                                                   pick(0, static_cast<int>(text.size()) - 1))));
        }
        model_.recordLost = true;
    }

    // A switch or a restore that ends itself after a random change on disk, then the start-up
    // recovery.
    void cutOff() {
        const bool isSwitch = pick(0, 1) == 0;
        const int present = rank(), target = rank();
        const unsigned at = static_cast<unsigned>(pick(1, 40));
        what_ = (isSwitch ? "switch " + std::to_string(present) + " <- " + std::to_string(target)
                          : std::string("restore")) +
                " cut off after change " + std::to_string(at) + " via " + toUtf8(s_.spelling);
        const bool hadRecords = s_.store().holdsRecords();
        const Files before = client();
        std::wstring line = L"\"" + programFolder() + L"\\replacement_crash_helper.exe\" " +
                            (isSwitch ? L"switch" : L"restore") + L" \"" + s_.clientDir() +
                            L"\" \"" + storeRootInUse(s_.root()) + L"\" ";
        if (isSwitch)
            line += std::to_wstring(present) + L" " + std::to_wstring(target) + L" ";
        const DWORD code = runProgram(line + std::to_wstring(at));
        check(code == 0 || code == 1 || code >= 100, "the helper failed: " + std::to_string(code));

        recoverAllStores(s_.root());
        const Files after = client();
        for (const auto& [path, bytes] : after)
            check(path.find(L"~yunti-") == std::wstring::npos,
                  "after the recovery " + toUtf8(path) + " is left in the game folder");
        if (after == before)
            return;
        if (isSwitch) {
            Files expected = before;
            for (const wchar_t* kind : kKinds)
                expected[badgePath(kind, present)] = before.at(badgePath(kind, target));
            check(after == expected, "a cut-off switch left the client half-switched");
            model_.switched(before, present, target);
        } else {
            checkRestore(before, after, RankOperationOutcome::of(Kind::Restored), !hadRecords);
        }
    }

    void checkNothingGenuineLost() {
        const std::set<std::string> present = heldAnywhere();
        for (const std::string& bytes : model_.genuine)
            check(present.count(bytes) > 0,
                  "a genuine file is neither in the client nor in the store: " +
                      bytes.substr(0, 40));
    }

    void finish() {
        what_ = "the final recovery and restore";
        s_.spelling.clear();
        recoverAllStores(s_.root());
        s_.answer = false;
        const Files before = client();
        const RankOperationOutcome outcome = s_.restore();
        const Files after = client();
        checkRestore(before, after, outcome, false);
        for (const auto& [path, bytes] : after)
            check(path.find(L"~yunti-") == std::wstring::npos, toUtf8(path) + " is left");
        checkNothingGenuineLost();
    }

    StoreScene s_;
    TempFolder links_;
    std::optional<SecondDriveLetter> drive_;
    std::wstring link_;
    std::vector<std::wstring> spellings_;
    std::mt19937 random_;
    unsigned seed_;
    bool spoilManifests_;
    Model model_;
    int step_ = 0;
    std::string what_;
    int breaks_ = 0;
    std::vector<std::string> history_;
};

// Every check, on sequences that leave the manifest alone.
TEST(StoreSequence, RandomSequencesLoseNothingAndRestoreTheOriginals) {
    for (const unsigned seed : {11u, 23u, 37u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Sequence sequence(seed, false);
        sequence.run(60);
        EXPECT_EQ(sequence.breaks(), 0);
    }
}

// With damaged and deleted manifests too: once one is lost, which original a restore brings
// back is the rebuilt store's best guess, but still nothing is lost and nothing is claimed
// that did not happen.
TEST(StoreSequence, RandomSequencesWithDamagedManifestsLoseNothing) {
    for (const unsigned seed : {7u, 2024u, 99u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Sequence sequence(seed, true);
        sequence.run(60);
        EXPECT_EQ(sequence.breaks(), 0);
    }
}

} // namespace
