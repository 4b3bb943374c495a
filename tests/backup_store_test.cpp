// The backup store and the switch and restore that use it, on real files: a client folder
// whose path has blanks and Chinese characters, with its own badges (not the archive's),
// and a store root in the temp folder. The store only grows: every test checks that what
// was kept stays kept.

#include "app/badges/rank_files.h"
#include "app/badges/stock_archive.h"
#include "app/badges/store/backup_store.h"
#include "app/badges/store/sha256.h"
#include "app/badges/store/store_locator.h"
#include "app/badges/store/store_lock.h"
#include "app/badges/store/store_recovery.h"
#include "skinui/text_conversion.h"
#include "skinui/unique_handle.h"
#include "support/archive_writer.h"
#include "support/client_fixtures.h"
#include "support/store_scene.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <tuple>

using namespace yunti;
using namespace testing_support;
using Kind = RankOperationOutcome::Kind;
using skinui::toUtf8;
using skinui::toWide;

namespace {

const wchar_t* const kKinds[] = {L"BigClass_", L"class_", L"sclass_"};
constexpr char kRestored[] = "还原成功!已将全部军衔图标重置";
constexpr char kNothingToRestore[] = "军衔图标已是原来的，无需还原。";

std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

FileDigest digestOf(const std::string& text) {
    return *FileDigest::of(bytesOf(text));
}

std::wstring relativeBadge(const wchar_t* kind, int rank) {
    return L"rez\\UI\\class\\" + std::wstring(kind) + std::to_wstring(rank) + L".tga";
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

using Scene = StoreScene;

// The kept version of a file holding `bytes`, or null.
const KeptVersion* keptWith(const BackupStore& store, const std::wstring& relative,
                            const std::string& bytes) {
    const TrackedFile* file = store.find(relative);
    return file ? file->keptWith(digestOf(bytes)) : nullptr;
}

TEST(Sha256, MatchesTheStandardVectors) {
    EXPECT_EQ(toHex(*sha256({})),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(toHex(*sha256(bytesOf("abc"))),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const auto digest = sha256(bytesOf("abc"));
    EXPECT_EQ(digestFromHex(toHex(*digest)), digest);
    EXPECT_EQ(digestFromHex("xyz"), std::nullopt);
}

// The everyday case: two switches of the same present rank, a restore that puts the
// client's own bytes back and nothing else, and a second restore that has nothing to do.
TEST(BackupStoreSwitch, TheGenuineFilesAreKeptAndComeBackAndTheStoreKeepsThem) {
    Scene s;
    const auto clientBefore = s.clientFiles();
    for (const wchar_t* kind : kKinds)
        ASSERT_NE(s.genuine(kind, 12),
                  s.client.stockFile(L"class\\" + std::wstring(kind) + L"12.tga"))
            << "the fixture's own badges must differ from the archive's";

    // 12 -> 37: the genuine rank-12 files are kept, rank 37's bytes land on rank 12.
    RankOperationOutcome outcome = s.switchRank("12", "37");
    ASSERT_EQ(outcome.kind, Kind::Switched) << outcome.message;
    EXPECT_EQ(outcome.message, "军衔切换成功!");
    EXPECT_EQ(outcome.iconKind, 64);
    // 12 -> 50: rank 12 holds the tool's own output, kept too (rank 37 may change since), but
    // the genuine file stays the original; the store records what was written.
    outcome = s.switchRank("12", "50");
    ASSERT_EQ(outcome.kind, Kind::Switched) << outcome.message;
    {
        const BackupStore store = s.store();
        ASSERT_EQ(store.state(), BackupStore::State::Loaded) << store.problem();
        // Named by the client folder's identity.
        const auto named = FolderIdentity::fromKey(store.folder().substr(s.root().size() + 1));
        ASSERT_TRUE(named.has_value()) << toUtf8(store.folder());
        EXPECT_TRUE(named->sameFolderAs(*folderIdentity(s.client.path())));
        ASSERT_EQ(store.files().size(), 3u);
        for (const wchar_t* kind : kKinds) {
            SCOPED_TRACE(toUtf8(kind));
            const TrackedFile* file = store.find(relativeBadge(kind, 12));
            ASSERT_NE(file, nullptr);
            // The genuine file, and the tool's own first output (rank 37's bytes), kept
            // before the second switch overwrote it: not an original.
            ASSERT_EQ(file->kept.size(), 2u);
            EXPECT_EQ(file->kept[0].digest, digestOf(s.genuine(kind, 12)));
            EXPECT_TRUE(file->kept[0].original);
            EXPECT_EQ(file->kept[1].digest, digestOf(s.genuine(kind, 37)));
            EXPECT_FALSE(file->kept[1].original);
            EXPECT_EQ(file->restoreTo, 1u);
            EXPECT_EQ(file->change, TrackedFile::Change::Written);
            EXPECT_EQ(file->written, digestOf(s.genuine(kind, 50)));
            EXPECT_EQ(store.originalBytes(relativeBadge(kind, 12)), bytesOf(s.genuine(kind, 12)));
            // Each backup is the file's bytes under a name that says what it is.
            EXPECT_EQ(readFile(store.keptPath(*file, file->kept[0])), s.genuine(kind, 12));
            EXPECT_TRUE(
                store.keptPath(*file, file->kept[0])
                    .ends_with(L"\\kept\\rez\\UI\\class\\" + std::wstring(kind) + L"12.tga.1." +
                               toWide(toHex(file->kept[0].digest.hash).substr(0, 16)) + L".orig"));
            EXPECT_EQ(readFile(s.client.badge(kind, 12)), s.genuine(kind, 50));
        }
        // Paths compare case-folded; a file never switched has no record.
        EXPECT_NE(store.find(L"REZ\\ui\\CLASS\\bigclass_12.TGA"), nullptr);
        EXPECT_EQ(store.originalBytes(relativeBadge(L"class_", 37)), std::nullopt);
        // The manifest names the client folder in full, for people.
        EXPECT_TRUE(contains(readFile(store.manifestPath()),
                             "client\t" + toUtf8(s.client.path()) + "\r\n"));
    }
    // Only the three rank-12 files of the client changed.
    auto expected = clientBefore;
    for (const wchar_t* kind : kKinds)
        expected[L"rez\\UI\\class\\" + std::wstring(kind) + L"12.tga"] = s.genuine(kind, 50);
    EXPECT_EQ(s.clientFiles(), expected);
    const auto storeBefore = s.storeFiles();

    // Restore: the genuine bytes are back, the archiver was never asked, nothing else
    // changed, and the backups stay.
    outcome = s.restore();
    EXPECT_EQ(outcome.kind, Kind::Restored);
    EXPECT_EQ(outcome.message, kRestored);
    EXPECT_EQ(outcome.iconKind, 64);
    EXPECT_EQ(s.clientFiles(), clientBefore);
    EXPECT_TRUE(stillKept(storeBefore, s.storeFiles()));
    const BackupStore restored = s.store();
    for (const TrackedFile& file : restored.files())
        EXPECT_EQ(file.change, TrackedFile::Change::None) << toUtf8(file.relativePath);

    // Again: nothing to put back, nothing written, no question, no archive.
    const auto storeAfter = s.storeFiles();
    outcome = s.restore();
    EXPECT_EQ(outcome.kind, Kind::NothingToRestore);
    EXPECT_EQ(outcome.message, kNothingToRestore);
    EXPECT_EQ(outcome.iconKind, 64);
    EXPECT_EQ(s.clientFiles(), clientBefore);
    EXPECT_EQ(s.storeFiles(), storeAfter);
    EXPECT_TRUE(s.questions.empty());
    EXPECT_TRUE(s.archiver.calls().empty());

    // A switch after the restore finds the original kept and keeps nothing twice.
    ASSERT_EQ(s.switchRank("12", "37").kind, Kind::Switched);
    EXPECT_EQ(keptFiles(s.storeFiles()), keptFiles(storeAfter));
    EXPECT_EQ(s.restore().kind, Kind::Restored);
    EXPECT_EQ(s.clientFiles(), clientBefore);
}

TEST(BackupStoreSwitch, TwoRanksSwitchedKeepBothAndTheSameRankForBothChangesNothing) {
    Scene s;
    const auto clientBefore = s.clientFiles();
    ASSERT_EQ(s.switchRank("12", "37").kind, Kind::Switched);
    ASSERT_EQ(s.switchRank("37", "12").kind, Kind::Switched); // 37 now shows rank 37 again
    ASSERT_EQ(s.switchRank("3", "3").kind, Kind::Switched);
    const BackupStore store = s.store();
    EXPECT_EQ(store.files().size(), 9u);
    for (const wchar_t* kind : kKinds)
        for (int rank : {12, 37, 3})
            EXPECT_EQ(store.originalBytes(relativeBadge(kind, rank)),
                      bytesOf(s.genuine(kind, rank)));

    const RankOperationOutcome outcome = s.restore();
    EXPECT_EQ(outcome.message, kRestored);
    EXPECT_EQ(s.clientFiles(), clientBefore);
}

// "The game" patches a file after a switch: the next switch keeps the patched file beside
// the older original, never in its place, and a restore brings back what the game last
// shipped.
TEST(BackupStoreSwitch, AFileUpdatedSinceTheSwitchIsKeptBesideTheOlderOriginal) {
    Scene s;
    ASSERT_EQ(s.switchRank("12", "37").kind, Kind::Switched);
    const std::string update = s.genuine(L"class_", 12) + " (the game's update)";
    writeFile(s.client.badge(L"class_", 12), update);
    const auto storeBefore = s.storeFiles();

    ASSERT_EQ(s.switchRank("12", "50").kind, Kind::Switched);
    EXPECT_TRUE(stillKept(storeBefore, s.storeFiles()));
    const BackupStore store = s.store();
    const TrackedFile* file = store.find(relativeBadge(L"class_", 12));
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->kept.size(), 2u);
    EXPECT_EQ(file->kept[0].digest, digestOf(s.genuine(L"class_", 12)));
    EXPECT_EQ(file->kept[1].digest, digestOf(update));
    EXPECT_TRUE(file->kept[1].original);
    EXPECT_EQ(file->restoreTo, 2u);
    EXPECT_EQ(readFile(store.keptPath(*file, file->kept[0])), s.genuine(L"class_", 12));

    EXPECT_EQ(s.restore().kind, Kind::Restored);
    EXPECT_EQ(readFile(s.client.badge(L"class_", 12)), update);
    for (const wchar_t* kind : {L"BigClass_", L"sclass_"})
        EXPECT_EQ(readFile(s.client.badge(kind, 12)), s.genuine(kind, 12));
}

// Someone copies rank 50's badges over rank 12's after the tool's switch (another tool, or
// by hand). Those bytes are another rank's badge, not the client's own rank-12 file: the
// genuine original stays the one a restore brings back, and the copy is kept too.
TEST(BackupStoreSwitch, AnotherRanksBadgeCopiedOverIsNeverTakenForTheOriginal) {
    for (const bool switchAgain : {true, false}) {
        SCOPED_TRACE(switchAgain ? "a switch, then a restore" : "a restore straight away");
        Scene s;
        const auto clientBefore = s.clientFiles();
        ASSERT_EQ(s.switchRank("12", "37").kind, Kind::Switched);
        for (const wchar_t* kind : kKinds)
            writeFile(s.client.badge(kind, 12), s.genuine(kind, 50));
        if (switchAgain) {
            ASSERT_EQ(s.switchRank("12", "20").kind, Kind::Switched);
            const BackupStore store = s.store();
            for (const wchar_t* kind : kKinds) {
                const KeptVersion* copy =
                    keptWith(store, relativeBadge(kind, 12), s.genuine(kind, 50));
                ASSERT_NE(copy, nullptr) << "the copy over rank 12 is kept too";
                EXPECT_FALSE(copy->original);
                EXPECT_EQ(store.originalBytes(relativeBadge(kind, 12)),
                          bytesOf(s.genuine(kind, 12)));
            }
        }
        const RankOperationOutcome outcome = s.restore();
        EXPECT_EQ(outcome.kind, Kind::Restored) << outcome.message;
        EXPECT_EQ(s.clientFiles(), clientBefore);
        EXPECT_NE(keptWith(s.store(), relativeBadge(L"class_", 12), s.genuine(L"class_", 50)),
                  nullptr);
    }
}

// A file's first kept bytes are its original even when they equal another rank's badge:
// nothing older is known, and a client may ship two ranks with the same picture.
TEST(BackupStoreSwitch, TheFirstKeptBytesAreTheOriginalEvenWhenAnotherRankHasThem) {
    Scene s;
    writeFile(s.client.badge(L"sclass_", 12), s.genuine(L"sclass_", 13));
    ASSERT_EQ(s.switchRank("12", "37").kind, Kind::Switched);
    EXPECT_EQ(s.store().originalBytes(relativeBadge(L"sclass_", 12)),
              bytesOf(s.genuine(L"sclass_", 13)));
    EXPECT_EQ(s.restore().kind, Kind::Restored);
    EXPECT_EQ(readFile(s.client.badge(L"sclass_", 12)), s.genuine(L"sclass_", 13));
}

// Files changed or deleted since the switch are left as they are and reported; the others
// come back; the records stay, and once a file holds its original again it needs nothing.
TEST(BackupStoreRestore, FilesChangedOrDeletedSinceAreLeftAndReported) {
    struct Case {
        const char* name;
        std::vector<const wchar_t*> changed, deleted;
        std::vector<std::string> said;
    } cases[] = {
        {"one file changed",
         {L"class_"},
         {},
         {"还原完成：2 个文件已恢复为原文件。", "1 个文件在修改后又被改动或删除过",
          "它的原文件仍保存在备份中"}},
        {"two files changed, one deleted",
         {L"class_", L"BigClass_"},
         {L"sclass_"},
         {"没有文件被还原。", "3 个文件在修改后又被改动或删除过", "它们的原文件仍保存在备份中"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        const auto clientBefore = s.clientFiles();
        ASSERT_EQ(s.switchRank("12", "37").kind, Kind::Switched);
        auto expected = clientBefore;
        for (const wchar_t* kind : c.changed) {
            writeFile(s.client.badge(kind, 12), "patched " + s.genuine(kind, 12));
            expected[L"rez\\UI\\class\\" + std::wstring(kind) + L"12.tga"] =
                "patched " + s.genuine(kind, 12);
        }
        for (const wchar_t* kind : c.deleted) {
            ::DeleteFileW(s.client.badge(kind, 12).c_str());
            expected.erase(L"rez\\UI\\class\\" + std::wstring(kind) + L"12.tga");
        }
        const auto storeBefore = s.storeFiles();

        const RankOperationOutcome outcome = s.restore();

        EXPECT_EQ(outcome.kind, Kind::RestoredPartly);
        EXPECT_EQ(outcome.iconKind, 48);
        for (const std::string& part : c.said)
            EXPECT_TRUE(contains(outcome.message, part)) << outcome.message;
        for (const wchar_t* kind : c.changed)
            EXPECT_TRUE(contains(outcome.message, toUtf8(s.client.badge(kind, 12))))
                << outcome.message;
        EXPECT_EQ(s.clientFiles(), expected);
        EXPECT_TRUE(stillKept(storeBefore, s.storeFiles()));
        EXPECT_TRUE(s.archiver.calls().empty());

        // The player puts the originals back by hand: nothing is left to do.
        for (const wchar_t* kind : kKinds)
            writeFile(s.client.badge(kind, 12), s.genuine(kind, 12));
        EXPECT_EQ(s.restore().kind, Kind::NothingToRestore);
        EXPECT_EQ(s.clientFiles(), clientBefore);
    }
}

// A backup that is missing or does not match its record is never written into the client:
// that file is reported and left, and every other file is restored.
TEST(BackupStoreDamage, ADamagedBackupIsReportedAndTheOthersAreRestored) {
    for (const bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "missing backup" : "corrupted backup");
        Scene s;
        const auto clientBefore = s.clientFiles();
        ASSERT_EQ(s.switchRank("12", "37").kind, Kind::Switched);
        const BackupStore before = s.store();
        const TrackedFile* file = before.find(relativeBadge(L"sclass_", 12));
        ASSERT_NE(file, nullptr);
        const std::wstring backup = before.keptPath(*file, file->kept[0]);
        if (missing) {
            ::DeleteFileW(backup.c_str());
        } else {
            std::string bytes = readFile(backup);
            bytes[bytes.size() / 2] ^= 1;
            writeFile(backup, bytes);
        }
        EXPECT_EQ(s.store().originalBytes(relativeBadge(L"sclass_", 12)), std::nullopt);

        const RankOperationOutcome outcome = s.restore();

        EXPECT_EQ(outcome.kind, Kind::RestoredPartly);
        EXPECT_EQ(outcome.iconKind, 48);
        EXPECT_TRUE(contains(outcome.message, "1 个文件的备份已损坏或缺失，没有还原，它保持原样："))
            << outcome.message;
        EXPECT_TRUE(contains(outcome.message, toUtf8(s.client.badge(L"sclass_", 12))))
            << outcome.message;
        auto expected = clientBefore;
        expected[L"rez\\UI\\class\\sclass_12.tga"] = s.genuine(L"sclass_", 37);
        EXPECT_EQ(s.clientFiles(), expected);
        EXPECT_EQ(s.storeFiles().count(backup.substr(s.root().size() + 1)), missing ? 0u : 1u)
            << "the damaged backup is left where it is";
        EXPECT_TRUE(s.archiver.calls().empty());
    }
}

// The manifest damaged or gone while the backups are there: the store is rebuilt from the
// backups (each one names its file, its order and its hash), the restore brings the
// genuine files back and says the record was rebuilt, and nothing kept is ever deleted, by
// the restore or by the start-up recovery.
TEST(BackupStoreDamage, ADamagedOrMissingManifestIsRebuiltFromTheBackups) {
    struct Case {
        const char* name;
        std::function<void(const std::wstring& manifest)> spoil;
        const char* said;
    } cases[] = {
        {"cut off in a line",
         [](const std::wstring& m) {
             writeFile(m, readFile(m).substr(0, readFile(m).size() - 40));
         },
         "已损坏"},
        {"not a manifest", [](const std::wstring& m) { writeFile(m, std::string("garbage\r\n")); },
         "已损坏"},
        {"empty", [](const std::wstring& m) { writeFile(m, std::string()); }, "已损坏"},
        {"deleted", [](const std::wstring& m) { ::DeleteFileW(m.c_str()); }, "不见了"},
        {"a path leaving the client folder",
         [](const std::wstring& m) {
             std::string spoiled = readFile(m);
             spoiled.insert(spoiled.find("kept\trez") + 5, "..\\..\\");
             writeFile(m, spoiled);
         },
         "已损坏"},
        {"a hash that is not hex",
         [](const std::wstring& m) {
             std::string spoiled = readFile(m);
             spoiled[spoiled.size() - 20] = 'z';
             writeFile(m, spoiled);
         },
         "已损坏"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        const auto clientBefore = s.clientFiles();
        ASSERT_EQ(s.switchRank("12", "37").kind, Kind::Switched);
        ASSERT_EQ(s.switchRank("20", "50").kind, Kind::Switched);
        const std::wstring manifest = s.store().manifestPath();
        c.spoil(manifest);
        const auto storeBefore = s.storeFiles();

        EXPECT_TRUE(recoverAllStores(s.root()).empty());
        EXPECT_TRUE(stillKept(storeBefore, s.storeFiles()))
            << "the start-up recovery deleted a backup";
        EXPECT_EQ(s.store().state(), BackupStore::State::Rebuilt);
        EXPECT_EQ(s.store().originalBytes(relativeBadge(L"class_", 20)),
                  bytesOf(s.genuine(L"class_", 20)));

        const RankOperationOutcome outcome = s.restore();
        EXPECT_EQ(outcome.kind, Kind::Restored) << outcome.message;
        EXPECT_TRUE(outcome.message.starts_with(kRestored)) << outcome.message;
        EXPECT_TRUE(contains(outcome.message, c.said)) << outcome.message;
        EXPECT_TRUE(contains(outcome.message, "已根据保存的备份文件重建")) << outcome.message;
        EXPECT_EQ(s.clientFiles(), clientBefore);
        EXPECT_TRUE(stillKept(storeBefore, s.storeFiles()));
        EXPECT_TRUE(s.questions.empty()) << "a rebuilt store is no reason for the stock reset";
        EXPECT_TRUE(s.archiver.calls().empty());
        // The store is whole again.
        EXPECT_EQ(s.store().state(), BackupStore::State::Loaded);
        EXPECT_EQ(s.restore().kind, Kind::NothingToRestore);
    }
}

// A manifest written by a newer program is not this program's to rewrite: it changes
// nothing and says so.
TEST(BackupStoreDamage, ANewerProgramsManifestIsLeftAlone) {
    Scene s;
    ASSERT_EQ(s.switchRank("12", "37").kind, Kind::Switched);
    const std::wstring manifest = s.store().manifestPath();
    std::string text = readFile(manifest);
    text.replace(text.find("store 2"), 7, "store 3");
    writeFile(manifest, text);
    const auto clientBefore = s.clientFiles();
    const auto storeBefore = s.storeFiles();
    for (const RankOperationOutcome& outcome : {s.restore(), s.switchRank("13", "50")}) {
        EXPECT_EQ(outcome.iconKind, 16);
        EXPECT_TRUE(contains(outcome.message, "由更新版本的云梯助手写入")) << outcome.message;
        EXPECT_TRUE(contains(outcome.message, "未作任何改动")) << outcome.message;
    }
    EXPECT_EQ(s.clientFiles(), clientBefore);
    EXPECT_EQ(s.storeFiles(), storeBefore);
}

// A store written by the program's first layout (one backup per file beside a version 1
// manifest, in a folder named by the hash of the typed path) is found and used; its
// backups stay where they were and are copied into the new layout when it is next written.
TEST(BackupStoreLayout, AStoreOfTheFirstLayoutIsCarriedOver) {
    for (const bool damagedManifest : {false, true}) {
        SCOPED_TRACE(damagedManifest ? "its manifest cut off" : "as written");
        Scene s;
        const auto clientBefore = s.clientFiles();
        const std::wstring folder = s.root() + L"\\" + BackupStore::pathKeyFor(s.client.path());
        makeFolders(folder);
        std::string manifest = "\xEF\xBB\xBFYunti backup store 1\r\n# comment\r\nclient\t" +
                               toUtf8(s.client.path()) + "\r\n";
        for (const wchar_t* kind : kKinds) {
            const std::wstring relative = relativeBadge(kind, 12);
            const std::wstring folded = BackupStore::caseFolded(relative);
            const auto pathHash = sha256({reinterpret_cast<const std::uint8_t*>(folded.data()),
                                          folded.size() * sizeof(wchar_t)});
            const std::wstring backup =
                std::wstring(kind) + L"12.tga-" + toWide(toHex(*pathHash).substr(0, 16)) + L".orig";
            writeFile(folder + L"\\" + backup, s.genuine(kind, 12));
            const FileDigest original = digestOf(s.genuine(kind, 12));
            const FileDigest written = digestOf(s.genuine(kind, 37));
            manifest += "file\t" + toUtf8(relative) + "\t" + toUtf8(backup) + "\t" +
                        std::to_string(original.size) + "\t" + toHex(original.hash) + "\t" +
                        std::to_string(written.size) + "\t" + toHex(written.hash) + "\r\n";
            writeFile(s.client.badge(kind, 12), s.genuine(kind, 37));
        }
        writeFile(folder + L"\\manifest.txt",
                  damagedManifest ? manifest.substr(0, manifest.size() - 30) : manifest);
        const auto storeBefore = s.storeFiles();

        EXPECT_EQ(s.storeFolder(), folder);
        const RankOperationOutcome outcome = s.restore();
        EXPECT_EQ(outcome.kind, Kind::Restored) << outcome.message;
        EXPECT_EQ(s.clientFiles(), clientBefore);
        EXPECT_TRUE(s.questions.empty());
        // The old backups stay; the new layout holds copies.
        const auto storeAfter = s.storeFiles();
        for (const auto& [path, bytes] : storeBefore) {
            if (path.ends_with(L".orig")) {
                EXPECT_EQ(storeAfter.at(path), bytes) << toUtf8(path);
            }
        }
        size_t copies = 0;
        for (const auto& [path, bytes] : keptFiles(s.storeFiles()))
            for (const wchar_t* kind : kKinds)
                copies += bytes == s.genuine(kind, 12);
        EXPECT_EQ(copies, 3u);
        EXPECT_TRUE(
            readFile(folder + L"\\manifest.txt").starts_with("\xEF\xBB\xBFYunti backup store 2"));
    }
}

// A store that cannot take the backups stops the switch before the client changes.
TEST(BackupStoreSwitch, ABackupThatCannotBeWrittenLeavesTheClientUntouched) {
    struct Case {
        const char* name;
        void (*spoil)(const Scene&);
    } cases[] = {
        {"the store's kept folder is a file",
         [](const Scene& s) {
             makeFolders(s.storeFolder());
             writeFile(s.storeFolder() + L"\\kept", std::string("a file, not a folder"));
         }},
        {"backup file's name taken by a folder",
         [](const Scene& s) {
             const FileDigest digest = digestOf(s.genuine(L"BigClass_", 12));
             makeFolders(s.storeFolder() + L"\\kept\\rez\\UI\\class\\BigClass_12.tga.1." +
                         toWide(toHex(digest.hash).substr(0, 16)) + L".orig");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        c.spoil(s);
        const auto clientBefore = s.clientFiles();

        const RankOperationOutcome outcome = s.switchRank("12", "37");

        EXPECT_EQ(outcome.kind, Kind::SwitchFailed);
        EXPECT_EQ(outcome.iconKind, 16);
        EXPECT_TRUE(outcome.message.starts_with("军衔切换失败：")) << outcome.message;
        EXPECT_TRUE(contains(outcome.message, "未作任何改动。")) << outcome.message;
        EXPECT_EQ(s.clientFiles(), clientBefore);
    }
}

// The manifest can be read but not replaced (another program holds it open, sharing it
// for reading only): the badge files already replaced in the same step go back. Held
// without any sharing it cannot even be read: the switch stops before writing anything.
TEST(BackupStoreSwitch, AManifestThatCannotBeReplacedUndoesTheWholeStep) {
    for (const DWORD sharing : {DWORD(FILE_SHARE_READ), DWORD(0)}) {
        SCOPED_TRACE(sharing);
        Scene s;
        ASSERT_EQ(s.switchRank("12", "37").kind, Kind::Switched);
        const auto clientBefore = s.clientFiles();
        const auto storeBefore = s.storeFiles();
        const std::wstring manifest = s.store().manifestPath();
        {
            skinui::UniqueFile holder(::CreateFileW(manifest.c_str(), GENERIC_READ, sharing,
                                                    nullptr, OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(holder);
            const RankOperationOutcome outcome = s.switchRank("13", "50");
            EXPECT_EQ(outcome.kind, Kind::SwitchFailed);
            EXPECT_EQ(outcome.iconKind, 16);
            EXPECT_TRUE(contains(outcome.message, toUtf8(manifest))) << outcome.message;
            EXPECT_TRUE(contains(outcome.message, sharing ? "无法替换 备份记录" : "无法读取"))
                << outcome.message;
            EXPECT_TRUE(contains(outcome.message, "未作任何改动")) << outcome.message;
        }
        EXPECT_EQ(s.clientFiles(), clientBefore);
        EXPECT_TRUE(stillKept(storeBefore, s.storeFiles()));
        EXPECT_EQ(s.switchRank("13", "50").kind, Kind::Switched);
    }
}

// The client running, holding a badge file open without sharing: the restore changes
// nothing, names the file, asks to close the game and keeps the store whole; once the file
// is free it succeeds.
TEST(BackupStoreRestore, AFileHeldOpenStopsTheWholeRestore) {
    for (const DWORD access : {DWORD(GENERIC_READ), DWORD(GENERIC_READ | GENERIC_WRITE)}) {
        Scene s;
        const auto installed = s.clientFiles();
        ASSERT_EQ(s.switchRank("12", "37").kind, Kind::Switched);
        ASSERT_EQ(s.switchRank("20", "50").kind, Kind::Switched);
        const auto clientBefore = s.clientFiles();
        const auto storeBefore = s.storeFiles();
        for (const auto& [held, sharing] :
             {std::pair{s.client.badge(L"class_", 20), DWORD(0)},
              std::pair{s.client.badge(L"sclass_", 12), DWORD(FILE_SHARE_READ)}}) {
            skinui::UniqueFile holder(
                ::CreateFileW(held.c_str(), access, sharing, nullptr, OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(holder);
            const RankOperationOutcome outcome = s.restore();
            EXPECT_EQ(outcome.kind, Kind::RestoreFailed);
            EXPECT_EQ(outcome.iconKind, 16);
            EXPECT_TRUE(contains(outcome.message, toUtf8(held))) << outcome.message;
            EXPECT_TRUE(contains(outcome.message, "未作任何改动。请关闭游戏后重试。"))
                << outcome.message;
        }
        EXPECT_EQ(s.clientFiles(), clientBefore);
        EXPECT_EQ(s.storeFiles(), storeBefore);

        EXPECT_EQ(s.restore().message, kRestored);
        EXPECT_EQ(s.clientFiles(), installed);
    }
}

// The program's temporary files in a store go at the next change; nothing else in the
// store folder is ever removed, and nothing at all while a journal is there.
TEST(BackupStoreRecovery, OnlyTheProgramsOwnTemporaryFilesAreRemoved) {
    Scene s;
    ASSERT_EQ(s.switchRank("12", "37").kind, Kind::Switched);
    const std::wstring folder = s.storeFolder();
    const std::wstring kept = folder + L"\\kept\\rez\\UI\\class";
    const std::vector<std::wstring> ours = {folder + L"\\~yunti-0123456789abcdef.tmp",
                                            kept + L"\\~yunti-fedcba9876543210.tmp"};
    const std::vector<std::wstring> others = {
        folder + L"\\notes.txt", folder + L"\\~yunti-0123.tmp", kept + L"\\class_99.tga.1.x.orig",
        folder + L"\\~yunti-ABCDEF0123456789.tmp", folder + L"\\~yunti-0123456789abcdef.tmp.txt"};
    for (const std::wstring& path : ours)
        writeFile(path, std::string("ours"));
    for (const std::wstring& path : others)
        writeFile(path, std::string("not ours"));
    const StoreLock lock = StoreLock::take(folder);
    recoverStoreFolder(lock);
    for (const std::wstring& path : ours)
        EXPECT_FALSE(exists(path)) << toUtf8(path);
    for (const std::wstring& path : others)
        EXPECT_EQ(readFile(path), "not ours") << toUtf8(path);
}

// Another copy of the program in the middle of a switch: it holds the store's lock and has
// written a backup the manifest does not name yet. Recovering the stores at start-up leaves
// that store alone, and a switch or a restore of the same client does not start.
TEST(BackupStoreLock, AStoreAnotherCopyWorksOnIsLeftAlone) {
    Scene s;
    ASSERT_EQ(s.switchRank("12", "37").kind, Kind::Switched);
    const std::wstring folder = s.storeFolder();
    const std::wstring temporary = folder + L"\\~yunti-00112233445566aa.tmp";
    const auto clientBefore = s.clientFiles();
    {
        const StoreLock otherCopy = StoreLock::take(folder);
        ASSERT_TRUE(otherCopy.held()) << otherCopy.error();
        writeFile(temporary, s.genuine(L"class_", 5));
        EXPECT_EQ(StoreLock::take(folder).state(), StoreLock::State::Busy);

        recoverAllStores(s.root());
        EXPECT_TRUE(exists(temporary)) << "the other copy's file was deleted";

        for (const RankOperationOutcome& outcome : {s.switchRank("5", "37"), s.restore()}) {
            EXPECT_TRUE(outcome.kind == Kind::SwitchFailed || outcome.kind == Kind::RestoreFailed);
            EXPECT_EQ(outcome.iconKind, 16);
            EXPECT_TRUE(
                contains(outcome.message, "另一个云梯助手正在修改这个客户端的文件，未作任何改动。"))
                << outcome.message;
        }
        EXPECT_EQ(s.clientFiles(), clientBefore) << "nothing in the client changed";
    }
    EXPECT_FALSE(exists(folder + L"\\store.lock")) << "the lock file goes with the lock";
    recoverAllStores(s.root());
    EXPECT_FALSE(exists(temporary));
    EXPECT_EQ(s.switchRank("5", "37").kind, Kind::Switched);
    EXPECT_EQ(s.restore().kind, Kind::Restored);
}

// ---- "还原" for a client the tool holds no record of: the stock reset ----

// A genuine client never switched: "还原" asks first, and a no changes nothing. A yes puts
// the stock badges in and keeps every genuine file; the next "还原" brings them all back
// from the store, and the one after that has nothing to do. With the archiver registered
// and with our own reader alike.
TEST(StockReset, AsksKeepsThePlayersFilesAndASecondRestoreBringsThemBack) {
    for (const bool withArchiver : {true, false}) {
        SCOPED_TRACE(withArchiver ? "the registered archiver" : "our own reader");
        Scene s;
        std::optional<ArchiverRegistration> none;
        if (!withArchiver)
            none.emplace();
        DropPathSaved drop;
        const auto genuine = s.clientFiles();
        size_t files = 0; // every file of the archive that the client holds otherwise
        for (const auto& [path, bytes] : s.client.stock())
            files += s.client.installed().at(path) != bytes;

        s.answer = false;
        RankOperationOutcome outcome = s.restore();
        EXPECT_EQ(outcome.kind, Kind::Cancelled);
        EXPECT_TRUE(outcome.message.empty());
        ASSERT_EQ(s.questions.size(), 1u);
        EXPECT_EQ(s.questions[0], "还原会用程序自带的军衔图标替换这个客户端里的 " +
                                      std::to_string(files) +
                                      " 个文件。现在的这些文件会先保存到备份中，之后再按“还原”"
                                      "就能把它们换回来。要继续吗？");
        EXPECT_EQ(s.clientFiles(), genuine);
        EXPECT_FALSE(exists(drop.path())) << "no means nothing is written";
        EXPECT_TRUE(s.archiver.calls().empty());

        s.answer = true;
        outcome = s.restore();
        EXPECT_EQ(outcome.kind, Kind::Restored) << outcome.message;
        EXPECT_EQ(outcome.message, kRestored);
        EXPECT_EQ(snapshot(s.client.ui()), s.client.stock());
        EXPECT_EQ(s.archiver.calls().size(), withArchiver ? 1u : 0u);
        EXPECT_EQ(keptFiles(s.storeFiles()).size(), files) << "every genuine file is kept";
        for (const auto& [path, bytes] : s.storeFiles())
            EXPECT_FALSE(path.find(L"~yunti-staging-") != std::wstring::npos) << toUtf8(path);

        outcome = s.restore();
        EXPECT_EQ(outcome.kind, Kind::Restored) << outcome.message;
        EXPECT_EQ(s.clientFiles(), genuine);
        EXPECT_EQ(s.questions.size(), 2u) << "the store's own files need no question";

        outcome = s.restore();
        EXPECT_EQ(outcome.kind, Kind::NothingToRestore);
        EXPECT_EQ(s.clientFiles(), genuine);
    }
}

// Nothing differs from the stock badges: nothing is asked, written, dropped or run. A
// single differing file is asked about as one file.
TEST(StockReset, AClientWithTheStockBadgesNeedsNothing) {
    TempFolder programData;
    const std::wstring root = programData / L"Yunti\\backups";
    StockClient client;
    InstalledStandin archiver;
    DropPathSaved drop;
    std::vector<std::string> questions;
    const auto ask = [&](const std::string& question) {
        questions.push_back(question);
        return false;
    };
    RankOperationOutcome outcome = restoreBadges(client.path(), ask, root);
    EXPECT_EQ(outcome.kind, Kind::NothingToRestore);
    EXPECT_EQ(outcome.message, kNothingToRestore);
    EXPECT_TRUE(questions.empty());
    EXPECT_FALSE(exists(drop.path()));
    EXPECT_TRUE(archiver.calls().empty());

    writeFile(client.badge(L"class_", 3), std::string("changed"));
    ::DeleteFileW(client.badge(L"class_", 4).c_str());
    outcome = restoreBadges(client.path(), ask, root);
    EXPECT_EQ(outcome.kind, Kind::Cancelled);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "还原会用程序自带的军衔图标替换这个客户端里的 1 个文件，并补上缺少的 1 "
                            "个文件。现在的这个文件会先保存到备份中，之后再按“还原”就能把它换回来。"
                            "要继续吗？");
}

// Our own reader changes nothing when a file is held or the archive at the drop path is
// not an archive; the folders it would have made go again.
TEST(StockReset, OwnReaderChangesNothingWhenAFileIsHeldOrTheArchiveIsBad) {
    ArchiverRegistration none;
    TempFolder programData;
    const std::wstring root = programData / L"Yunti\\backups";
    StockClient client(L"游戏 客户端 CF");
    writeFile(client.badge(L"BigClass_", 2), std::string("changed"));
    removeTree(client.ui() + L"\\class\\VIP_2ND");
    DropPathSaved dropSaved;
    const auto before = snapshot(client.path());
    const auto yes = [](const std::string&) { return true; };
    {
        skinui::UniqueFile holder(::CreateFileW(client.badge(L"BigClass_", 2).c_str(), GENERIC_READ,
                                                0, nullptr, OPEN_EXISTING, 0, nullptr));
        const RankOperationOutcome outcome = restoreBadges(client.path(), yes, root);
        EXPECT_EQ(outcome.kind, Kind::RestoreFailed);
        EXPECT_EQ(outcome.iconKind, 16);
        EXPECT_TRUE(contains(outcome.message, toUtf8(client.badge(L"BigClass_", 2))))
            << outcome.message;
        EXPECT_TRUE(contains(outcome.message, "请关闭游戏后重试")) << outcome.message;
    }
    EXPECT_EQ(snapshot(client.path()), before);
    EXPECT_FALSE(exists(client.ui() + L"\\class\\VIP_2ND")) << "folders made for it went again";

    // Whatever stands at the drop path stays; here it is no archive.
    const std::wstring drop = dropSaved.path();
    writeFile(drop, std::string("not an archive"));
    const RankOperationOutcome outcome = restoreBadges(client.path(), yes, root);
    EXPECT_EQ(outcome.kind, Kind::RestoreFailed);
    EXPECT_TRUE(contains(outcome.message, std::string(kArchiveDropPath))) << outcome.message;
    EXPECT_TRUE(contains(outcome.message, "未作任何改动")) << outcome.message;
    EXPECT_EQ(snapshot(client.path()), before);
    EXPECT_EQ(readFile(drop), "not an archive");
}

// An archive already at the drop path is used as it is, so our own reader may meet names
// that climb out of rez\UI. The restore refuses it whole: nothing is written anywhere,
// not even the safe entry before the bad one, and the archive stays.
TEST(StockReset, OwnReaderRefusesAnArchiveWhoseNamesLeaveTheUiFolder) {
    DropPathSaved dropSaved;
    Scene s;
    ArchiverRegistration none; // after the scene's, which registers the stand-in
    const std::wstring outside = s.client.path().substr(0, s.client.path().rfind(L'\\'));
    const auto clientBefore = s.clientFiles();
    const auto outsideBefore = snapshot(outside);
    for (const char* name : {"..\\escaped.tga", "..\\..\\escaped.tga", "..\\..\\..\\escaped.tga",
                             "class\\..\\..\\..\\..\\escaped.tga"}) {
        SCOPED_TRACE(name);
        const auto archive = ArchiveWriter()
                                 .file("class\\class_1.tga", "from the archive")
                                 .file(name, "from the archive")
                                 .finish();
        writeFile(dropSaved.path(), archive);

        const RankOperationOutcome outcome = s.restore();

        EXPECT_EQ(outcome.kind, Kind::RestoreFailed);
        EXPECT_EQ(outcome.iconKind, 16);
        EXPECT_TRUE(contains(outcome.message, name)) << outcome.message;
        EXPECT_TRUE(contains(outcome.message, "未作任何改动")) << outcome.message;
        EXPECT_EQ(s.clientFiles(), clientBefore);
        EXPECT_EQ(snapshot(outside), outsideBefore) << "written beside the client folder";
        EXPECT_EQ(readFile(dropSaved.path()), std::string(archive.begin(), archive.end()));
    }
}

// ---- A switch or a restore cut off at any point, and the next start ----

// Runs the crash helper (beside this test program) on `scene`: the switch 12 -> 50 or the
// restore, ending itself right after its k-th change on disk. Returns its exit code.
DWORD runCutOff(const Scene& scene, const std::wstring& operation, unsigned step) {
    std::wstring line = L"\"" + programFolder() + L"\\replacement_crash_helper.exe\" " + operation +
                        L" \"" + scene.client.path() + L"\" \"" + scene.root() + L"\" ";
    if (operation == L"switch")
        line += L"12 50 ";
    return runProgram(line + std::to_wstring(step));
}

// The helper's exit codes: ran to its end, failed, or cut itself off (100 + step kind).
constexpr DWORD kHelperFinished = 0;
constexpr DWORD kHelperCutOff = 100;

// A fresh scene in `scene` whose switch 12 -> 50 was cut off right after a badge was moved
// aside (the journal written, not committed): each try cuts one change later.
::testing::AssertionResult switchCutOffRightAfterMovingABadgeAside(std::optional<Scene>& scene) {
    const DWORD movedAside = kHelperCutOff + static_cast<DWORD>(ReplacementStep::Kind::MovedAside);
    DWORD code = 0;
    for (unsigned step = 1; step < 40 && code != movedAside; ++step) {
        scene.emplace();
        code = runCutOff(*scene, L"switch", step);
    }
    if (code != movedAside)
        return ::testing::AssertionFailure() << "no cut came right after a badge was moved aside";
    return ::testing::AssertionSuccess();
}

// Files of ours that must never be left in the game folder or the store after a recovery.
bool leftOver(const std::wstring& path) {
    const std::wstring name = path.substr(path.find_last_of(L'\\') + 1);
    return name.starts_with(L"~yunti-") || name == L"journal" || name == L"journal.new";
}

// Cuts `operation` off after each of its changes on disk in turn (a sample of them when
// there are many: a stock reset changes hundreds of files), on a fresh scene made ready by
// `prepare`, and once more where it runs to its end. After each cut, what the next start
// does (recoverAllStores) must leave the client exactly as before or exactly as after the
// operation, with nothing of ours beside its files; every kept file stays; and the store
// holds the genuine bytes of every file that is not genuine, so that a restore brings the
// genuine client back.
void cutOffAtEveryStep(const std::wstring& operation, const std::function<void(Scene&)>& prepare) {
    std::map<std::wstring, std::string> before, after, genuine;
    unsigned changes = 0;
    {
        Scene reference;
        genuine = reference.clientFiles();
        prepare(reference);
        before = reference.clientFiles();
        const ReplacementStepHook count = [&](const ReplacementStep&) { ++changes; };
        const auto yes = [](const std::string&) { return true; };
        const RankOperationOutcome outcome =
            operation == L"switch"
                ? switchRank(reference.clientDir(), "12", "50", reference.root(), count)
                : restoreBadges(reference.clientDir(), yes, reference.root(), count);
        ASSERT_TRUE(outcome.succeeded()) << outcome.message;
        after = reference.clientFiles();
        ASSERT_NE(before, after);
    }
    std::vector<unsigned> cuts;
    for (unsigned step = 1; step <= changes; ++step)
        if (changes < 60 || step == 1 || step == changes || step % (changes / 4) == 0)
            cuts.push_back(step);
    cuts.push_back(changes + 1); // runs to its end
    bool sawBefore = false, sawAfter = false;
    for (const unsigned step : cuts) {
        SCOPED_TRACE(toUtf8(operation) + " cut off after change " + std::to_string(step));
        Scene scene;
        prepare(scene);
        const auto storeBefore = scene.storeFiles();
        const DWORD code = runCutOff(scene, operation, step);
        if (code == kHelperFinished) {
            EXPECT_EQ(scene.clientFiles(), after);
            EXPECT_TRUE(sawBefore && sawAfter) << "every cut ended on the same side";
            return;
        }
        ASSERT_GE(code, kHelperCutOff) << "the helper failed";

        EXPECT_TRUE(recoverAllStores(scene.root()).empty());
        const auto state = scene.clientFiles();
        const bool isBefore = state == before, isAfter = state == after;
        EXPECT_TRUE(isBefore || isAfter) << "the client is half-changed or holds our files";
        sawBefore = sawBefore || isBefore;
        sawAfter = sawAfter || isAfter;
        const auto stored = scene.storeFiles();
        EXPECT_TRUE(stillKept(storeBefore, stored));
        for (const auto& [path, bytes] : stored)
            EXPECT_FALSE(leftOver(path)) << toUtf8(path);
        const BackupStore store = scene.store();
        EXPECT_NE(store.state(), BackupStore::State::Unreadable) << store.problem();

        // Whenever the client is not its genuine self, the store brings it back.
        for (const auto& [path, bytes] : state) {
            const auto own = genuine.find(path); // none: a file the stock reset added
            if (own != genuine.end() && own->second != bytes) {
                EXPECT_EQ(store.originalBytes(path), bytesOf(own->second)) << toUtf8(path);
            }
        }
        if (state != genuine) {
            const RankOperationOutcome restored = scene.restore();
            EXPECT_EQ(restored.kind, Kind::Restored) << restored.message;
            EXPECT_EQ(scene.clientFiles(), genuine);
        }
    }
    ADD_FAILURE() << "the operation never ran to its end";
}

TEST(CutOff, ASwitchEndsAllBeforeOrAllAfterAtTheNextStart) {
    // A first switch (nothing kept yet) and a second one over the same rank (originals
    // kept, the manifest rewritten).
    cutOffAtEveryStep(L"switch", [](Scene&) {});
    cutOffAtEveryStep(L"switch", [](Scene& scene) {
        ASSERT_EQ(scene.switchRank("12", "37").kind, Kind::Switched);
    });
}

TEST(CutOff, ARestoreEndsAllBeforeOrAllAfterAtTheNextStart) {
    cutOffAtEveryStep(L"restore", [](Scene& scene) {
        ASSERT_EQ(scene.switchRank("12", "37").kind, Kind::Switched);
        ASSERT_EQ(scene.switchRank("7", "50").kind, Kind::Switched);
    });
}

// A cut-off switch whose recovery cannot finish (the game holds the badge that was set
// aside) stops every later change of that client with a message of its own, not the one of
// another copy at work, and begins nothing; once the file is free the next switch finishes
// the recovery first and goes on.
TEST(CutOff, ARecoveryThatCannotFinishStopsTheNextChange) {
    std::optional<Scene> scene;
    ASSERT_TRUE(switchCutOffRightAfterMovingABadgeAside(scene));
    Scene& s = *scene;
    const std::wstring journal = s.storeFolder() + L"\\journal";
    ASSERT_TRUE(exists(journal));
    // The original of the badge being replaced, set aside under a name of ours.
    std::wstring aside;
    for (const auto& [path, bytes] : s.clientFiles())
        if (leftOver(path) && path.ends_with(L".old"))
            aside = s.client.path() + L"\\" + path;
    ASSERT_FALSE(aside.empty()) << "the cut left no file set aside";
    const std::string asideBytes = readFile(aside);
    {
        skinui::UniqueFile holder(
            ::CreateFileW(aside.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(holder);
        for (const auto& [name, outcome, kind] :
             {std::tuple{"a switch", s.switchRank("20", "37"), Kind::SwitchFailed},
              std::tuple{"a restore", s.restore(), Kind::RestoreFailed}}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(outcome.kind, kind);
            EXPECT_EQ(outcome.iconKind, 16);
            EXPECT_TRUE(contains(outcome.message, "上次被中断的修改未能完全恢复，未作任何改动。"))
                << outcome.message;
            EXPECT_FALSE(contains(outcome.message, "另一个云梯助手")) << outcome.message;
        }
        // The recovery went as far as it could; the change asked for was not begun.
        for (const wchar_t* kind : kKinds)
            EXPECT_EQ(readFile(s.client.badge(kind, 20)), s.genuine(kind, 20));
        EXPECT_TRUE(exists(journal));
    }
    EXPECT_EQ(readFile(aside), asideBytes) << "the original that was set aside";

    EXPECT_EQ(s.switchRank("20", "37").kind, Kind::Switched);
    EXPECT_FALSE(exists(journal));
    EXPECT_EQ(s.restore().kind, Kind::Restored);
    std::map<std::wstring, std::string> genuine{{L"QQLogin.exe", "MZ"}};
    for (const auto& [path, bytes] : s.client.installed())
        genuine[L"rez\\UI\\" + path] = bytes;
    EXPECT_EQ(s.clientFiles(), genuine);
}

// A client the tool holds nothing for: the restore is the stock reset (the helper answers
// its question yes), cut off part-way through putting the stock badges in.
TEST(CutOff, AStockResetEndsAllBeforeOrAllAfterAtTheNextStart) {
    DropPathSaved drop;
    cutOffAtEveryStep(L"restore", [](Scene&) {});
}

// Cut off between moving rank 12's first badge aside and the journal's commit, then the
// game's repair writes that badge anew. The next start finishes: the repaired file stays,
// the file that was set aside goes into the store (it is not left in the game folder), the
// journal is gone, the player is told once, and every later switch and restore works.
TEST(CutOff, ARecoveryFinishesWhenTheGameRewroteAFileAfterTheCut) {
    std::optional<Scene> scene;
    ASSERT_TRUE(switchCutOffRightAfterMovingABadgeAside(scene));
    Scene& s = *scene;
    const std::wstring repaired = s.client.badge(L"BigClass_", 12);
    ASSERT_FALSE(exists(repaired)) << "the cut left the badge aside";
    const std::string repair = s.genuine(L"BigClass_", 12) + " (repaired by the game)";
    writeFile(repaired, repair);

    const std::vector<std::string> notices = recoverAllStores(s.root());

    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(contains(notices[0], toUtf8(repaired))) << notices[0];
    EXPECT_TRUE(contains(notices[0], "改动后的文件已保留")) << notices[0];
    EXPECT_TRUE(recoverAllStores(s.root()).empty()) << "said once";
    EXPECT_EQ(readFile(repaired), repair);
    for (const auto& [path, bytes] : s.clientFiles())
        EXPECT_FALSE(leftOver(path)) << toUtf8(path);
    EXPECT_NE(keptWith(s.store(), relativeBadge(L"BigClass_", 12), s.genuine(L"BigClass_", 12)),
              nullptr)
        << "the file that was set aside is in the store";

    RankOperationOutcome outcome = s.switchRank("12", "37");
    EXPECT_EQ(outcome.kind, Kind::Switched) << outcome.message;
    outcome = s.restore();
    EXPECT_EQ(outcome.kind, Kind::Restored) << outcome.message;
    std::map<std::wstring, std::string> expected{{L"QQLogin.exe", "MZ"}};
    for (const auto& [path, bytes] : s.client.installed())
        expected[L"rez\\UI\\" + path] = bytes;
    expected[L"rez\\UI\\class\\BigClass_12.tga"] = repair; // the newest of the client's own
    EXPECT_EQ(s.clientFiles(), expected);
}

} // namespace
