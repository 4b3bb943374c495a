// The backup store and the switch and restore that use it, on real files: a client folder
// whose path has blanks and Chinese characters, with its own badges (not the archive's),
// and a store root in the temp folder.

#include "app/badges/store/backup_store.h"
#include "app/badges/rank_files.h"
#include "app/badges/stock_archive.h"
#include "app/badges/store/store_lock.h"
#include "app/badges/store/store_recovery.h"
#include "app/badges/store/sha256.h"
#include "skinui/text_conversion.h"
#include "skinui/unique_handle.h"
#include "support/client_fixtures.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>

using namespace yunti;
using namespace testing_support;
using Kind = RankOperationOutcome::Kind;
using skinui::toUtf8;
using skinui::toWide;

namespace {

const wchar_t* const kKinds[] = {L"BigClass_", L"class_", L"sclass_"};
constexpr char kRestored[] = "还原成功!已将全部军衔图标重置";

std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::wstring relativeBadge(const wchar_t* kind, int rank) {
    return L"rez\\UI\\class\\" + std::wstring(kind) + std::to_wstring(rank) + L".tga";
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A client with its own badges, a store root of its own and the stand-in archiver
// registered (a restore that should use the store must never call it).
struct Scene {
    TempFolder root{L"备份 根目录"};
    StockClient client{L"游戏 客户端 CF", StockClient::Badges::Genuine};
    InstalledStandin archiver;

    BackupStore store() const { return BackupStore(client.path(), root.path()); }
    RankOperationOutcome switchRank(const char* present, const char* target) const {
        return yunti::switchRank(client.dir(), present, target, root.path());
    }
    RankOperationOutcome restore() const { return restoreBadges(client.dir(), root.path()); }
    // Every file of the client and of the store root, by path below each.
    std::map<std::wstring, std::string> clientFiles() const { return snapshot(client.path()); }
    std::map<std::wstring, std::string> storeFiles() const { return snapshot(root.path()); }
};

TEST(BackupStoreKey, OneStorePerClientFolderWhateverTheSpelling) {
    TempFolder root;
    StockClient client(L"游戏 客户端 CF");
    const std::wstring path = client.path();
    const std::wstring key = BackupStore::keyFor(path);
    ASSERT_EQ(key.size(), 32u);
    EXPECT_TRUE(std::all_of(key.begin(), key.end(), [](wchar_t c) { return iswxdigit(c); }));

    std::wstring upper = path, lower = path;
    std::transform(upper.begin(), upper.end(), upper.begin(), towupper);
    std::transform(lower.begin(), lower.end(), lower.begin(), towlower);
    for (const std::wstring& spelling :
         {path + L"\\", upper, lower, path + L"\\rez\\..", path + L"\\.\\"}) {
        EXPECT_EQ(BackupStore::keyFor(spelling), key) << toUtf8(spelling);
    }
    EXPECT_NE(BackupStore::keyFor(path + L" 2"), key);
    EXPECT_NE(BackupStore::keyFor(client.ui()), key);

    const BackupStore store(path + L"\\", root.path());
    EXPECT_EQ(store.folder(), root.path() + L"\\" + key);
    EXPECT_EQ(store.clientPath(), path);
    EXPECT_EQ(store.manifestPath(), store.folder() + L"\\manifest.txt");
    EXPECT_EQ(store.journalPath(), store.folder() + L"\\journal");
    EXPECT_EQ(store.state(), BackupStore::State::Empty);
    EXPECT_FALSE(store.holdsOriginals());
    EXPECT_FALSE(exists(store.folder())) << "opening a store creates nothing";

    // The real root: the machine-wide program data folder, never the game folder.
    wchar_t programData[MAX_PATH] = {};
    ::GetEnvironmentVariableW(L"ProgramData", programData, MAX_PATH);
    EXPECT_EQ(BackupStore::caseFolded(BackupStore::defaultRoot()),
              BackupStore::caseFolded(std::wstring(programData) + L"\\Yunti\\backups"));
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

// The everyday case: two switches of the same present rank, one original kept, and a
// restore that puts the client's own bytes back and nothing else.
TEST(BackupStoreSwitch, FirstOriginalWinsAndRestorePutsTheGenuineBytesBack) {
    Scene s;
    const auto clientBefore = s.clientFiles();
    ASSERT_TRUE(s.storeFiles().empty());
    for (const wchar_t* kind : kKinds)
        ASSERT_NE(s.client.installedBadge(kind, 12),
                  s.client.stockFile(L"class\\" + std::wstring(kind) + L"12.tga"))
            << "the fixture's own badges must differ from the archive's";

    // 12 -> 37: the genuine rank-12 files are kept, rank 37's bytes land on rank 12.
    RankOperationOutcome outcome = s.switchRank("12", "37");
    ASSERT_EQ(outcome.kind, Kind::Switched) << outcome.message;
    EXPECT_EQ(outcome.iconKind, 64);
    {
        const BackupStore store = s.store();
        ASSERT_EQ(store.state(), BackupStore::State::Loaded) << store.problem();
        ASSERT_EQ(store.entries().size(), 3u);
        for (const wchar_t* kind : kKinds) {
            SCOPED_TRACE(toUtf8(kind));
            const BackupEntry* entry = store.find(relativeBadge(kind, 12));
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->original, *FileDigest::of(bytesOf(s.client.installedBadge(kind, 12))));
            EXPECT_EQ(entry->lastWritten,
                      *FileDigest::of(bytesOf(s.client.installedBadge(kind, 37))));
            EXPECT_EQ(store.originalBytes(relativeBadge(kind, 12)),
                      bytesOf(s.client.installedBadge(kind, 12)));
            EXPECT_EQ(readFile(s.client.badge(kind, 12)), s.client.installedBadge(kind, 37));
        }
        // Paths compare case-folded; a file never switched has no original.
        EXPECT_NE(store.find(L"REZ\\ui\\CLASS\\bigclass_12.TGA"), nullptr);
        EXPECT_EQ(store.originalBytes(relativeBadge(L"class_", 37)), std::nullopt);
        // The manifest names the client folder in full, for people.
        EXPECT_TRUE(contains(readFile(store.manifestPath()), "client\t" + s.client.dir() + "\r\n"));
    }

    // 12 -> 50: the store keeps the first originals; it only records what was written.
    outcome = s.switchRank("12", "50");
    ASSERT_EQ(outcome.kind, Kind::Switched) << outcome.message;
    const BackupStore store = s.store();
    ASSERT_EQ(store.entries().size(), 3u);
    for (const wchar_t* kind : kKinds) {
        SCOPED_TRACE(toUtf8(kind));
        EXPECT_EQ(store.originalBytes(relativeBadge(kind, 12)),
                  bytesOf(s.client.installedBadge(kind, 12)));
        EXPECT_EQ(store.find(relativeBadge(kind, 12))->lastWritten,
                  *FileDigest::of(bytesOf(s.client.installedBadge(kind, 50))));
        EXPECT_EQ(readFile(s.client.badge(kind, 12)), s.client.installedBadge(kind, 50));
    }
    // The store folder holds the manifest and one backup per file, nothing else.
    const auto storeFiles = snapshot(store.folder());
    EXPECT_EQ(storeFiles.size(), 4u);
    for (const BackupEntry& entry : store.entries())
        EXPECT_EQ(storeFiles.at(entry.backupName),
                  s.client.installedBadge(
                      entry.relativePath.find(L"sclass_") != std::wstring::npos     ? L"sclass_"
                      : entry.relativePath.find(L"BigClass_") != std::wstring::npos ? L"BigClass_"
                                                                                    : L"class_",
                      12));
    // Only the three rank-12 files of the client changed.
    auto expected = clientBefore;
    for (const wchar_t* kind : kKinds)
        expected[L"rez\\UI\\class\\" + std::wstring(kind) + L"12.tga"] =
            s.client.installedBadge(kind, 50);
    EXPECT_EQ(s.clientFiles(), expected);

    // Restore: the genuine bytes are back, the entries (and the store) are gone, the
    // archiver was never asked, nothing else changed.
    outcome = s.restore();
    EXPECT_EQ(outcome.kind, Kind::Restored);
    EXPECT_EQ(outcome.message, kRestored);
    EXPECT_EQ(outcome.iconKind, 64);
    EXPECT_EQ(s.clientFiles(), clientBefore);
    EXPECT_TRUE(s.storeFiles().empty());
    EXPECT_FALSE(exists(store.folder()));
    EXPECT_FALSE(s.store().holdsOriginals());
    EXPECT_TRUE(s.archiver.calls().empty());
}

TEST(BackupStoreSwitch, TwoRanksSwitchedKeepBothAndTheSameRankTwiceChangesNothing) {
    Scene s;
    const auto clientBefore = s.clientFiles();
    ASSERT_EQ(s.switchRank("12", "37").kind, Kind::Switched);
    ASSERT_EQ(s.switchRank("37", "12").kind, Kind::Switched); // 37 now shows rank 37 again
    ASSERT_EQ(s.switchRank("3", "3").kind, Kind::Switched);
    const BackupStore store = s.store();
    EXPECT_EQ(store.entries().size(), 9u);
    for (const wchar_t* kind : kKinds) {
        EXPECT_EQ(store.originalBytes(relativeBadge(kind, 37)),
                  bytesOf(s.client.installedBadge(kind, 37)));
        EXPECT_EQ(store.originalBytes(relativeBadge(kind, 3)),
                  bytesOf(s.client.installedBadge(kind, 3)));
    }
    EXPECT_EQ(snapshot(store.folder()).size(), 10u);

    const RankOperationOutcome outcome = s.restore();
    EXPECT_EQ(outcome.message, kRestored);
    EXPECT_EQ(s.clientFiles(), clientBefore);
    EXPECT_TRUE(s.storeFiles().empty());
}

// "The game" patches one file after a switch: the restore leaves it and says so, the
// others come back, and the kept original stays in the store.
TEST(BackupStoreRestore, AFileChangedSinceTheSwitchIsKeptAndReported) {
    Scene s;
    const auto clientBefore = s.clientFiles();
    ASSERT_EQ(s.switchRank("12", "37").kind, Kind::Switched);
    const std::string patched = s.client.installedBadge(L"class_", 12) + "patched";
    writeFile(s.client.badge(L"class_", 12), patched);

    RankOperationOutcome outcome = s.restore();

    EXPECT_EQ(outcome.kind, Kind::RestoredPartly);
    EXPECT_EQ(outcome.iconKind, 48);
    EXPECT_TRUE(contains(outcome.message, "2 个文件已恢复为原文件")) << outcome.message;
    EXPECT_TRUE(contains(outcome.message, "1 个文件在修改后又被改动过")) << outcome.message;
    EXPECT_TRUE(contains(outcome.message, toUtf8(s.client.badge(L"class_", 12))))
        << outcome.message;
    EXPECT_FALSE(contains(outcome.message, toUtf8(s.client.badge(L"sclass_", 12))));
    auto expected = clientBefore;
    expected[L"rez\\UI\\class\\class_12.tga"] = patched;
    EXPECT_EQ(s.clientFiles(), expected);
    const BackupStore store = s.store();
    ASSERT_EQ(store.entries().size(), 1u);
    EXPECT_EQ(store.originalBytes(relativeBadge(L"class_", 12)),
              bytesOf(s.client.installedBadge(L"class_", 12)));
    EXPECT_EQ(snapshot(store.folder()).size(), 2u) << "the two restored backups are gone";
    EXPECT_TRUE(s.archiver.calls().empty());

    // Again: nothing to put back, the newer file is still never overwritten.
    const auto storeBefore = s.storeFiles();
    outcome = s.restore();
    EXPECT_EQ(outcome.kind, Kind::RestoredPartly);
    EXPECT_TRUE(contains(outcome.message, "0 个文件已恢复为原文件")) << outcome.message;
    EXPECT_EQ(s.clientFiles(), expected);
    EXPECT_EQ(s.storeFiles(), storeBefore);

    // Once the file holds its original again (the user put it back), the entry goes.
    writeFile(s.client.badge(L"class_", 12), s.client.installedBadge(L"class_", 12));
    outcome = s.restore();
    EXPECT_EQ(outcome.message, kRestored);
    EXPECT_EQ(s.clientFiles(), clientBefore);
    EXPECT_TRUE(s.storeFiles().empty());
}

TEST(BackupStoreRestore, AFileDeletedSinceTheSwitchIsKeptAndReported) {
    Scene s;
    ASSERT_EQ(s.switchRank("12", "37").kind, Kind::Switched);
    ::DeleteFileW(s.client.badge(L"sclass_", 12).c_str());
    const RankOperationOutcome outcome = s.restore();
    EXPECT_EQ(outcome.kind, Kind::RestoredPartly);
    EXPECT_TRUE(contains(outcome.message, toUtf8(s.client.badge(L"sclass_", 12))));
    EXPECT_EQ(readFile(s.client.badge(L"class_", 12)), s.client.installedBadge(L"class_", 12));
    EXPECT_FALSE(exists(s.client.badge(L"sclass_", 12)));
    EXPECT_EQ(s.store().entries().size(), 1u);
}

// A store that cannot take the backups stops the switch before the client changes.
TEST(BackupStoreSwitch, ABackupThatCannotBeWrittenLeavesTheClientUntouched) {
    struct Case {
        const char* name;
        void (*spoil)(const Scene&);
    } cases[] = {
        {"store root is a file",
         [](const Scene& s) {
             removeTree(s.root.path());
             writeFile(s.root.path(), std::string("a file, not a folder"));
         }},
        {"store folder's name taken by a file",
         [](const Scene& s) { writeFile(s.store().folder(), std::string("in the way")); }},
        {"backup file's name taken by a folder",
         [](const Scene& s) {
             makeFolders(s.store().folder() + L"\\" +
                         BackupStore::backupNameFor(relativeBadge(L"BigClass_", 12)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        c.spoil(s);
        const auto clientBefore = s.clientFiles();
        const auto rootBefore = s.storeFiles();

        const RankOperationOutcome outcome = s.switchRank("12", "37");

        EXPECT_EQ(outcome.kind, Kind::SwitchFailed);
        EXPECT_EQ(outcome.iconKind, 16);
        EXPECT_TRUE(outcome.message.starts_with("军衔切换失败：无法备份原文件 "))
            << outcome.message;
        EXPECT_TRUE(contains(outcome.message, toUtf8(s.client.badge(L"BigClass_", 12))))
            << outcome.message;
        EXPECT_EQ(s.clientFiles(), clientBefore);
        EXPECT_EQ(s.storeFiles(), rootBefore) << "no backup or temporary file stays behind";
    }
}

// The manifest can be read but not replaced (another program holds it open, sharing it
// for reading only): the badge files already replaced in the same step go back, and the
// backups written for it go again. Held without any sharing it cannot even be read: the
// switch stops before writing anything.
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
            EXPECT_TRUE(outcome.message.starts_with("军衔切换失败：无法备份原文件"))
                << outcome.message;
            EXPECT_TRUE(contains(outcome.message, toUtf8(manifest))) << outcome.message;
            EXPECT_TRUE(
                contains(outcome.message, sharing ? "无法替换 备份记录" : "无法读取备份记录"))
                << outcome.message;
        }
        EXPECT_EQ(s.clientFiles(), clientBefore);
        EXPECT_EQ(s.storeFiles(), storeBefore);
    }
}

// Damaged stores: a backup that does not match its hash, a missing backup, manifests that
// cannot be read. None is ever used to overwrite a file, and the outcome says so.
TEST(BackupStoreDamage, ADamagedBackupIsNeverWrittenIntoTheClient) {
    for (const bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "missing backup" : "corrupted backup");
        Scene s;
        ASSERT_EQ(s.switchRank("12", "37").kind, Kind::Switched);
        const BackupStore before = s.store();
        const BackupEntry* entry = before.find(relativeBadge(L"sclass_", 12));
        ASSERT_NE(entry, nullptr);
        const std::wstring backup = before.backupPath(*entry);
        if (missing) {
            ::DeleteFileW(backup.c_str());
        } else {
            std::string bytes = readFile(backup);
            bytes[bytes.size() / 2] ^= 1;
            writeFile(backup, bytes);
        }
        const auto clientBefore = s.clientFiles();
        const auto storeBefore = s.storeFiles();

        EXPECT_EQ(s.store().originalBytes(relativeBadge(L"sclass_", 12)), std::nullopt);
        EXPECT_EQ(s.store().originalBytes(relativeBadge(L"class_", 12)),
                  bytesOf(s.client.installedBadge(L"class_", 12)));

        RankOperationOutcome outcome = s.restore();
        EXPECT_EQ(outcome.kind, Kind::RestoreFailed);
        EXPECT_EQ(outcome.iconKind, 16);
        EXPECT_TRUE(contains(outcome.message, toUtf8(backup))) << outcome.message;
        EXPECT_TRUE(contains(outcome.message, "已损坏或缺失")) << outcome.message;
        EXPECT_EQ(s.clientFiles(), clientBefore);
        EXPECT_EQ(s.storeFiles(), storeBefore);

        // A switch that would rely on that backup is refused as well.
        outcome = s.switchRank("12", "50");
        EXPECT_EQ(outcome.kind, Kind::SwitchFailed);
        EXPECT_TRUE(contains(outcome.message, "已损坏")) << outcome.message;
        EXPECT_EQ(s.clientFiles(), clientBefore);
        EXPECT_EQ(s.storeFiles(), storeBefore);
        EXPECT_TRUE(s.archiver.calls().empty());
    }
}

TEST(BackupStoreDamage, AnUnreadableManifestIsNeverUsed) {
    struct Case {
        const char* name;
        std::string (*spoil)(const std::string& manifest);
    } cases[] = {
        {"not a manifest", [](const std::string&) { return std::string("garbage\r\n"); }},
        {"empty", [](const std::string&) { return std::string(); }},
        {"cut off in a line", [](const std::string& m) { return m.substr(0, m.size() - 40); }},
        {"a hash that is not hex",
         [](const std::string& m) {
             std::string spoiled = m;
             spoiled[spoiled.size() - 5] = 'z';
             return spoiled;
         }},
        {"another client's",
         [](const std::string& m) {
             std::string spoiled = m;
             const size_t at = spoiled.find("client\t") + 7;
             spoiled.insert(at, "D:\\other\\");
             return spoiled;
         }},
        {"a path leaving the client folder",
         [](const std::string& m) {
             std::string spoiled = m;
             const size_t at = spoiled.find("file\trez") + 5;
             spoiled.insert(at, "..\\..\\");
             return spoiled;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        ASSERT_EQ(s.switchRank("12", "37").kind, Kind::Switched);
        const std::wstring manifest = s.store().manifestPath();
        writeFile(manifest, c.spoil(readFile(manifest)));
        const auto clientBefore = s.clientFiles();
        const auto storeBefore = s.storeFiles();

        EXPECT_EQ(s.store().state(), BackupStore::State::Unreadable);
        EXPECT_EQ(s.store().originalBytes(relativeBadge(L"class_", 12)), std::nullopt);

        RankOperationOutcome outcome = s.restore();
        EXPECT_EQ(outcome.kind, Kind::RestoreFailed);
        EXPECT_EQ(outcome.iconKind, 16);
        EXPECT_TRUE(contains(outcome.message, "备份记录 " + toUtf8(manifest) + " 无法使用"))
            << outcome.message;
        outcome = s.switchRank("13", "50");
        EXPECT_EQ(outcome.kind, Kind::SwitchFailed);
        EXPECT_TRUE(outcome.message.starts_with("军衔切换失败：无法备份原文件")) << outcome.message;

        EXPECT_EQ(s.clientFiles(), clientBefore);
        EXPECT_EQ(s.storeFiles(), storeBefore);
        EXPECT_TRUE(s.archiver.calls().empty()) << "the archive is not a way around the store";
    }
}

// The client running, holding a badge file open without sharing: the restore changes
// nothing, names the file and keeps the store whole; once the file is free it succeeds.
TEST(BackupStoreRestore, AFileHeldOpenStopsTheWholeRestore) {
    for (const DWORD access : {DWORD(GENERIC_READ), DWORD(GENERIC_READ | GENERIC_WRITE)}) {
        Scene s;
        const auto installed = s.clientFiles();
        ASSERT_EQ(s.switchRank("12", "37").kind, Kind::Switched);
        ASSERT_EQ(s.switchRank("20", "50").kind, Kind::Switched);
        const auto clientBefore = s.clientFiles();
        const auto storeBefore = s.storeFiles();
        {
            skinui::UniqueFile holder(::CreateFileW(s.client.badge(L"class_", 20).c_str(), access,
                                                    0, nullptr, OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(holder);
            const RankOperationOutcome outcome = s.restore();
            EXPECT_EQ(outcome.kind, Kind::RestoreFailed);
            EXPECT_EQ(outcome.iconKind, 16);
            EXPECT_TRUE(contains(outcome.message, toUtf8(s.client.badge(L"class_", 20))))
                << outcome.message;
        }
        EXPECT_EQ(s.clientFiles(), clientBefore);
        EXPECT_EQ(s.storeFiles(), storeBefore);

        // Read-only for a moment (shared for reading only): the same.
        {
            skinui::UniqueFile holder(::CreateFileW(s.client.badge(L"sclass_", 12).c_str(),
                                                    GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                    OPEN_EXISTING, 0, nullptr));
            const RankOperationOutcome outcome = s.restore();
            EXPECT_EQ(outcome.kind, Kind::RestoreFailed);
            EXPECT_TRUE(contains(outcome.message, toUtf8(s.client.badge(L"sclass_", 12))))
                << outcome.message;
        }
        EXPECT_EQ(s.clientFiles(), clientBefore);
        EXPECT_EQ(s.storeFiles(), storeBefore);

        EXPECT_EQ(s.restore().message, kRestored);
        EXPECT_EQ(s.clientFiles(), installed);
        EXPECT_TRUE(s.storeFiles().empty());
    }
}

// Left-over files in the store folder (a switch cut off after writing its backups) are
// not named by the manifest; the next successful switch removes them. A journal (and
// everything while one exists) is left for the recovery.
TEST(BackupStoreSwitch, StraysInTheStoreFolderAreRemovedButNotAJournal) {
    Scene s;
    ASSERT_EQ(s.switchRank("12", "37").kind, Kind::Switched);
    const std::wstring folder = s.store().folder();
    const auto tidy = snapshot(folder);
    ASSERT_EQ(tidy.size(), 4u);
    auto addStrays = [&] {
        writeFile(folder + L"\\class_99.tga-0123456789abcdef.orig", std::string("stray"));
        writeFile(folder + L"\\ytk1A2B.tmp", std::string("stray"));
    };
    addStrays();
    ASSERT_EQ(s.switchRank("12", "50").kind, Kind::Switched);
    EXPECT_EQ(snapshot(folder).size(), 4u);

    addStrays();
    writeFile(folder + L"\\journal", std::string("unfinished"));
    BackupStore store = s.store();
    store.removeStrays();
    EXPECT_EQ(snapshot(folder).size(), 7u) << "nothing is tidied while a journal exists";
    ::DeleteFileW((folder + L"\\journal").c_str());
    store.removeStrays();
    EXPECT_EQ(snapshot(folder).size(), 4u);
    EXPECT_TRUE(exists(store.manifestPath()));
}

// Another copy of the program in the middle of a switch: it holds the store's lock and
// has written a new backup that neither the manifest nor a journal names yet. Recovering
// the stores at start-up must not take that backup for a stray, and a switch or a restore
// of the same client must not start.
TEST(BackupStoreLock, AStoreAnotherCopyWorksOnIsLeftAlone) {
    Scene s;
    ASSERT_EQ(s.switchRank("12", "37").kind, Kind::Switched);
    const std::wstring folder = s.store().folder();
    const std::wstring freshBackup = folder + L"\\class_5.tga-00112233445566778899aabb.orig";
    const auto clientBefore = s.clientFiles();
    {
        const StoreLock otherCopy = StoreLock::take(folder);
        ASSERT_TRUE(otherCopy.held()) << otherCopy.error();
        writeFile(freshBackup, s.client.installedBadge(L"class_", 5));
        EXPECT_EQ(StoreLock::take(folder).state(), StoreLock::State::Busy);

        recoverAllStores(s.root.path());
        EXPECT_TRUE(exists(freshBackup)) << "the other copy's new backup was deleted";

        const RankOperationOutcome switched = s.switchRank("5", "37");
        EXPECT_EQ(switched.kind, Kind::SwitchFailed);
        EXPECT_EQ(switched.iconKind, 16);
        EXPECT_TRUE(contains(switched.message, "另一个云梯助手正在修改这个客户端的文件"))
            << switched.message;
        const RankOperationOutcome restored = s.restore();
        EXPECT_EQ(restored.kind, Kind::RestoreFailed);
        EXPECT_TRUE(contains(restored.message, "另一个云梯助手正在修改这个客户端的文件"))
            << restored.message;
        EXPECT_EQ(s.clientFiles(), clientBefore) << "nothing in the client changed";
        EXPECT_TRUE(exists(freshBackup));
    }

    // Released (the other copy was cut off before its replacement): the backup is a stray
    // now, and the store works again.
    EXPECT_FALSE(exists(folder + L"\\store.lock")) << "the lock file goes with the lock";
    recoverAllStores(s.root.path());
    EXPECT_FALSE(exists(freshBackup));
    EXPECT_EQ(s.switchRank("5", "37").kind, Kind::Switched);
    const RankOperationOutcome restored = s.restore();
    EXPECT_EQ(restored.kind, Kind::Restored) << restored.message;
    EXPECT_FALSE(exists(folder)) << "an emptied store goes once its lock is released";
}

// No store for the client: the stock archive is extracted; with no archiver registered
// our own reader does it, over every archive file, all or nothing.
TEST(RestoreWithoutStore, OwnReaderExtractsTheArchiveWhenNoArchiverIsRegistered) {
    ArchiverRegistration none;
    TempFolder root;
    StockClient client(L"游戏 客户端 CF");
    // Files changed, a file and a whole folder tree missing.
    writeFile(client.badge(L"BigClass_", 2), std::string("changed"));
    ::DeleteFileW(client.badge(L"class_", 7).c_str());
    removeTree(client.ui() + L"\\class\\VIP_2ND");
    writeFile(client.ui() + L"\\mine.txt", std::string("not the archive's"));
    ::DeleteFileW(toWide(std::string(kArchiveDropPath)).c_str());

    const RankOperationOutcome outcome = restoreBadges(client.dir(), root.path());

    EXPECT_EQ(outcome.kind, Kind::Restored) << outcome.message;
    EXPECT_EQ(outcome.message, kRestored);
    EXPECT_EQ(outcome.iconKind, 64);
    auto expected = client.stock();
    expected[L"mine.txt"] = "not the archive's";
    EXPECT_EQ(snapshot(client.ui()), expected);
    EXPECT_TRUE(exists(toWide(std::string(kArchiveDropPath)))) << "the archive was dropped";
    EXPECT_TRUE(snapshot(root.path()).empty());
}

TEST(RestoreWithoutStore, OwnReaderChangesNothingWhenAFileIsHeldOrTheArchiveIsBad) {
    ArchiverRegistration none;
    TempFolder root;
    StockClient client(L"游戏 客户端 CF");
    writeFile(client.badge(L"BigClass_", 2), std::string("changed"));
    removeTree(client.ui() + L"\\class\\VIP_2ND");
    const auto before = snapshot(client.path());
    {
        skinui::UniqueFile holder(::CreateFileW(client.badge(L"BigClass_", 2).c_str(), GENERIC_READ,
                                                0, nullptr, OPEN_EXISTING, 0, nullptr));
        const RankOperationOutcome outcome = restoreBadges(client.dir(), root.path());
        EXPECT_EQ(outcome.kind, Kind::RestoreFailed);
        EXPECT_EQ(outcome.iconKind, 16);
        EXPECT_TRUE(contains(outcome.message, toUtf8(client.badge(L"BigClass_", 2))))
            << outcome.message;
    }
    EXPECT_EQ(snapshot(client.path()), before);
    EXPECT_FALSE(exists(client.ui() + L"\\class\\VIP_2ND")) << "folders made for it went again";

    // Whatever stands at the drop path stays; here it is no archive.
    const std::wstring drop = toWide(std::string(kArchiveDropPath));
    writeFile(drop, std::string("not an archive"));
    const RankOperationOutcome outcome = restoreBadges(client.dir(), root.path());
    EXPECT_EQ(outcome.kind, Kind::RestoreFailed);
    EXPECT_TRUE(contains(outcome.message, std::string(kArchiveDropPath))) << outcome.message;
    EXPECT_EQ(snapshot(client.path()), before);
    EXPECT_EQ(readFile(drop), "not an archive");
    ::DeleteFileW(drop.c_str());
}

// ---- A switch or a restore cut off at any point, and the next start ----

// Runs the crash helper (beside this test program) on `scene`: the switch 12 -> 50 or the
// restore, ending itself right after its k-th change on disk. Returns its exit code.
DWORD runCutOff(const Scene& scene, const std::wstring& operation, unsigned step) {
    std::wstring line = L"\"" + programFolder() + L"\\replacement_crash_helper.exe\" " + operation +
                        L" \"" + scene.client.path() + L"\" \"" + scene.root.path() + L"\" ";
    if (operation == L"switch")
        line += L"12 50 ";
    return runProgram(line + std::to_wstring(step));
}

// The helper's exit codes: ran to its end, failed, or cut itself off (100 + step kind).
constexpr DWORD kHelperFinished = 0;
constexpr DWORD kHelperCutOff = 100;

// Cuts `operation` off after each of its changes on disk in turn, on a fresh scene made
// ready by `prepare`, until it runs to its end. After each cut, what the next start does
// (recoverAllStores) must leave the client exactly as before or exactly as after the
// operation, with nothing of ours beside its files, and the store consistent with it: it
// holds originals exactly when the client is not genuine, and a restore then brings the
// genuine files back and leaves an empty store root.
void cutOffAtEveryStep(const std::wstring& operation,
                       const std::function<void(const Scene&)>& prepare) {
    std::map<std::wstring, std::string> before, after, genuine;
    {
        Scene reference;
        genuine = reference.clientFiles();
        prepare(reference);
        before = reference.clientFiles();
        const RankOperationOutcome outcome =
            operation == L"switch" ? reference.switchRank("12", "50") : reference.restore();
        ASSERT_TRUE(outcome.succeeded()) << outcome.message;
        after = reference.clientFiles();
        ASSERT_NE(before, after);
    }
    bool sawBefore = false, sawAfter = false;
    for (unsigned step = 1; step < 60; ++step) {
        SCOPED_TRACE(toUtf8(operation) + " cut off after change " + std::to_string(step));
        Scene scene;
        prepare(scene);
        const DWORD code = runCutOff(scene, operation, step);
        if (code == kHelperFinished) {
            EXPECT_EQ(scene.clientFiles(), after);
            EXPECT_TRUE(sawBefore && sawAfter) << "every cut ended on the same side";
            return;
        }
        ASSERT_GE(code, kHelperCutOff) << "the helper failed";

        recoverAllStores(scene.root.path());
        const auto state = scene.clientFiles();
        const bool isBefore = state == before, isAfter = state == after;
        EXPECT_TRUE(isBefore || isAfter) << "the client is half-changed or holds our files";
        sawBefore = sawBefore || isBefore;
        sawAfter = sawAfter || isAfter;
        const BackupStore store = scene.store();
        EXPECT_FALSE(exists(store.journalPath()));
        EXPECT_NE(store.state(), BackupStore::State::Unreadable) << store.problem();

        // Whenever the client is not its genuine self, the store holds what brings it back.
        EXPECT_EQ(store.holdsOriginals(), state != genuine);
        if (store.holdsOriginals()) {
            const RankOperationOutcome restored = scene.restore();
            EXPECT_EQ(restored.kind, Kind::Restored) << restored.message;
            EXPECT_EQ(scene.clientFiles(), genuine);
        }
        EXPECT_TRUE(scene.storeFiles().empty()) << "a backup or temporary file was left over";
    }
    ADD_FAILURE() << "the operation never ran to its end";
}

TEST(CutOff, ASwitchEndsAllBeforeOrAllAfterAtTheNextStart) {
    // A first switch (nothing kept yet) and a second one over the same rank (originals
    // kept, the manifest rewritten).
    cutOffAtEveryStep(L"switch", [](const Scene&) {});
    cutOffAtEveryStep(L"switch", [](const Scene& scene) {
        ASSERT_EQ(scene.switchRank("12", "37").kind, Kind::Switched);
    });
}

TEST(CutOff, ARestoreEndsAllBeforeOrAllAfterAtTheNextStart) {
    cutOffAtEveryStep(L"restore", [](const Scene& scene) {
        ASSERT_EQ(scene.switchRank("12", "37").kind, Kind::Switched);
        ASSERT_EQ(scene.switchRank("7", "50").kind, Kind::Switched);
    });
}

// A present-rank file that changed after the tool wrote it (a game update) is the
// client's own file now: a second switch keeps it as the original in place of the stale
// one, so nothing genuine is lost and a restore brings back what the game last shipped.
TEST(BackupStoreSwitch, AFileUpdatedSinceTheLastSwitchBecomesTheKeptOriginal) {
    Scene scene;
    ASSERT_EQ(scene.switchRank("12", "37").kind, Kind::Switched);
    const std::wstring updated = scene.client.badge(L"class_", 12);
    writeFile(updated, std::string("the game's update of class_12"));
    const auto beforeSecondSwitch = scene.clientFiles();

    ASSERT_EQ(scene.switchRank("12", "50").kind, Kind::Switched);
    EXPECT_EQ(readFile(updated), scene.client.installedBadge(L"class_", 50));
    const BackupStore store = scene.store();
    const auto kept = store.originalBytes(relativeBadge(L"class_", 12));
    ASSERT_TRUE(kept);
    EXPECT_EQ(std::string(kept->begin(), kept->end()), "the game's update of class_12");
    EXPECT_EQ(scene.storeFiles().size(), 4u) << "the stale original's backup went";

    EXPECT_EQ(scene.restore().kind, Kind::Restored);
    auto expected = beforeSecondSwitch;
    for (const wchar_t* kind : {L"BigClass_", L"sclass_"})
        expected[relativeBadge(kind, 12)] = scene.client.installedBadge(kind, 12);
    EXPECT_EQ(scene.clientFiles(), expected);
    EXPECT_TRUE(scene.storeFiles().empty());
}

} // namespace
