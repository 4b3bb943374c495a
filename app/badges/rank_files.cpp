#include "app/badges/rank_files.h"

#include "app/badges/file_io.h"
#include "app/badges/stock_archive.h"
#include "app/badges/stock_reset.h"
#include "app/badges/store/store_session.h"
#include "skinui/text_conversion.h"
#include "skinui/unique_handle.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace yunti {

using skinui::toUtf8;
using skinui::toWide;

namespace {

constexpr char kNothingChanged[] = "未作任何改动。";
constexpr char kCloseTheGame[] = "请关闭游戏后重试。";

std::string switchFailure(const std::string& reason) {
    return "军衔切换失败：" + reason;
}

std::string restoreFailure(const std::string& reason) {
    return "还原失败：" + reason;
}

RankOperationOutcome failed(RankOperationOutcome::Kind kind, const std::string& message,
                            const std::vector<std::string>& notices = {}) {
    return RankOperationOutcome::failure(kind, message).withNotices(notices);
}

// The badge kind (index into kBadgePathLiterals) and rank number of a path relative to the
// client folder, when it names a rank's badge file.
struct BadgeFile {
    size_t kind;
    std::wstring rank;
};

std::optional<BadgeFile> badgeFileOf(const std::wstring& relativePath) {
    const std::wstring folded = BackupStore::caseFolded(relativePath);
    for (size_t kind = 0; kind < std::size(kBadgePathLiterals); ++kind) {
        const std::wstring prefix = BackupStore::caseFolded(
            std::wstring(kBadgePathLiterals[kind].substr(1))); // without the leading backslash
        if (!folded.starts_with(prefix) || !folded.ends_with(L".TGA"))
            continue;
        const std::wstring rank =
            relativePath.substr(prefix.size(), relativePath.size() - prefix.size() - 4);
        if (!rank.empty() && rank.size() <= 3 && std::all_of(rank.begin(), rank.end(), iswdigit))
            return BadgeFile{kind, rank};
    }
    return std::nullopt;
}

// Whether `digest` is what another rank's badge file of the same kind holds in the client:
// a switch made by someone else (see rank_files.h). Only files of the same size are read.
bool isAnotherRanksBadge(const std::wstring& clientDir, const std::wstring& relativePath,
                         const FileDigest& digest) {
    const auto badge = badgeFileOf(relativePath);
    if (!badge)
        return false;
    const std::wstring literal(kBadgePathLiterals[badge->kind]);
    const std::wstring folder = folderOf(clientDir + literal);
    const std::wstring kindPrefix = literal.substr(literal.find_last_of(L'\\') + 1);
    WIN32_FIND_DATAW found;
    skinui::UniqueFind search(::FindFirstFileW((clientDir + literal + L"*.tga").c_str(), &found));
    if (!search)
        return false;
    std::vector<std::wstring> sameSize;
    do {
        const std::wstring name = found.cFileName;
        const std::uint64_t size =
            static_cast<std::uint64_t>(found.nFileSizeHigh) << 32 | found.nFileSizeLow;
        const auto other = badgeFileOf(L"rez\\UI\\class\\" + name);
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || size != digest.size || !other ||
            other->kind != badge->kind || other->rank == badge->rank)
            continue;
        sameSize.push_back(folder + L"\\" + name);
    } while (::FindNextFileW(search.get(), &found));
    for (const std::wstring& path : sameSize) {
        std::vector<std::uint8_t> bytes;
        if (readWholeFile(path, bytes) && FileDigest::of(bytes) == digest)
            return true;
    }
    return false;
}

RankOperationOutcome describeSwitchFailure(const ReplacementFailure& failure,
                                           const BackupStore& store,
                                           const std::vector<std::string>& notices) {
    return failed(
        RankOperationOutcome::Kind::SwitchFailed,
        switchFailure(describeReplacementFailure(failure, store.manifestPath(), "未作任何改动")),
        notices);
}

// Keeps bytes the tool is about to overwrite that are not the client's own (its own output,
// someone else's switch), unless they are the program's stock file there: those it can
// always write again. Returns what went wrong (UTF-8).
std::optional<std::string> keepUnlessStock(BackupStore& store, const std::wstring& relativePath,
                                           std::span<const std::uint8_t> bytes) {
    const auto digest = FileDigest::of(bytes);
    if (digest && clientRules().isStockFile(relativePath, *digest))
        return std::nullopt;
    return store.keep(relativePath, bytes, BackupStore::Role::Other);
}

// Keeps what the present rank's file at `path` holds before a switch overwrites it (see
// rank_files.h). Returns what went wrong (UTF-8).
std::optional<std::string> keepBeforeSwitch(const std::wstring& clientDir, BackupStore& store,
                                            const std::wstring& relativePath,
                                            const std::wstring& path) {
    if (!pathExists(path))
        return std::nullopt; // nothing there to keep
    std::vector<std::uint8_t> current;
    if (!readWholeFile(path, current))
        return std::string("无法读取它");
    const auto digest = FileDigest::of(current);
    if (!digest)
        return std::string("无法计算校验值");
    const TrackedFile* file = store.find(relativePath);
    if (file && file->change == TrackedFile::Change::Written && file->written == *digest)
        return keepUnlessStock(store, relativePath, current); // its own output
    // A store rebuilt without its manifest cannot tell its own output from the client's
    // file: the bytes are kept, and the known original stays the one to restore.
    if (file && file->change == TrackedFile::Change::Unknown && file->restoreTarget())
        return keepUnlessStock(store, relativePath, current);
    const bool someoneElsesSwitch =
        file && file->restoreTarget() && isAnotherRanksBadge(clientDir, relativePath, *digest);
    return store.keep(relativePath, current,
                      someoneElsesSwitch ? BackupStore::Role::Other : BackupStore::Role::Original);
}

} // namespace

RankOperationOutcome& RankOperationOutcome::withNotices(const std::vector<std::string>& notices) {
    if (message.empty() && !notices.empty())
        iconKind = kIconInformation; // a declined reset: only the notices are said
    for (const std::string& notice : notices) {
        if (!message.empty())
            message += "\n\n";
        message += notice;
    }
    return *this;
}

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
        return {kind, "还原完成，但有文件没有还原。", kIconExclamation};
    case Kind::NothingToRestore:
        return {kind, "军衔图标已是原来的，无需还原。", kIconInformation};
    case Kind::Cancelled:
        return {kind, {}, 0};
    case Kind::SwitchFailed:
        return {kind, "军衔切换失败。", kIconError};
    case Kind::RestoreFailed:
        return {kind, "还原失败。", kIconError};
    }
    return {kind, {}, kIconError};
}

RankOperationOutcome RankOperationOutcome::failure(Kind kind, std::string message) {
    RankOperationOutcome outcome = of(kind);
    outcome.message = std::move(message);
    return outcome;
}

bool isClientDir(const std::wstring& clientDir) {
    return directorySearchFinds(clientDir + L"\\QQLogin.exe");
}

std::wstring badgeFilePath(std::wstring_view clientDir, std::wstring_view literal,
                           std::string_view rank) {
    std::wstring path;
    path.reserve(clientDir.size() + literal.size() + rank.size() + 4);
    path.append(clientDir).append(literal).append(toWide(rank)).append(L".tga");
    return path;
}

std::wstring badgeRelativePath(std::wstring_view literal, std::string_view rank) {
    while (!literal.empty() && literal.front() == L'\\')
        literal.remove_prefix(1);
    return std::wstring(literal) + toWide(rank) + L".tga";
}

const ClientRules& clientRules() {
    static const ClientRules rules{isClientDir,
                                   [](const std::wstring& relativePath, const FileDigest& digest) {
                                       return isStockFile(relativePath, digest.size, digest.hash);
                                   }};
    return rules;
}

bool isRankNumber(std::string_view rank) {
    return !rank.empty() && rank.size() <= 3 &&
           std::all_of(rank.begin(), rank.end(), [](char c) { return c >= '0' && c <= '9'; });
}

RankOperationOutcome switchRank(const std::wstring& clientDir, const std::string& presentRank,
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
            return failed(Kind::SwitchFailed,
                          switchFailure("“" + *rank + "”不是军衔编号，" + kNothingChanged));

    // The target rank's files are the sources, the present rank's are overwritten.
    std::array<FileReplacement, std::size(kBadgePathLiterals)> replacements;
    for (size_t i = 0; i < replacements.size(); ++i) {
        const std::wstring source = badgeFilePath(clientDir, kBadgePathLiterals[i], targetRank);
        if (!pathExists(source))
            return failed(Kind::SwitchFailed,
                          switchFailure("找不到 " + displayPath(source) + "，" + kNothingChanged));
        if (!readWholeFile(source, replacements[i].bytes))
            return failed(Kind::SwitchFailed,
                          switchFailure("无法读取 " + displayPath(source) + "，" + kNothingChanged +
                                        kCloseTheGame));
    }
    for (size_t i = 0; i < replacements.size(); ++i) {
        replacements[i].destination = badgeFilePath(clientDir, kBadgePathLiterals[i], presentRank);
        if (!canReplace(replacements[i].destination))
            return failed(Kind::SwitchFailed,
                          switchFailure(displayPath(replacements[i].destination) +
                                        " 被占用或是只读文件，" + kNothingChanged + kCloseTheGame));
    }

    StoreSession session = StoreSession::open(clientDir, storeRoot, clientRules(), stepHook);
    if (!session.ready())
        return failed(Kind::SwitchFailed, switchFailure(session.problem()), session.notices());
    BackupStore& store = session.store();

    // What the present rank's files hold goes into the store first, on disk before anything
    // in the client changes.
    for (size_t i = 0; i < replacements.size(); ++i) {
        const std::wstring relative = badgeRelativePath(kBadgePathLiterals[i], presentRank);
        if (auto problem =
                keepBeforeSwitch(clientDir, store, relative, replacements[i].destination))
            return failed(Kind::SwitchFailed,
                          switchFailure("无法备份原文件 " +
                                        displayPath(replacements[i].destination) + "，因为" +
                                        *problem + "。" + kNothingChanged),
                          session.notices());
        if (!store.find(relative))
            continue; // a file the switch creates has no original to record
        const auto written = FileDigest::of(replacements[i].bytes);
        if (!written)
            return failed(Kind::SwitchFailed,
                          switchFailure(std::string("无法计算校验值，") + kNothingChanged));
        store.recordWritten(relative, *written);
    }

    // The three badge files and the manifest that records what was written there, as one
    // all-or-nothing step; the manifest comes last.
    store.prepareToSave();
    std::vector<FileReplacement> files(replacements.begin(), replacements.end());
    if (!store.files().empty())
        files.push_back(store.manifestReplacement());
    if (const auto failure = replaceFilesTogether(files, {}, store.journalPath(), stepHook))
        return describeSwitchFailure(*failure, store, session.notices());
    return RankOperationOutcome::of(Kind::Switched).withNotices(session.notices());
}

namespace {

// At most this many files are listed by name in each part of the partial outcome.
constexpr size_t kFilesListed = 6;

std::string listed(const std::vector<std::wstring>& paths) {
    std::string list;
    for (size_t i = 0; i < paths.size() && i < kFilesListed; ++i)
        list += "\n" + displayPath(paths[i]);
    if (paths.size() > kFilesListed)
        list += "\n……共 " + std::to_string(paths.size()) + " 个文件";
    return list;
}

// "它" for one file, "它们" for several.
const char* itOrThem(size_t count) {
    return count == 1 ? "它" : "它们";
}

// Puts the store's originals back where the tool's change (or someone else's switch) stands.
RankOperationOutcome restoreOriginals(const std::wstring& clientDir, StoreSession& session,
                                      const ReplacementStepHook& stepHook) {
    using Kind = RankOperationOutcome::Kind;
    BackupStore& store = session.store();
    const std::vector<std::string>& notices = session.notices();
    std::vector<FileReplacement> putBacks;
    std::vector<std::wstring> settled; // relative paths that hold their original again
    std::vector<std::wstring> changed; // files changed since the tool wrote them
    std::vector<std::wstring> damaged; // files whose original cannot be read back
    // What each file put back holds now, kept before it is overwritten.
    std::vector<std::pair<std::wstring, std::vector<std::uint8_t>>> toKeep;
    // Every file is looked at before anything is written, to the store or to the client.
    const std::vector<TrackedFile> files = store.files();
    for (const TrackedFile& file : files) {
        if (file.change == TrackedFile::Change::None)
            continue;
        const std::wstring path = clientDir + L"\\" + file.relativePath;
        if (!pathExists(path)) {
            changed.push_back(path); // deleted since: there is nothing of the tool's there
            continue;
        }
        std::vector<std::uint8_t> current;
        if (!readWholeFile(path, current))
            return failed(Kind::RestoreFailed,
                          restoreFailure("无法读取 " + displayPath(path) + "，" + kNothingChanged +
                                         kCloseTheGame),
                          notices);
        const auto digest = FileDigest::of(current);
        if (!digest)
            return failed(Kind::RestoreFailed,
                          restoreFailure(std::string("无法计算校验值，") + kNothingChanged),
                          notices);
        const KeptVersion* target = file.restoreTarget();
        if (target && *digest == target->digest) {
            settled.push_back(file.relativePath);
            continue;
        }
        const bool ours = file.change == TrackedFile::Change::Written && *digest == file.written;
        // Rebuilt without a record: whatever the file holds is kept, then the original goes
        // back. Otherwise only the tool's output and someone else's switch are undone.
        if (!ours && file.change != TrackedFile::Change::Unknown &&
            !isAnotherRanksBadge(clientDir, file.relativePath, *digest)) {
            changed.push_back(path);
            continue;
        }
        const auto original = target ? store.readKept(file, *target) : std::nullopt;
        if (!original) {
            damaged.push_back(path);
            continue;
        }
        if (!canReplace(path))
            return failed(Kind::RestoreFailed,
                          restoreFailure(displayPath(path) + " 被占用或是只读文件，" +
                                         kNothingChanged + kCloseTheGame),
                          notices);
        toKeep.push_back({file.relativePath, std::move(current)});
        putBacks.push_back({path, std::move(*original)});
        settled.push_back(file.relativePath);
    }
    for (const auto& [relativePath, bytes] : toKeep)
        if (auto problem = keepUnlessStock(store, relativePath, bytes))
            return failed(Kind::RestoreFailed,
                          restoreFailure("无法备份 " +
                                         displayPath(clientDir + L"\\" + relativePath) +
                                         " 现在的内容，因为" + *problem + "。" + kNothingChanged),
                          notices);

    if (putBacks.empty() && changed.empty() && damaged.empty())
        return RankOperationOutcome::of(Kind::NothingToRestore).withNotices(notices);
    if (!putBacks.empty()) {
        for (const std::wstring& relativePath : settled)
            store.recordSettled(relativePath);
        store.prepareToSave();
        // The originals and the manifest that says so, as one step.
        putBacks.push_back(store.manifestReplacement());
        if (const auto failure = replaceFilesTogether(putBacks, {}, store.journalPath(), stepHook))
            return failed(Kind::RestoreFailed,
                          restoreFailure(describeReplacementFailure(*failure, store.manifestPath(),
                                                                    "未作任何改动，备份都还在")),
                          notices);
    }
    if (changed.empty() && damaged.empty())
        return RankOperationOutcome::of(Kind::Restored).withNotices(notices);

    const size_t restored = putBacks.empty() ? 0 : putBacks.size() - 1;
    std::string message = restored > 0
                              ? "还原完成：" + std::to_string(restored) + " 个文件已恢复为原文件。"
                              : std::string("没有文件被还原。");
    if (!changed.empty())
        message += "\n\n" + std::to_string(changed.size()) +
                   " 个文件在修改后又被改动或删除过（游戏更新、修复或手动替换），没有还原，" +
                   itOrThem(changed.size()) + "的原文件仍保存在备份中：" + listed(changed);
    if (!damaged.empty())
        message += "\n\n" + std::to_string(damaged.size()) +
                   " 个文件的备份已损坏或缺失，没有还原，" + itOrThem(damaged.size()) +
                   "保持原样：" + listed(damaged);
    return failed(Kind::RestoredPartly, message, notices);
}

} // namespace

RankOperationOutcome restoreBadges(const std::wstring& clientDir, const ConfirmStockReset& confirm,
                                   const std::wstring& storeRoot,
                                   const ReplacementStepHook& stepHook) {
    using Kind = RankOperationOutcome::Kind;
    if (!isClientDir(clientDir))
        return RankOperationOutcome::of(Kind::ClientDirNotValid);

    StoreSession session = StoreSession::open(clientDir, storeRoot, clientRules(), stepHook);
    if (!session.ready())
        return failed(Kind::RestoreFailed, restoreFailure(session.problem()), session.notices());
    // The client's own files first; the stock badges only for a client the tool has no
    // record of.
    if (session.store().holdsRecords())
        return restoreOriginals(clientDir, session, stepHook);
    return resetToStock(clientDir, session, confirm, stepHook);
}

} // namespace yunti
