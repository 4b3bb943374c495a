/*
 * File-system helpers for tests. TempFolder picks a not-yet-existing folder under the temp path,
 * named after the process id and a counter. It creates the leaf, and on destruction removes the
 * whole tree through removeTree, which deletes links without following them and resets file
 * attributes before deleting. makeFolders, writeFile, readFile and exists wrap single Win32 calls.
 * snapshot walks a folder with collect into a map from relative path to bytes, the form in which
 * tests compare files before and after an operation.
 */
#include "support/temp_folder.h"

#include "support/folder_links.h"

#include <stdexcept>

namespace testing_support {

TempFolder::TempFolder(const std::wstring& leaf) {
    // The counter is shared by every TempFolder of the process, so process 1234 gets
    // yunti-test-1234-1, then yunti-test-1234-2, and so on.
    static int counter = 0;
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    // Never a folder that is there already: Wine gives a test program of a later run the
    // same process id again, and a folder an earlier test could not remove (a store's
    // protected folders) would carry its files and stores into this one.
    do {
        root_ = std::wstring(temp) + L"yunti-test-" + std::to_wstring(::GetCurrentProcessId()) +
                L"-" + std::to_wstring(++counter);
    } while (exists(root_));
    // An empty leaf makes path_ the root itself. root_ is kept apart so the destructor removes the
    // leaf's parent too.
    path_ = leaf.empty() ? root_ : root_ + L"\\" + leaf;
    makeFolders(path_);
}

TempFolder::~TempFolder() {
    removeTree(root_);
}

void removeTree(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        removeLink(path); // the link itself, never what it points to
        return;
    }
    // A file's attributes are set to normal first, because DeleteFileW fails on a read-only file.
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(path.c_str());
        return;
    }
    WIN32_FIND_DATAW found;
    // Children are removed depth-first before the folder, since RemoveDirectoryW removes only an
    // empty folder.
    HANDLE search = ::FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..")
                removeTree(path + L"\\" + name);
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    ::RemoveDirectoryW(path.c_str());
}

void makeFolders(const std::wstring& path) {
    // The search starts at index 3, past the drive root's backslash. For C:\a\b it creates C:\a,
    // then at npos the whole path C:\a\b. Folders that already exist make CreateDirectoryW fail,
    // which is ignored.
    for (size_t at = path.find(L'\\', 3);; at = path.find(L'\\', at + 1)) {
        ::CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
        if (at == std::wstring::npos)
            break;
    }
}

void writeFile(const std::wstring& path, const std::string& bytes) {
    // CREATE_ALWAYS replaces the bytes of a file that is there already.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot write a test file");
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
}

void writeFile(const std::wstring& path, const std::vector<std::uint8_t>& bytes) {
    writeFile(path, std::string(bytes.begin(), bytes.end()));
}

std::string readFile(const std::wstring& path) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string bytes(::GetFileSize(file, nullptr), '\0');
    DWORD got = 0;
    ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    ::CloseHandle(file);
    return bytes;
}

bool exists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

namespace {
void collect(const std::wstring& folder, const std::wstring& prefix,
             std::map<std::wstring, std::string>& files) {
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        // The reparse-point bit is tested before the directory bit because a junction carries
        // both.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            files[prefix + name] = "<link>"; // not followed
        else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            collect(folder + L"\\" + name, prefix + name + L"\\", files);
        else
            files[prefix + name] = readFile(folder + L"\\" + name);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}
} // namespace

std::map<std::wstring, std::string> snapshot(const std::wstring& folder) {
    std::map<std::wstring, std::string> files;
    collect(folder, L"", files);
    return files;
}

std::wstring programFolder() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    // The result is everything before the last backslash: C:\build\bin\tests.exe gives
    // C:\build\bin.
    return folder.substr(0, folder.find_last_of(L'\\'));
}

} // namespace testing_support
