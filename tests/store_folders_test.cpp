// Where the backups live: one store per client folder however the folder is reached (a
// second drive letter, a symbolic link, another case) or wherever it moved; a program folder
// that only the program's own accounts can change; links in the store never followed.
//
// Under Wine a second drive letter and a link are made with the system's ln (see
// support/folder_links.h). Wine keeps no access lists: the owner and permission checks are
// tested as far as Wine shows them (a folder writable by all); what only Windows can show
// (a folder owned by another account, a protected access list) is checked on Windows only.

#include "app/badges/file_io.h"
#include "app/badges/rank_files.h"
#include "app/badges/store/backup_store.h"
#include "app/badges/store/folder_identity.h"
#include "app/badges/store/store_locator.h"
#include "app/badges/store/store_lock.h"
#include "app/badges/store/store_recovery.h"
#include "app/badges/store/store_root.h"
#include "skinui/text_conversion.h"
#include "support/client_fixtures.h"
#include "support/folder_links.h"
#include "support/store_scene.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>

using namespace yunti;
using namespace testing_support;
using Kind = RankOperationOutcome::Kind;
using skinui::toUtf8;

namespace {

constexpr char kRestored[] = "还原成功!已将全部军衔图标重置";

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::wstring leafOf(const std::wstring& path) {
    return path.substr(path.find_last_of(L'\\') + 1);
}

std::wstring parentOf(const std::wstring& path) {
    return path.substr(0, path.find_last_of(L'\\'));
}

std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// ---- One client, one store ----

// The client folder reached as it is, in upper case, with a trailing backslash, through a
// second drive letter and through a symbolic link: one identity, one store, one lock.
TEST(OneClientOneStore, EverySpellingOfTheFolderFindsTheSameStoreAndLock) {
    StoreScene s;
    SecondDriveLetter drive(parentOf(s.client.path()));
    ASSERT_TRUE(drive.made());
    TempFolder links;
    const std::wstring link = links / L"链接 客户端";
    ASSERT_TRUE(makeSymbolicLink(link, s.client.path()));
    std::wstring upper = s.client.path();
    ::CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    const std::wstring spellings[] = {s.client.path(), upper, s.client.path() + L"\\",
                                      drive.drive() + L"\\" + leafOf(s.client.path()), link};

    ASSERT_EQ(s.switchRank("12", "37").kind, Kind::Switched);
    const std::wstring folder = s.storeFolder();
    for (const std::wstring& spelling : spellings) {
        SCOPED_TRACE(toUtf8(spelling));
        const auto identity = folderIdentity(spelling);
        ASSERT_TRUE(identity.has_value());
        EXPECT_TRUE(identity->sameFolderAs(*folderIdentity(s.client.path())));
        EXPECT_EQ(locateStore(spelling, s.root(), clientRules()).folder, folder);
    }
    // A second copy of the program at work through one spelling holds the lock for all.
    const StoreLock otherCopy = StoreLock::take(folder);
    ASSERT_TRUE(otherCopy.held());
    for (const std::wstring& spelling : spellings) {
        s.spelling = spelling;
        const RankOperationOutcome outcome = s.switchRank("13", "50");
        EXPECT_EQ(outcome.kind, Kind::SwitchFailed) << toUtf8(spelling);
        EXPECT_TRUE(contains(outcome.message, "另一个云梯助手正在修改这个客户端的文件"))
            << outcome.message;
    }
}

// Switched through one spelling, restored through a second drive letter for the same
// folder: the restore finds the store and brings the genuine files back (it asks nothing
// and runs no archive). Switched again through the second spelling, the genuine files stay
// the originals, not the tool's own earlier output.
TEST(OneClientOneStore, ASwitchAndARestoreThroughTwoSpellingsMeetInOneStore) {
    StoreScene s;
    SecondDriveLetter drive(parentOf(s.client.path()));
    ASSERT_TRUE(drive.made());
    const std::wstring other = drive.drive() + L"\\" + leafOf(s.client.path());
    const auto genuine = s.clientFiles();

    ASSERT_EQ(s.switchRank("12", "37").kind, Kind::Switched);
    s.spelling = other;
    RankOperationOutcome outcome = s.restore();
    EXPECT_EQ(outcome.kind, Kind::Restored) << outcome.message;
    EXPECT_EQ(outcome.message, kRestored);
    EXPECT_EQ(s.clientFiles(), genuine);
    EXPECT_TRUE(s.questions.empty());
    EXPECT_TRUE(s.archiver.calls().empty());

    s.spelling.clear();
    ASSERT_EQ(s.switchRank("12", "37").kind, Kind::Switched);
    s.spelling = other;
    ASSERT_EQ(s.switchRank("12", "50").kind, Kind::Switched);
    for (const wchar_t* kind : {L"BigClass_", L"class_", L"sclass_"})
        EXPECT_EQ(s.store().originalBytes(std::wstring(L"rez\\UI\\class\\") + kind + L"12.tga"),
                  bytesOf(s.genuine(kind, 12)))
            << toUtf8(kind);
    s.spelling.clear();
    outcome = s.restore();
    EXPECT_EQ(outcome.kind, Kind::Restored) << outcome.message;
    EXPECT_EQ(s.clientFiles(), genuine);
    // Both spellings are on record, for people.
    const std::string manifest = [&] {
        const BackupStore store = s.store();
        return readFile(store.manifestPath());
    }();
    EXPECT_TRUE(contains(manifest, "\t" + toUtf8(other) + "\r\n")) << manifest;
}

// The client folder renamed, or copied elsewhere and the old one deleted (a reinstall that
// kept the files): no store records the new folder, but the store of the old one, whose
// folder holds no client any more, holds what the tool wrote there. It is used, the player
// is told where the client was, and the genuine files come back.
TEST(OneClientOneStore, AClientFolderThatMovedFindsItsStore) {
    for (const bool copied : {false, true}) {
        SCOPED_TRACE(copied ? "copied elsewhere, the old folder deleted" : "renamed");
        StoreScene s;
        const auto genuine = s.clientFiles();
        ASSERT_EQ(s.switchRank("12", "37").kind, Kind::Switched);
        const auto switched = s.clientFiles();
        const std::wstring moved = parentOf(s.client.path()) + L"\\搬走的 客户端";
        if (copied) {
            for (const auto& [path, bytes] : switched) {
                testing_support::makeFolders(parentOf(moved + L"\\" + path));
                writeFile(moved + L"\\" + path, bytes);
            }
            removeTree(s.client.path());
        } else {
            ASSERT_TRUE(::MoveFileW(s.client.path().c_str(), moved.c_str()));
        }
        s.spelling = moved;

        const RankOperationOutcome outcome = s.restore();

        EXPECT_EQ(outcome.kind, Kind::Restored) << outcome.message;
        EXPECT_TRUE(contains(outcome.message, "这个客户端原先在 " + toUtf8(s.client.path())))
            << outcome.message;
        EXPECT_EQ(snapshot(moved), genuine);
        EXPECT_TRUE(s.questions.empty());
        removeTree(moved);
    }
}

// Another client that happens to hold what the tool wrote in the first one is not the first
// one's: that client's folder is still there, so its store is never used for the second.
TEST(OneClientOneStore, AnotherClientsStoreIsNeverUsed) {
    StoreScene s;
    ASSERT_EQ(s.switchRank("12", "37").kind, Kind::Switched);
    StockClient second(L"另一个 客户端", StockClient::Badges::Genuine);
    for (const wchar_t* kind : {L"BigClass_", L"class_", L"sclass_"})
        writeFile(second.badge(kind, 12), s.genuine(kind, 37));
    const auto secondBefore = snapshot(second.path());
    const auto storeBefore = s.storeFiles();

    EXPECT_NE(locateStore(second.path(), s.root(), clientRules()).folder, s.storeFolder());
    s.spelling = second.path();
    s.answer = false;
    const RankOperationOutcome outcome = s.restore();
    EXPECT_EQ(outcome.kind, Kind::Cancelled) << outcome.message;
    EXPECT_EQ(s.questions.size(), 1u) << "the second client has no records: the stock reset asks";
    EXPECT_EQ(snapshot(second.path()), secondBefore);
    EXPECT_TRUE(stillKept(storeBefore, s.storeFiles()));
}

// A file system gives a deleted client's folder number to a new folder (under Wine every
// new folder may get one), so the deleted client's store carries the new folder's name.
// Once the new client holds what the tool wrote in the old one, its own store, which
// records its folder, is still the one used: the old client's originals never go into it.
TEST(OneClientOneStore, TheStoreThatRecordsTheFolderWinsOverAMovedClientsStore) {
    StoreScene s;
    const auto genuine = s.clientFiles();
    StockClient old(L"旧的 客户端", StockClient::Badges::Genuine);
    for (const wchar_t* kind : {L"BigClass_", L"class_", L"sclass_"}) {
        std::string own = s.genuine(kind, 12);
        own.back() ^= 0x33;
        writeFile(old.badge(kind, 12), own);
    }
    s.spelling = old.path();
    ASSERT_EQ(s.switchRank("12", "37").kind, Kind::Switched);
    const std::wstring oldStore = s.storeFolder();
    s.spelling.clear();
    removeTree(old.path());
    const std::wstring reused =
        storeRootInUse(s.root()) + L"\\" + folderIdentity(s.client.path())->key();
    ASSERT_TRUE(::MoveFileW(oldStore.c_str(), reused.c_str()));

    ASSERT_EQ(s.switchRank("12", "37").kind, Kind::Switched);
    const StoreLocation location = locateStore(s.client.path(), s.root(), clientRules());
    EXPECT_EQ(location.folder, reused + L"-2");
    EXPECT_EQ(location.found, StoreLocation::Found::ByIdentity);
    const RankOperationOutcome outcome = s.restore();
    EXPECT_EQ(outcome.kind, Kind::Restored) << outcome.message;
    EXPECT_FALSE(contains(outcome.message, "原先在")) << outcome.message;
    for (const wchar_t* kind : {L"BigClass_", L"class_", L"sclass_"})
        EXPECT_TRUE(readFile(s.client.badge(kind, 12)) == s.genuine(kind, 12)) << toUtf8(kind);
    EXPECT_TRUE(s.clientFiles() == genuine);
}

// ---- The program's folder ----

// The program's folder is made by the program, protected; on Windows its access list is
// its own (nothing inherited from ProgramData) and lets no standard user write.
TEST(StoreRoot, TheProgramsFolderIsMadeProtected) {
    StoreScene s;
    ASSERT_EQ(s.switchRank("12", "37").kind, Kind::Switched);
    const std::wstring programFolder = s.programData / L"Yunti";
    EXPECT_EQ(trustOf(programFolder, true), Trust::Trusted);
    EXPECT_EQ(trustOf(s.root(), true), Trust::Trusted);
    EXPECT_EQ(trustOf(s.storeFolder(), true), Trust::Trusted);
    if (underWine())
        return; // Wine keeps no access lists: the rest only Windows can show
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL dacl = nullptr;
    ASSERT_EQ(::GetNamedSecurityInfoW(programFolder.c_str(), SE_FILE_OBJECT,
                                      DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                                      &descriptor),
              ERROR_SUCCESS);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ::GetSecurityDescriptorControl(descriptor, &control, &revision);
    EXPECT_TRUE(control & SE_DACL_PROTECTED);
    ::LocalFree(descriptor);
}

// A program folder (or stores' root) that others may write to is never used: it is moved
// aside as it stands, a protected one is made, the stores in it are copied over checked,
// and the player is told where the old one is; the client's genuine files still come back.
// One that is a link is neither followed nor touched: the program uses the next name.
TEST(StoreRoot, AnUntrustedFolderIsSetAsideAndItsStoresCopied) {
    struct Case {
        const char* name;
        bool stores; // whether the untrusted folder holds this client's store
        std::function<void(StoreScene&, const std::wstring& victim)> spoil;
        const char* said;
    } cases[] = {
        {"the program's folder writable by everyone", true,
         [](StoreScene& s, const std::wstring&) {
             ASSERT_TRUE(makeWritableByAll(s.programData / L"Yunti"));
         },
         "允许非管理员帐户写入"},
        {"the stores' root writable by everyone", true,
         [](StoreScene& s, const std::wstring&) { ASSERT_TRUE(makeWritableByAll(s.root())); },
         "允许非管理员帐户写入"},
        {"the program's folder a link to another folder", false,
         [](StoreScene& s, const std::wstring& victim) {
             s.answer = false; // the stock reset for a client whose store is gone: no
             removeTree(s.programData / L"Yunti");
             ASSERT_TRUE(makeSymbolicLink(s.programData / L"Yunti", victim));
         },
         "是一个链接（重解析点），不是云梯自己的文件夹，已原样保留，备份改存在 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreScene s;
        TempFolder victim(L"别人的 文件夹");
        writeFile(victim / L"一.txt", std::string("one"));
        testing_support::makeFolders(victim / L"backups\\0123456789abcdef0123456789abcdef");
        writeFile(victim / L"backups\\0123456789abcdef0123456789abcdef\\manifest.txt",
                  std::string("planted"));
        const auto victimBefore = snapshot(victim.path());
        const auto genuine = s.clientFiles();
        ASSERT_EQ(s.switchRank("12", "37").kind, Kind::Switched);
        c.spoil(s, victim.path());
        const auto programDataBefore = snapshot(s.programData.path());

        const RankOperationOutcome outcome = s.restore();

        EXPECT_TRUE(contains(outcome.message, c.said)) << outcome.message;
        EXPECT_EQ(snapshot(victim.path()), victimBefore) << "the link was followed";
        if (c.stores) {
            EXPECT_TRUE(contains(outcome.message, "为安全起见已原样移到")) << outcome.message;
            EXPECT_EQ(outcome.kind, Kind::Restored) << outcome.message;
            EXPECT_TRUE(contains(outcome.message, "已检查并复制到新的备份文件夹"))
                << outcome.message;
            EXPECT_EQ(s.clientFiles(), genuine);
            // Everything that was there is still there, under the set-aside name.
            const auto after = snapshot(s.programData.path());
            size_t found = 0;
            for (const auto& [path, bytes] : programDataBefore)
                for (const auto& [later, laterBytes] : after)
                    if (later.find(L".set-aside-") != std::wstring::npos &&
                        later.ends_with(leafOf(path)) && laterBytes == bytes) {
                        ++found;
                        break;
                    }
            EXPECT_EQ(found, programDataBefore.size());
        } else {
            EXPECT_TRUE(isReparsePoint(s.programData / L"Yunti")) << "the link is left as it was";
            EXPECT_EQ(storeRootInUse(s.root()), s.programData / L"Yunti-2\\backups");
        }
        const std::wstring root = storeRootInUse(s.root());
        EXPECT_EQ(trustOf(folderOf(root), true), Trust::Trusted);
        EXPECT_EQ(trustOf(root, true), Trust::Trusted);
    }
}

// ---- Links inside the stores' root ----

// A link under the stores' root, named like a store, pointing at a folder with files: the
// start-up recovery never follows it, and nothing in that folder is touched. A client
// whose store folder is such a link keeps its backups under the next name; the link stays.
TEST(StoreLinks, ALinkUnderTheRootIsNeverFollowed) {
    StoreScene s;
    ASSERT_EQ(s.switchRank("1", "2").kind, Kind::Switched); // the root stands
    TempFolder victim(L"别人的 文件夹");
    for (const wchar_t* name : {L"一.txt", L"二.orig", L"journal"})
        writeFile(victim / name, std::string("not the program's"));
    const auto victimBefore = snapshot(victim.path());
    const std::wstring planted = s.root() + L"\\0123456789abcdef0123456789abcdef";
    ASSERT_TRUE(makeSymbolicLink(planted, victim.path()));
    ASSERT_TRUE(isReparsePoint(planted)) << "Wine shows a Unix link to a folder as one";

    EXPECT_TRUE(recoverAllStores(s.root()).empty());
    EXPECT_EQ(snapshot(victim.path()), victimBefore);
    EXPECT_TRUE(exists(planted));

    // The client's own store folder, replaced by a link: left as it is, the store goes to
    // the next name.
    const std::wstring folder = s.storeFolder();
    removeTree(folder);
    ASSERT_TRUE(makeSymbolicLink(folder, victim.path()));
    const RankOperationOutcome outcome = s.switchRank("12", "37");
    EXPECT_EQ(outcome.kind, Kind::Switched) << outcome.message;
    EXPECT_EQ(snapshot(victim.path()), victimBefore);
    EXPECT_TRUE(isReparsePoint(folder));
    EXPECT_EQ(s.storeFolder(), folder + L"-2");
    EXPECT_TRUE(isPlainFolder(s.storeFolder()));
    EXPECT_EQ(s.store().originalBytes(L"rez\\UI\\class\\class_12.tga"),
              bytesOf(s.genuine(L"class_", 12)));
}

// A link inside a store where its kept files belong: nothing is written through it or read
// from it; the switch stops before the client changes.
TEST(StoreLinks, ALinkInsideAStoreIsNeverFollowed) {
    StoreScene s;
    ASSERT_EQ(s.switchRank("12", "37").kind, Kind::Switched);
    TempFolder victim(L"别人的 文件夹");
    writeFile(victim / L"一.txt", std::string("not the program's"));
    const std::wstring kept = s.storeFolder() + L"\\kept";
    removeTree(kept);
    ASSERT_TRUE(makeSymbolicLink(kept, victim.path()));
    const auto victimBefore = snapshot(victim.path());
    const auto clientBefore = s.clientFiles();

    const RankOperationOutcome outcome = s.switchRank("13", "50");

    EXPECT_EQ(outcome.kind, Kind::SwitchFailed) << outcome.message;
    EXPECT_TRUE(contains(outcome.message, "未作任何改动")) << outcome.message;
    EXPECT_EQ(s.clientFiles(), clientBefore);
    EXPECT_EQ(snapshot(victim.path()), victimBefore);
    EXPECT_TRUE(recoverAllStores(s.root()).empty());
    EXPECT_EQ(snapshot(victim.path()), victimBefore);
}

} // namespace
