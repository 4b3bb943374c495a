#include "app/badges/rank_files.h"

#include "app/badges/file_io.h"
#include "app/badges/replacement/file_replacement.h"
#include "app/badges/store/store_recovery.h"
#include "app/badges/stock_archive.h"
#include "skinui/text_conversion.h"
#include "skinui/unique_handle.h"

#include <algorithm>
#include <array>
#include <vector>

namespace yunti {

using skinui::toUtf8;
using skinui::toWide;

namespace {

// An existing destination must be open-able for writing and deleting: this fails for a
// read-only file and for one that another program (the running client) holds without
// sharing. A missing destination is created by the switch, as a copy would.
bool destinationWritable(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return true;
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))
        return false;
    skinui::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return static_cast<bool>(file);
}

std::string switchFailure(std::string reason) {
    return "军衔切换失败：" + std::move(reason);
}

std::string restoreFailure(std::string reason) {
    return "还原失败：" + std::move(reason);
}

bool samePath(const std::wstring& a, const std::wstring& b) {
    return BackupStore::caseFolded(a) == BackupStore::caseFolded(b);
}

RankOperationOutcome describeSwitchFailure(const ReplacementFailure& failure,
                                           const std::wstring& manifest) {
    std::string message;
    if (samePath(failure.path, manifest))
        message = switchFailure("无法备份原文件：" +
                                describeReplacementFailure(failure, manifest, "文件未作改动"));
    else if (failure.step == ReplacementFailure::Step::Stage)
        message = switchFailure("无法写入 " + toUtf8(failure.path) + "，文件未作改动");
    else if (failure.notRestored.empty())
        message = switchFailure("无法替换 " + toUtf8(failure.path) + "，原文件均已恢复");
    else
        message = switchFailure("无法替换 " + toUtf8(failure.path) + "，且未能恢复 " +
                                toUtf8(failure.notRestored));
    return RankOperationOutcome::failure(RankOperationOutcome::Kind::SwitchFailed, message);
}

RankOperationOutcome backupFailure(const std::string& file, const std::string& reason) {
    return RankOperationOutcome::failure(
        RankOperationOutcome::Kind::SwitchFailed,
        switchFailure("无法备份原文件 " + file + "：" + reason + "，文件未作改动"));
}

} // namespace

RankOperationOutcome RankOperationOutcome::of(Kind kind) {
    switch (kind) {
    case Kind::ClientDirNotValid:
        return {kind, "请先选择游戏路径!", kIconError};
    case Kind::PresentRankMissing:
        return {kind, "请选择你当前军衔", kIconError};
    case Kind::TargetRankMissing:
        return {kind, "请选择要切换的军衔", kIconError};
    case Kind::Switched:
        return {kind, "军衔切换成功!", kIconInformation};
    case Kind::Restored:
        return {kind, "还原成功!已将全部军衔图标重置", kIconInformation};
    case Kind::RestoredPartly:
        return {kind, "还原完成，但有文件未还原", kIconExclamation};
    case Kind::SwitchFailed:
        return {kind, "军衔切换失败", kIconError};
    case Kind::RestoreFailed:
        return {kind, "还原失败", kIconError};
    }
    return {kind, {}, kIconError};
}

RankOperationOutcome RankOperationOutcome::failure(Kind kind, std::string message) {
    RankOperationOutcome outcome = of(kind);
    outcome.message = std::move(message);
    return outcome;
}

bool isClientDir(const std::string& clientDir) {
    return directorySearchFinds(toWide(clientDir + "\\QQLogin.exe"));
}

std::string badgeFilePath(std::string_view clientDir, std::string_view literal,
                          std::string_view rank) {
    std::string path;
    path.reserve(clientDir.size() + literal.size() + rank.size() + 4);
    path.append(clientDir).append(literal).append(rank).append(".tga");
    return path;
}

std::wstring badgeRelativePath(std::string_view literal, std::string_view rank) {
    while (!literal.empty() && literal.front() == '\\')
        literal.remove_prefix(1);
    return toWide(std::string(literal) + std::string(rank) + ".tga");
}

bool isRankNumber(std::string_view rank) {
    return !rank.empty() && rank.size() <= 3 &&
           std::all_of(rank.begin(), rank.end(), [](char c) { return c >= '0' && c <= '9'; });
}

RankOperationOutcome switchRank(const std::string& clientDir, const std::string& presentRank,
                                const std::string& targetRank, const std::wstring& storeRoot,
                                const ReplacementStepHook& stepHook) {
    using Kind = RankOperationOutcome::Kind;
    if (!isClientDir(clientDir))
        return RankOperationOutcome::of(Kind::ClientDirNotValid);
    if (presentRank.empty())
        return RankOperationOutcome::of(Kind::PresentRankMissing);
    if (targetRank.empty())
        return RankOperationOutcome::of(Kind::TargetRankMissing);
    // The rank texts become part of file names: anything but a rank number (the pickers
    // only ever write those; the hidden fields can be typed into) could name a file
    // outside the badge folder.
    for (const std::string* rank : {&presentRank, &targetRank})
        if (!isRankNumber(*rank))
            return RankOperationOutcome::failure(Kind::SwitchFailed,
                                                 switchFailure("“" + *rank + "”不是军衔编号"));

    // The target rank's files are the sources, the present rank's are overwritten.
    std::array<FileReplacement, std::size(kBadgePathLiterals)> replacements;
    for (size_t i = 0; i < replacements.size(); ++i) {
        const std::string source = badgeFilePath(clientDir, kBadgePathLiterals[i], targetRank);
        const std::wstring wideSource = toWide(source);
        if (!pathExists(wideSource))
            return RankOperationOutcome::failure(Kind::SwitchFailed,
                                                 switchFailure("找不到 " + source));
        if (!readWholeFile(wideSource, replacements[i].bytes))
            return RankOperationOutcome::failure(Kind::SwitchFailed,
                                                 switchFailure("无法读取 " + source));
    }
    for (size_t i = 0; i < replacements.size(); ++i) {
        const std::string destination =
            badgeFilePath(clientDir, kBadgePathLiterals[i], presentRank);
        replacements[i].destination = toWide(destination);
        if (!destinationWritable(replacements[i].destination))
            return RankOperationOutcome::failure(Kind::SwitchFailed,
                                                 switchFailure(destination + " 文件被占用或只读"));
    }

    // One copy of the program at a time works on this client's store, from here to the
    // last change (store_lock.h); a change cut off earlier is finished or undone first.
    const StoreLock lock = StoreLock::take(BackupStore(toWide(clientDir), storeRoot).folder(),
                                           StoreLock::Folder::MakeIfMissing);
    const RecoveryOutcome recovery = recoverStoreFolder(lock);
    if (!recovery.succeeded())
        return RankOperationOutcome::failure(Kind::SwitchFailed,
                                             switchFailure(describeRecoveryFailure(recovery)));

    // Originals first: the present rank's files go into the store (unless it holds their
    // originals already) and are on disk before anything in the client changes.
    BackupStore store(toWide(clientDir), storeRoot);
    if (store.state() == BackupStore::State::Unreadable)
        return backupFailure(toUtf8(replacements[0].destination),
                             "备份记录 " + toUtf8(store.manifestPath()) + " 无法使用（" +
                                 store.problem() + "）");
    std::array<std::wstring, std::size(kBadgePathLiterals)> relativePaths;
    for (size_t i = 0; i < replacements.size(); ++i) {
        relativePaths[i] = badgeRelativePath(kBadgePathLiterals[i], presentRank);
        const std::wstring& destination = replacements[i].destination;
        std::string problem;
        if (const BackupEntry* entry = store.find(relativePaths[i])) {
            std::vector<std::uint8_t> current;
            std::optional<FileDigest> digest;
            if (!store.readOriginal(*entry))
                problem = "已有的备份 " + toUtf8(store.backupPath(*entry)) + " 已损坏";
            else if (pathExists(destination) &&
                     (!readWholeFile(destination, current) || !(digest = FileDigest::of(current))))
                problem = "无法读取该文件";
            else if (digest && *digest != entry->lastWritten && *digest != entry->original) {
                // Changed since the tool wrote it: the file as it stands is the client's
                // own now, and the kept original is stale.
                if (auto failed = store.renewOriginal(relativePaths[i], current))
                    problem = *failed;
            }
        } else if (pathExists(destination)) {
            std::vector<std::uint8_t> current;
            if (!readWholeFile(destination, current))
                problem = "无法读取该文件";
            else if (auto failed = store.keepOriginal(relativePaths[i], current))
                problem = *failed;
        }
        // A destination that does not exist has no original to keep.
        if (!problem.empty()) {
            store.discardNewBackups();
            return backupFailure(toUtf8(destination), problem);
        }
    }
    for (size_t i = 0; i < replacements.size(); ++i) {
        if (!store.find(relativePaths[i]))
            continue;
        const auto written = FileDigest::of(replacements[i].bytes);
        if (!written) {
            store.discardNewBackups();
            return backupFailure(toUtf8(replacements[i].destination), "无法计算校验值");
        }
        store.recordWritten(relativePaths[i], *written);
    }

    // The three badge files and the manifest that records what was written there, as one
    // all-or-nothing step; the manifest comes last.
    std::vector<FileReplacement> files(replacements.begin(), replacements.end());
    const bool storeChanged = !store.entries().empty();
    if (storeChanged)
        files.push_back(store.manifestReplacement());
    // The journal lives in the store folder, which must stand even when there was nothing
    // to keep (a present rank without files).
    if (!store.makeFolder()) {
        store.discardNewBackups();
        return backupFailure(toUtf8(replacements[0].destination),
                             "无法创建备份文件夹 " + toUtf8(store.folder()));
    }
    if (const auto failure = replaceFilesTogether(files, {}, store.journalPath(), stepHook)) {
        // The manifest on disk does not name the backups written above: they go again,
        // unless a file could not be put back (then they may be the only copies).
        if (failure->notRestored.empty())
            store.discardNewBackups();
        return describeSwitchFailure(*failure, store.manifestPath());
    }
    store.removeStrays(); // a store left without entries goes with the lock
    return RankOperationOutcome::of(Kind::Switched);
}

namespace {

// At most this many kept files are listed by name in the partial outcome.
constexpr size_t kKeptFilesListed = 6;

// Puts the store's originals back where the client's file still holds what the tool wrote.
RankOperationOutcome restoreOriginals(const std::string& clientDir, BackupStore& store,
                                      const ReplacementStepHook& stepHook) {
    using Kind = RankOperationOutcome::Kind;
    const std::wstring client = toWide(clientDir);
    std::vector<FileReplacement> putBacks;
    std::vector<std::wstring> settled; // entries whose files are original again
    std::vector<std::string> kept;     // files changed since the tool wrote them
    // Every backup is checked before anything is written: a damaged store is not used.
    for (const BackupEntry& entry : store.entries()) {
        const std::wstring path = client + L"\\" + entry.relativePath;
        auto original = store.readOriginal(entry);
        if (!original)
            return RankOperationOutcome::failure(
                Kind::RestoreFailed,
                restoreFailure("备份文件 " + toUtf8(store.backupPath(entry)) + "（" + toUtf8(path) +
                               " 的原文件）已损坏或缺失，未作任何改动"));
        if (!pathExists(path)) {
            kept.push_back(toUtf8(path));
            continue;
        }
        std::vector<std::uint8_t> current;
        if (!readWholeFile(path, current))
            return RankOperationOutcome::failure(
                Kind::RestoreFailed,
                restoreFailure("无法读取 " + toUtf8(path) + "（文件可能被占用），未作任何改动"));
        const auto digest = FileDigest::of(current);
        if (!digest)
            return RankOperationOutcome::failure(Kind::RestoreFailed,
                                                 restoreFailure("无法计算校验值，未作任何改动"));
        if (*digest == entry.original) {
            settled.push_back(entry.relativePath);
        } else if (*digest == entry.lastWritten) {
            if (!destinationWritable(path))
                return RankOperationOutcome::failure(
                    Kind::RestoreFailed,
                    restoreFailure(toUtf8(path) + " 文件被占用或只读，未作任何改动"));
            putBacks.push_back({path, std::move(*original)});
            settled.push_back(entry.relativePath);
        } else {
            kept.push_back(toUtf8(path));
        }
    }

    if (!settled.empty()) {
        for (const std::wstring& relativePath : settled)
            store.forget(relativePath);
        // The originals and the manifest without their entries, as one step.
        putBacks.push_back(store.manifestReplacement());
        if (const auto failure = replaceFilesTogether(putBacks, {}, store.journalPath(), stepHook))
            return RankOperationOutcome::failure(
                Kind::RestoreFailed,
                restoreFailure(describeReplacementFailure(*failure, store.manifestPath(),
                                                          "未作任何改动，备份均保留")));
        store.removeStrays();
    }
    if (kept.empty())
        return RankOperationOutcome::of(Kind::Restored);

    std::string message = "还原完成：" + std::to_string(settled.size()) +
                          " 个文件已恢复为原文件；" + std::to_string(kept.size()) +
                          " 个文件在修改后又被改动过（游戏更新、修复或手动替换），未还原，"
                          "它们的原文件仍保存在备份中：";
    for (size_t i = 0; i < kept.size() && i < kKeptFilesListed; ++i)
        message += "\n" + kept[i];
    if (kept.size() > kKeptFilesListed)
        message += "\n……等 " + std::to_string(kept.size()) + " 个文件";
    return RankOperationOutcome::failure(Kind::RestoredPartly, message);
}

} // namespace

RankOperationOutcome restoreBadges(const std::string& clientDir, const std::wstring& storeRoot,
                                   const ReplacementStepHook& stepHook) {
    using Kind = RankOperationOutcome::Kind;
    if (!isClientDir(clientDir))
        return RankOperationOutcome::of(Kind::ClientDirNotValid);

    // One copy of the program at a time works on this client's store, from here to the
    // last change (store_lock.h); a change cut off earlier is finished or undone first.
    const StoreLock lock = StoreLock::take(BackupStore(toWide(clientDir), storeRoot).folder(),
                                           StoreLock::Folder::MakeIfMissing);
    const RecoveryOutcome recovery = recoverStoreFolder(lock);
    if (!recovery.succeeded())
        return RankOperationOutcome::failure(Kind::RestoreFailed,
                                             restoreFailure(describeRecoveryFailure(recovery)));

    // The client's own files first; the stock archive only when the store holds none.
    BackupStore store(toWide(clientDir), storeRoot);
    if (store.state() == BackupStore::State::Unreadable)
        return RankOperationOutcome::failure(
            Kind::RestoreFailed,
            restoreFailure("备份记录 " + toUtf8(store.manifestPath()) + " 无法使用（" +
                           store.problem() + "），未作任何改动"));
    if (store.holdsOriginals())
        return restoreOriginals(clientDir, store, stepHook);

    if (dropArchive() == DropResult::Failed)
        return RankOperationOutcome::failure(Kind::RestoreFailed,
                                             "还原失败：无法写入 " + std::string(kArchiveDropPath));

    const std::string destination = clientDir + "\\rez\\UI\\";
    const ArchiverRun run = extractArchive(std::string(kArchiveDropPath), destination, std::nullopt,
                                           std::nullopt, true);
    switch (run.status) {
    case ArchiverRun::Status::NotRegistered:
        // No archiver: our own reader extracts the dropped archive.
        {
            // Journaled in the client's store like a switch; the folder goes with the lock when
            // the store holds nothing else.
            const std::wstring journal = store.makeFolder() ? store.journalPath() : std::wstring();
            const auto failed = extractWithOwnReader(toWide(std::string(kArchiveDropPath)),
                                                     toWide(destination), journal, stepHook);
            if (failed)
                return RankOperationOutcome::failure(Kind::RestoreFailed, restoreFailure(*failed));
            break;
        }
    case ArchiverRun::Status::NotStarted:
        return RankOperationOutcome::failure(Kind::RestoreFailed,
                                             "还原失败：无法启动解压程序（错误代码 " +
                                                 std::to_string(run.error) + "）");
    case ArchiverRun::Status::Exited:
        if (run.exitCode != 0)
            return RankOperationOutcome::failure(Kind::RestoreFailed,
                                                 "还原失败：解压程序出错（退出代码 " +
                                                     std::to_string(run.exitCode) + "）");
        break;
    }
    return RankOperationOutcome::of(Kind::Restored);
}

} // namespace yunti
