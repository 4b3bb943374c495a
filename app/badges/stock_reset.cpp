/*
 * resetToStock works in a fixed order, and every failure before the final write leaves the client
 * as it was. It compares the embedded archive with rez\UI to count files to replace and add, then
 * asks through the callback. It drops the archive and unpacks it into a staging folder inside the
 * store, or reads the dropped file itself when no archiver is registered, holding every unpacked
 * file in memory before the staging folders are removed. It then keeps each client file that would
 * change as an original, makes missing folders, and passes all writes plus the store's manifest to
 * replaceFilesTogether under the store's journal.
 */
#include "app/badges/stock_reset.h"

#include "app/badges/file_io.h"
#include "app/badges/rar_archive.h"
#include "app/badges/stock_archive.h"
#include "app/badges/store/store_session.h"
#include "skinui/text_conversion.h"
#include "skinui/unique_handle.h"

#include <windows.h>

#include <optional>
#include <vector>

namespace yunti {

using skinui::toUtf8;
using skinui::toWide;

namespace {

// Appended to every failure that comes before anything in the client changes.
constexpr char kNothingChanged[] = "未作任何改动。";

// One file the reset puts in, by its path below the client's rez\UI folder.
struct StockFile {
    std::wstring belowUi;
    // The whole file, read into memory so that it outlives the staging folder it came from.
    std::vector<std::uint8_t> bytes;
};

std::string restoreFailure(const std::string& reason) {
    return "还原失败：" + reason;
}

// Builds the confirmation from the counts taken in resetToStock. For example, replaced 0 and added
// 3 asks only about adding 3 missing files, while replaced 2 and added 1 names both counts and
// uses the plural wording about the backup.
std::string question(size_t replaced, size_t added) {
    if (replaced == 0)
        return "还原会用程序自带的军衔图标补上这个客户端缺少的 " + std::to_string(added) +
               " 个文件，不会替换已有的文件。要继续吗？";
    std::string text =
        "还原会用程序自带的军衔图标替换这个客户端里的 " + std::to_string(replaced) + " 个文件";
    if (added > 0)
        text += "，并补上缺少的 " + std::to_string(added) + " 个文件";
    text += replaced == 1 ? "。现在的这个文件会先保存到备份中，之后再按“还原”就能把它换回来。"
                          : "。现在的这些文件会先保存到备份中，之后再按“还原”就能把它们换回来。";
    return text + "要继续吗？";
}

// Every file below `folder` (plain folders only), by its path below it.
bool collectFiles(const std::wstring& folder, const std::wstring& below,
                  std::vector<StockFile>& files, int depth = 0) {
    // A folder that cannot be listed counts as empty and gives true. The whole collection fails if
    // isSafeEntryName refuses a name, if readPlainFile cannot read a file within 64 MiB, or if a
    // sub-folder lies more than 17 levels below the starting one.
    WIN32_FIND_DATAW found;
    skinui::UniqueFind search(::FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (!search)
        return true;
    std::vector<std::wstring> names, folders;
    do {
        const std::wstring name = found.cFileName;
        // Reparse points such as links and junctions are skipped, so the walk never follows them
        // out of the staging folder.
        if (name == L"." || name == L".." ||
            (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? folders : names).push_back(name);
    } while (::FindNextFileW(search.get(), &found));
    // The search handle is closed before the files are read and the sub-folders entered, so only
    // one find handle is open at any time during the recursion.
    search.reset();
    for (const std::wstring& name : names) {
        StockFile file{below.empty() ? name : below + L"\\" + name, {}};
        if (!isSafeEntryName(toUtf8(file.belowUi)) ||
            !readPlainFile(folder + L"\\" + name, file.bytes, 64u << 20))
            return false;
        files.push_back(std::move(file));
    }
    for (const std::wstring& name : folders)
        if (depth > 16 ||
            !collectFiles(folder + L"\\" + name, below.empty() ? name : below + L"\\" + name, files,
                          depth + 1))
            return false;
    return true;
}

// Removes the folders makeFolders reported as created, last one first, so a folder made inside
// another goes before its parent; RemoveDirectoryW leaves any folder that is not empty.
void removeFolders(const std::vector<std::wstring>& created) {
    for (auto it = created.rbegin(); it != created.rend(); ++it)
        ::RemoveDirectoryW(it->c_str());
}

} // namespace

RankOperationOutcome resetToStock(const std::wstring& clientDir, StoreSession& session,
                                  const ConfirmStockReset& confirm,
                                  const ReplacementStepHook& stepHook) {
    using Kind = RankOperationOutcome::Kind;
    // Every outcome, whether it succeeds or fails, carries the session's notices.
    const std::vector<std::string>& notices = session.notices();
    auto failed = [&notices](const std::string& reason) {
        return RankOperationOutcome::failure(Kind::RestoreFailed, restoreFailure(reason))
            .withNotices(notices);
    };
    BackupStore& store = session.store();
    const std::wstring ui = clientDir + L"\\rez\\UI\\";

    // What the program's stock badges would change in this client.
    std::string error;
    // The embedded archive is parsed only to count differences; the bytes written later come from
    // the unpacking below.
    const auto stock = RarArchive::parse(stockBadgeArchive(), error);
    if (!stock)
        return failed(std::string("程序自带的军衔图标无法读取，") + kNothingChanged);
    size_t replaced = 0, added = 0;
    for (const RarEntry& entry : stock->entries()) {
        if (entry.isDirectory)
            continue;
        std::vector<std::uint8_t> bytes;
        const std::wstring path = ui + toWide(entry.name);
        // A missing client file counts as one to add; a file that cannot be read, or whose bytes
        // differ, counts as one to replace.
        if (!pathExists(path))
            ++added;
        else if (!readWholeFile(path, bytes) ||
                 !std::equal(bytes.begin(), bytes.end(), entry.data.begin(), entry.data.end()))
            ++replaced;
    }
    if (replaced + added == 0)
        return RankOperationOutcome::of(Kind::NothingToRestore).withNotices(notices);
    // With no callback, or with a no, the reset ends before anything is dropped or written.
    if (!confirm || !confirm(question(replaced, added)))
        return RankOperationOutcome::of(Kind::Cancelled).withNotices(notices);

    const std::string dropPath(kArchiveDropPath);
    // AlreadyPresent goes on, so whatever stands at the drop path is what gets unpacked; the
    // reader branch below therefore still checks entry names.
    if (dropArchive() == DropResult::Failed)
        return failed("无法写入 " + dropPath + "，" + kNothingChanged);

    // The archive's files, unpacked where the game cannot see them.
    std::vector<StockFile> files;
    const std::wstring staging = store.folder() + L"\\" + newStagingFolderName();
    if (!::CreateDirectoryW(staging.c_str(), nullptr))
        return failed("无法创建临时文件夹 " + displayPath(staging) + "，" + kNothingChanged);
    const ArchiverRun run =
        extractArchive(dropPath, toUtf8(staging) + "\\", std::nullopt, std::nullopt, true);
    // Files are read only after a clean exit. The staging folders are cleared next whatever
    // happened, so `collected` has to be decided first, and from here on the bytes exist only in
    // `files`.
    const bool collected = run.status == ArchiverRun::Status::Exited && run.exitCode == 0 &&
                           collectFiles(staging, L"", files);
    removeStagingFolders(store.folder());
    switch (run.status) {
    case ArchiverRun::Status::NotRegistered: {
        // No archiver: our own reader unpacks the dropped archive.
        const auto archive = RarArchive::open(toWide(dropPath), error);
        if (!archive)
            return failed("无法读取 " + dropPath + "（它不是可用的 RAR 压缩包），" +
                          kNothingChanged);
        // `files` is still empty here, because collection only runs after the archiver has exited;
        // a single unsafe entry name refuses the whole archive.
        for (const RarEntry& entry : archive->entries()) {
            if (!isSafeEntryName(entry.name))
                return failed(dropPath + " 中有不安全的文件名 " + entry.name + "，" +
                              kNothingChanged);
            if (!entry.isDirectory)
                files.push_back({toWide(entry.name), {entry.data.begin(), entry.data.end()}});
        }
        break;
    }
    case ArchiverRun::Status::NotStarted:
        return failed("无法启动解压程序（错误代码 " + std::to_string(run.error) + "），" +
                      kNothingChanged);
    case ArchiverRun::Status::Exited:
        if (run.exitCode != 0)
            return failed("解压程序出错（退出代码 " + std::to_string(run.exitCode) + "），" +
                          kNothingChanged);
        if (!collected)
            return failed("无法读取解压出的文件，" + std::string(kNothingChanged));
        break;
    }

    // Every file is looked at first; what the client holds where a file changes is kept, then
    // everything goes in as one step with the record of it.
    std::vector<FileReplacement> replacements;
    std::vector<std::wstring> folders;
    // A client file that will be overwritten: its path from the client folder, its present bytes
    // for the store, and the digest of the stock bytes that replace it.
    struct Kept {
        std::wstring relative;
        std::vector<std::uint8_t> current;
        std::optional<FileDigest> written;
    };
    std::vector<Kept> toKeep;
    // Nothing is written in this loop. A file that already equals the stock bytes is left out, and
    // a destination that cannot be read or replaced stops the reset with the client untouched.
    for (StockFile& file : files) {
        const std::wstring destination = ui + file.belowUi;
        if (pathExists(destination)) {
            std::vector<std::uint8_t> current;
            if (!readWholeFile(destination, current))
                return failed("无法读取 " + displayPath(destination) + "，" + kNothingChanged +
                              "请关闭游戏后重试。");
            if (current == file.bytes)
                continue;
            if (!canReplace(destination))
                return failed(displayPath(destination) + " 被占用或是只读文件，" + kNothingChanged +
                              "请关闭游戏后重试。");
            toKeep.push_back(
                {L"rez\\UI\\" + file.belowUi, std::move(current), FileDigest::of(file.bytes)});
        } else {
            // The folder of a new file may not exist yet; it is made only after every check has
            // passed.
            folders.push_back(folderOf(destination));
        }
        replacements.push_back({destination, std::move(file.bytes)});
    }
    // Backups are written before any client file changes; the written digest recorded here reaches
    // disk only with the manifest in the final step.
    for (const Kept& kept : toKeep) {
        if (!kept.written)
            return failed(std::string("无法计算校验值，") + kNothingChanged);
        if (auto problem = store.keep(kept.relative, kept.current, BackupStore::Role::Original))
            return failed("无法备份 " + displayPath(clientDir + L"\\" + kept.relative) + "，因为" +
                          *problem + "。" + kNothingChanged);
        store.recordWritten(kept.relative, *kept.written);
    }
    // This is reached when every unpacked file already matches, for example when the archive at
    // the drop path differs from the embedded one.
    if (replacements.empty())
        return RankOperationOutcome::of(Kind::NothingToRestore).withNotices(notices);

    std::vector<std::wstring> created;
    for (const std::wstring& folder : folders)
        if (!makeFolders(folder, &created)) {
            const DWORD code = ::GetLastError();
            removeFolders(created);
            return failed("无法创建文件夹 " + displayPath(folder) + "（错误代码 " +
                          std::to_string(code) + "），" + kNothingChanged);
        }
    store.prepareToSave();
    if (!store.files().empty())
        replacements.push_back(store.manifestReplacement());
    // The client files and the manifest are written as one journaled step, so either all of them
    // land or the journal is left for recovery.
    if (const auto failure =
            replaceFilesTogether(replacements, {}, store.journalPath(), stepHook)) {
        // Folders stay while a journal does: the recovery needs the files it names.
        if (failure->notRestored.empty())
            removeFolders(created);
        return failed(
            describeReplacementFailure(*failure, store.manifestPath(), "未作任何改动，备份都还在"));
    }
    return RankOperationOutcome::of(Kind::Restored).withNotices(notices);
}

} // namespace yunti
