/*
 * Opens a client's backup store for a switch or restore and stops at the first step that fails,
 * recording why in problem_. The steps run in a fixed order: prepare the stores' root, locate the
 * store folder, rename an untrusted folder aside, take its lock, recover a cut-off change, then
 * read the store. Notices gathered along the way are kept even when opening fails. readStore finds
 * the same store for reading only, with no lock and no changes on disk.
 */
#include "app/badges/store/store_session.h"

#include "app/badges/file_io.h"
#include "app/badges/store/store_recovery.h"
#include "app/badges/store/store_root.h"
#include "skinui/text_conversion.h"

namespace yunti {

using skinui::toUtf8;

namespace {

constexpr char kNothingChanged[] = "未作任何改动。";

// Formats a Windows error code for the player; error 5, for example, gives "（错误代码 5）".
std::string withCode(DWORD error) {
    return "（错误代码 " + std::to_string(error) + "）";
}

} // namespace

StoreSession StoreSession::open(const std::wstring& clientDir, const std::wstring& root,
                                const ClientRules& rules, const ReplacementStepHook& hook) {
    StoreSession session;
    // Passing create as true means missing folders are made here. Notices are moved out before the
    // usable check, so a folder that was set aside is still reported when the root stays unusable.
    PreparedRoot prepared = prepareStoreRoot(root, true);
    session.notices_ = std::move(prepared.notices);
    if (!prepared.usable) {
        session.problem_ = "备份文件夹无法使用，因为" + prepared.problem + "。" + kNothingChanged;
        return session;
    }

    session.location_ = locateStore(clientDir, prepared.root, rules);
    const std::wstring& folder = session.location_.folder;
    // Trust is checked again after locateStore, because the folder may have become a link since it
    // was found. A link is reported and left alone.
    const Trust trust = trustOf(folder, true);
    if (trust == Trust::ReparsePoint) { // made a link since it was looked for: never touched
        session.problem_ = "这个客户端的备份文件夹 " + displayPath(folder) + " " +
                           describeTrust(trust) + "，" + kNothingChanged;
        return session;
    }
    if (trust != Trust::Trusted && trust != Trust::Missing) {
        const std::wstring aside = setAsideName(folder);
        if (!::MoveFileExW(folder.c_str(), aside.c_str(), 0)) {
            session.problem_ = "这个客户端的备份文件夹 " + displayPath(folder) + " " +
                               describeTrust(trust) + "，且无法把它移开" +
                               withCode(::GetLastError()) + "，" + kNothingChanged;
            return session;
        }
        session.notices_.push_back("这个客户端的备份文件夹 " + displayPath(folder) + " " +
                                   describeTrust(trust) + "，为安全起见已原样移到 " +
                                   displayPath(aside) + "，其中的文件都没有删除。");
        // The renamed folder takes its store with it, so the location counts as new. The lock
        // below makes a fresh folder at the same path.
        session.location_.found = StoreLocation::Found::New;
    }

    // The lock is held in lock_ for the session's whole life. Recovery and reading come only after
    // it, so another copy of the program cannot change the store in between.
    session.lock_.emplace(StoreLock::take(folder, StoreLock::Folder::MakeIfMissing));
    switch (session.lock_->state()) {
    case StoreLock::State::Held:
        break;
    case StoreLock::State::Busy:
        session.problem_ = describeRecoveryFailure({RecoveryOutcome::Kind::Busy, {}, {}});
        return session;
    case StoreLock::State::NoFolder:
    case StoreLock::State::Unavailable:
        session.problem_ = "无法创建备份文件夹 " + displayPath(folder) +
                           withCode(session.lock_->error()) + "，" + kNothingChanged;
        return session;
    }

    // Recovery notices are kept even when recovery fails, so the player still learns what was
    // repaired.
    StoreRecovery recovery = recoverStoreFolder(*session.lock_, session.location_.clientPath, hook);
    session.notices_.insert(session.notices_.end(), recovery.notices.begin(),
                            recovery.notices.end());
    if (!recovery.outcome.succeeded()) {
        session.problem_ = describeRecoveryFailure(recovery.outcome);
        return session;
    }

    // The store is read only after recovery, so its state reflects the finished or undone change.
    session.store_.emplace(BackupStore::open(folder, session.location_.clientPath));
    BackupStore& store = *session.store_;
    store.recordClient(session.location_.clientPath, session.location_.identity);
    switch (store.state()) {
    case BackupStore::State::Unreadable:
        session.problem_ = "备份记录 " + displayPath(store.manifestPath()) + " " + store.problem() +
                           "，" + kNothingChanged;
        return session;
    case BackupStore::State::Rebuilt:
        session.notices_.push_back("备份记录 " + displayPath(store.manifestPath()) + " " +
                                   store.problem() + "，已根据保存的备份文件重建。");
        break;
    default:
        break;
    }
    if (session.location_.found == StoreLocation::Found::Moved)
        session.notices_.push_back("这个客户端原先在 " + displayPath(session.location_.movedFrom) +
                                   "，已找到它在那里的备份，继续使用。");
    return session;
}

std::optional<BackupStore> readStore(const std::wstring& clientDir, const std::wstring& root,
                                     const ClientRules& rules) {
    const std::wstring inUse = storeRootInUse(root);
    // The program folder and the root are both checked as they stand. Nothing is made or set
    // aside, unlike StoreSession::open.
    if (inUse.empty() || trustOf(folderOf(inUse), true) != Trust::Trusted ||
        trustOf(inUse, true) != Trust::Trusted)
        return std::nullopt;
    const StoreLocation location = locateStore(clientDir, inUse, rules);
    if (location.found == StoreLocation::Found::New ||
        trustOf(location.folder, true) != Trust::Trusted)
        return std::nullopt;
    return BackupStore::open(location.folder, location.clientPath);
}

} // namespace yunti
