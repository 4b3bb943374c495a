#pragma once
// A client with its own badges (not the archive's, in a folder whose path has blanks and
// Chinese characters), a backup store root of its own and the stand-in archiver registered
// (a restore that should use the store must never call it), for the tests of the switch,
// the restore and the store. The stock reset's question is answered with `answer` and
// recorded.

#include "app/badges/rank_files.h"
#include "app/badges/store/backup_store.h"
#include "app/badges/store/store_locator.h"
#include "app/badges/store/store_root.h"
#include "support/client_fixtures.h"
#include "support/temp_folder.h"
#include "skinui/text_conversion.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct StoreScene {
    // Stands for ProgramData: the program makes its folder "Yunti" in it, and the stores'
    // root "Yunti\backups" in that.
    TempFolder programData{L"程序 数据"};
    StockClient client{L"游戏 客户端 CF", StockClient::Badges::Genuine};
    InstalledStandin archiver;
    bool answer = true;
    std::vector<std::string> questions;

    // The client reached through `folder` (another spelling of it) from here on; empty: its
    // own path.
    std::wstring spelling;
    std::wstring clientDir() const { return spelling.empty() ? client.path() : spelling; }

    std::wstring root() const { return programData / L"Yunti\\backups"; }
    std::wstring storeFolder() const {
        return yunti::locateStore(clientDir(), yunti::storeRootInUse(root()), yunti::clientRules())
            .folder;
    }
    yunti::BackupStore store() const {
        return yunti::BackupStore::open(storeFolder(), client.path());
    }
    yunti::RankOperationOutcome switchRank(const std::string& present,
                                           const std::string& target) const {
        return yunti::switchRank(clientDir(), present, target, root());
    }
    yunti::RankOperationOutcome restore() {
        return yunti::restoreBadges(
            clientDir(),
            [this](const std::string& question) {
                questions.push_back(question);
                return answer;
            },
            root());
    }
    // A badge file's bytes as the client was installed.
    std::string genuine(const wchar_t* kind, int rank) const {
        return client.installedBadge(kind, rank);
    }
    // Every file of the client and of the store root, by path below each.
    std::map<std::wstring, std::string> clientFiles() const { return snapshot(client.path()); }
    std::map<std::wstring, std::string> storeFiles() const { return snapshot(root()); }
};

// The files of a store root below its stores' kept\ folders: what was kept, by path.
inline std::map<std::wstring, std::string>
keptFiles(const std::map<std::wstring, std::string>& files) {
    std::map<std::wstring, std::string> kept;
    for (const auto& [path, bytes] : files)
        if (path.find(L"\\kept\\") != std::wstring::npos)
            kept[path] = bytes;
    return kept;
}

// Whether every kept file of `before` is still there, unchanged, in `after`.
inline ::testing::AssertionResult stillKept(const std::map<std::wstring, std::string>& before,
                                            const std::map<std::wstring, std::string>& after) {
    for (const auto& [path, bytes] : keptFiles(before)) {
        const auto found = after.find(path);
        if (found == after.end())
            return ::testing::AssertionFailure() << "kept file deleted: " << skinui::toUtf8(path);
        if (found->second != bytes)
            return ::testing::AssertionFailure() << "kept file changed: " << skinui::toUtf8(path);
    }
    return ::testing::AssertionSuccess();
}

} // namespace testing_support
