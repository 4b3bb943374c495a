#include "app/badges/store/store_recovery.h"

#include "app/badges/file_io.h"
#include "skinui/text_conversion.h"
#include "skinui/unique_handle.h"

#include <windows.h>

#include <vector>

namespace yunti {

RecoveryOutcome recoverStoreFolder(const StoreLock& lock, const ReplacementStepHook& hook) {
    using State = StoreLock::State;
    if (lock.state() == State::Busy)
        return {RecoveryOutcome::Kind::Busy, {}};
    const std::wstring& folder = lock.folder();
    if (lock.state() == State::NoFolder || folder.empty() || !pathExists(folder))
        return {};
    BackupStore store = BackupStore::atFolder(folder);
    RecoveryOutcome outcome = recoverInterruptedReplacement(store.journalPath(), hook);
    if (!outcome.succeeded())
        return outcome;
    // The journal may have put an older manifest back: read the store again.
    if (outcome.kind != RecoveryOutcome::Kind::NothingToDo)
        store = BackupStore::atFolder(folder);
    store.removeStrays();
    return outcome;
}

void recoverAllStores(const std::wstring& root) {
    if (root.empty())
        return;
    std::vector<std::wstring> folders;
    WIN32_FIND_DATAW found;
    skinui::UniqueFind search(::FindFirstFileW((root + L"\\*").c_str(), &found));
    if (!search)
        return;
    do {
        const std::wstring name = found.cFileName;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L"..")
            folders.push_back(root + L"\\" + name);
    } while (::FindNextFileW(search.get(), &found));
    search.reset();
    for (const std::wstring& folder : folders)
        recoverStoreFolder(StoreLock::take(folder));
}

std::string describeRecoveryFailure(const RecoveryOutcome& outcome) {
    if (outcome.kind == RecoveryOutcome::Kind::Busy)
        return "另一个云梯助手正在修改这个客户端的文件，请等它完成后再试，未作任何改动";
    std::string message = "上次被中断的修改未能完全恢复，请关闭游戏后重试，未作任何改动";
    for (const std::wstring& path : outcome.unresolved) {
        message += '\n';
        message += skinui::toUtf8(path);
    }
    return message;
}

} // namespace yunti
