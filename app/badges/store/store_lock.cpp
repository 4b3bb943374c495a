#include "app/badges/store/store_lock.h"

#include "app/badges/file_io.h"

#include <utility>

namespace yunti {

StoreLock StoreLock::take(const std::wstring& storeFolder, Folder folder) {
    if (storeFolder.empty())
        return StoreLock(storeFolder, State::Unavailable, ERROR_PATH_NOT_FOUND, {});
    // A copy of the program that releases its lock on an empty store removes the folder;
    // between making the folder and opening the lock file in it, that can happen once more.
    DWORD lastError = ERROR_PATH_NOT_FOUND;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (folder == Folder::MakeIfMissing && !pathExists(storeFolder) &&
            !::CreateDirectoryW(storeFolder.c_str(), nullptr) &&
            ::GetLastError() != ERROR_ALREADY_EXISTS)
            return StoreLock(storeFolder, State::Unavailable, ::GetLastError(), {});
        if (!pathExists(storeFolder))
            return StoreLock(storeFolder, State::NoFolder, ERROR_PATH_NOT_FOUND, {});
        if (!isPlainFolder(storeFolder))
            return StoreLock(storeFolder, State::Unavailable, ERROR_CANT_ACCESS_FILE, {});
        const std::wstring path = storeFolder + L"\\" + FileName;
        skinui::UniqueFile file(
            ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
        if (file)
            return StoreLock(storeFolder, State::Held, ERROR_SUCCESS, std::move(file));
        const DWORD error = ::GetLastError();
        if (error == ERROR_SHARING_VIOLATION)
            return StoreLock(storeFolder, State::Busy, error, {});
        lastError = error;
        if (error == ERROR_ACCESS_DENIED)
            ::Sleep(50); // a lock file just released may still be on its way out
        else if (error != ERROR_PATH_NOT_FOUND)
            break;
    }
    return StoreLock(storeFolder, State::Unavailable, lastError, {});
}

StoreLock::~StoreLock() {
    if (!file_)
        return;
    file_.reset();
    ::RemoveDirectoryW(folder_.c_str()); // only when nothing else is in it
}

} // namespace yunti
