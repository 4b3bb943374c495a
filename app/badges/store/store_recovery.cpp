#include "app/badges/store/store_recovery.h"

#include "app/badges/file_io.h"
#include "app/badges/stock_archive.h"
#include "app/badges/store/store_locator.h"
#include "app/badges/store/store_root.h"
#include "skinui/text_conversion.h"

#include <windows.h>

#include <optional>
#include <vector>

namespace yunti {

using skinui::toUtf8;

namespace {

// The path of `destination` below the client folder, under whichever spelling of the
// folder the store knows it was written through.
std::optional<std::wstring> relativeToClient(const std::wstring& destination,
                                             const BackupStore& store) {
    const std::wstring file = BackupStore::caseFolded(BackupStore::fullClientPath(destination));
    std::vector<std::wstring> spellings = store.clientPaths();
    spellings.push_back(store.clientPath());
    for (const std::wstring& spelling : spellings) {
        std::wstring prefix = BackupStore::caseFolded(BackupStore::fullClientPath(spelling));
        if (prefix.empty())
            continue;
        if (prefix.back() != L'\\')
            prefix += L'\\';
        if (file.size() > prefix.size() && file.starts_with(prefix))
            return BackupStore::fullClientPath(destination).substr(prefix.size());
    }
    // A store whose first change was cut off has no manifest yet, but its kept files name
    // the files they were kept for.
    for (const TrackedFile& tracked : store.files())
        if (file.ends_with(L"\\" + BackupStore::caseFolded(tracked.relativePath)))
            return tracked.relativePath;
    return std::nullopt;
}

} // namespace

StoreRecovery recoverStoreFolder(const StoreLock& lock, const std::wstring& clientPath,
                                 const ReplacementStepHook& hook) {
    StoreRecovery recovery;
    if (lock.state() == StoreLock::State::Busy) {
        recovery.outcome.kind = RecoveryOutcome::Kind::Busy;
        return recovery;
    }
    const std::wstring& folder = lock.folder();
    if (lock.state() == StoreLock::State::NoFolder || folder.empty() || !isPlainFolder(folder))
        return recovery;
    BackupStore store = BackupStore::open(folder, clientPath);

    // A file the game changed after the cut stays; the old file set aside beside it goes into
    // the store (the change kept it before it began, so normally it is there already): as
    // the tool's own output when it is what the tool last wrote, else as an original.
    const KeepSetAside keepSetAside = [&store](const std::wstring& destination,
                                               const std::wstring& aside) {
        const auto relative = relativeToClient(destination, store);
        std::vector<std::uint8_t> bytes;
        if (!relative || !readWholeFile(aside, bytes))
            return false;
        const auto digest = FileDigest::of(bytes);
        if (!digest)
            return false;
        const TrackedFile* file = store.find(*relative);
        if (file && file->keptWith(*digest))
            return true;
        const bool ours =
            file && file->change == TrackedFile::Change::Written && file->written == *digest;
        return !store.keep(*relative, bytes,
                           ours ? BackupStore::Role::Other : BackupStore::Role::Original);
    };
    recovery.outcome = recoverInterruptedReplacement(store.journalPath(), hook, keepSetAside);
    for (const std::wstring& path : recovery.outcome.keptNewer)
        recovery.notices.push_back("上次修改 " + displayPath(path) +
                                   " 时被中断，之后这个文件又被改动过（可能是游戏修复了它）。"
                                   "改动后的文件已保留，中断前的文件已保存到备份中。");
    if (!recovery.outcome.succeeded())
        return recovery;
    store.removeTemporaryFiles();
    removeStagingFolders(folder);
    return recovery;
}

std::vector<std::string> recoverAllStores(const std::wstring& root) {
    if (root.empty())
        return {};
    PreparedRoot prepared = prepareStoreRoot(root, false);
    std::vector<std::string> notices = std::move(prepared.notices);
    if (!prepared.usable) {
        if (!prepared.problem.empty())
            notices.push_back("无法检查备份文件夹：" + prepared.problem + "。");
        return notices;
    }
    for (const std::wstring& folder : storeFolders(prepared.root)) {
        // A store folder that is not the program's own is left alone here; a switch or
        // restore of its client sets it aside and says so.
        if (trustOf(folder, true) != Trust::Trusted)
            continue;
        const StoreRecovery recovery = recoverStoreFolder(StoreLock::take(folder));
        notices.insert(notices.end(), recovery.notices.begin(), recovery.notices.end());
    }
    return notices;
}

std::string describeRecoveryFailure(const RecoveryOutcome& outcome) {
    if (outcome.kind == RecoveryOutcome::Kind::Busy)
        return "另一个云梯助手正在修改这个客户端的文件，未作任何改动。请等它完成后再试。";
    std::string message = "上次被中断的修改未能完全恢复，未作任何改动。请关闭游戏后重试。";
    if (!outcome.unresolved.empty())
        message += "\n未能恢复的文件：";
    for (const std::wstring& path : outcome.unresolved)
        message += "\n" + displayPath(path);
    return message;
}

} // namespace yunti
