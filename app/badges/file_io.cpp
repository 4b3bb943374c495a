/*
 * Thin wrappers over the wide Win32 file API: attribute queries, recursive folder creation,
 * whole-file reads and writes done in chunks, a display form of paths, and unique names for
 * temporary files. Both readers share readOpenFile, which checks the file's size against a limit
 * before allocating anything and then reads until the buffer is full. Handles are closed by
 * skinui's UniqueFile and UniqueFind wrappers when they leave scope.
 */
#include "app/badges/file_io.h"

#include "skinui/text_conversion.h"
#include "skinui/unique_handle.h"

#include <windows.h>
#include <objbase.h>

#include <algorithm>

namespace yunti {
namespace {
// Each ReadFile or WriteFile call moves at most 1 MiB, so a call's length always fits the DWORD
// the API takes.
constexpr size_t kChunk = 1u << 20;
}

bool pathExists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool isReparsePoint(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool isPlainFolder(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool directorySearchFinds(const std::wstring& pattern) {
    WIN32_FIND_DATAW found;
    skinui::UniqueFind search(::FindFirstFileW(pattern.c_str(), &found));
    return static_cast<bool>(search);
}

bool isFolder(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool makeFolders(const std::wstring& folder, std::vector<std::wstring>* created) {
    // An empty path is refused, and an existing folder counts as made, with nothing added to
    // created.
    if (folder.empty() || isFolder(folder))
        return !folder.empty();
    // Recursion stops at a drive root or a network path's leading backslashes: for C:\a\b it makes
    // C:\a first (the slash before "a" follows ':'), then C:\a\b, so created lists them outermost
    // first.
    const size_t slash = folder.find_last_of(L'\\');
    if (slash != std::wstring::npos && slash > 0 && folder[slash - 1] != L':' &&
        folder[slash - 1] != L'\\' && !makeFolders(folder.substr(0, slash), created))
        return false;
    // A failed create still succeeds when the folder is there by now, for instance because another
    // program made it meanwhile.
    if (!::CreateDirectoryW(folder.c_str(), nullptr))
        return isFolder(folder);
    if (created)
        created->push_back(folder);
    return true;
}

bool canReplace(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return true;
    // Read-only files and folders are refused without opening anything.
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))
        return false;
    // Asking for DELETE access with every share mode fails only when another open handle denies
    // that sharing.
    skinui::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return static_cast<bool>(file);
}

std::string displayPath(const std::wstring& path) {
    std::wstring shown;
    shown.reserve(path.size());
    // The first two characters are always kept, so \\srv\\x becomes \\srv\x: the network prefix
    // stays and only the later doubled backslash collapses.
    for (size_t i = 0; i < path.size(); ++i) {
        // A network path's two leading backslashes are its own.
        if (path[i] == L'\\' && i > 1 && shown.back() == L'\\')
            continue;
        shown += path[i];
    }
    return skinui::toUtf8(shown);
}

std::wstring folderOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}

namespace {

bool readOpenFile(HANDLE file, std::vector<std::uint8_t>& bytes, std::uint64_t limit) {
    LARGE_INTEGER size{};
    // The size is checked before the buffer is resized, so a negative or oversized length never
    // allocates.
    if (!::GetFileSizeEx(file, &size) || size.QuadPart < 0 ||
        static_cast<std::uint64_t>(size.QuadPart) > limit)
        return false;
    bytes.resize(static_cast<size_t>(size.QuadPart));
    for (size_t done = 0; done < bytes.size();) {
        DWORD got = 0;
        const DWORD chunk = static_cast<DWORD>(std::min(bytes.size() - done, kChunk));
        // A read that returns zero bytes before the buffer is full means the file shrank
        // meanwhile, and it counts as a failure.
        if (!::ReadFile(file, bytes.data() + done, chunk, &got, nullptr) || got == 0)
            return false;
        done += got;
    }
    return true;
}

} // namespace

bool readWholeFile(const std::wstring& path, std::vector<std::uint8_t>& bytes) {
    skinui::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // Whole-file reads through this path are capped at 1 GiB.
    return file && readOpenFile(file.get(), bytes, 1ull << 30);
}

bool readPlainFile(const std::wstring& path, std::vector<std::uint8_t>& bytes,
                   std::uint64_t limit) {
    // The attributes are checked by name here and again on the opened handle below, so a folder or
    // reparse point at either moment is refused.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
        return false;
    // Opened as the link itself, were it one now: a link made meanwhile is not followed.
    skinui::UniqueFile file(::CreateFileW(
        path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    return file && ::GetFileInformationByHandle(file.get(), &information) &&
           !(information.dwFileAttributes &
             (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
           readOpenFile(file.get(), bytes, limit);
}

bool writeWholeFile(const std::wstring& path, std::span<const std::uint8_t> bytes, WriteMode mode) {
    // CREATE_NEW fails when the name is taken; CREATE_ALWAYS truncates an existing file.
    const DWORD disposition = mode == WriteMode::CreateNew ? CREATE_NEW : CREATE_ALWAYS;
    // Share mode 0 keeps other programs from opening the file until this handle is closed.
    skinui::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, disposition,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    for (size_t done = 0; done < bytes.size();) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min(bytes.size() - done, kChunk));
        if (!::WriteFile(file.get(), bytes.data() + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    // The result reports whether the flush succeeded as well as the writes.
    return ::FlushFileBuffers(file.get()) != 0;
}

std::wstring randomHexToken() {
    GUID guid{};
    ::CoCreateGuid(&guid);
    // The 128-bit GUID is folded into 64 bits: Data1 goes in the high half, Data2 and Data3 are
    // mixed into the low half, then each of the eight Data4 bytes is rotated in by 8 bits.
    std::uint64_t value = guid.Data1;
    value = (value << 32) ^ (std::uint64_t(guid.Data2) << 16) ^ guid.Data3;
    for (unsigned char byte : guid.Data4)
        value = (value << 8 | value >> 56) ^ byte;
    wchar_t digits[17] = {};
    // Digits are filled from the right, four bits each, so a value of 0x1 gives fifteen zeros
    // followed by 1.
    for (int i = 15; i >= 0; --i, value >>= 4)
        digits[i] = L"0123456789abcdef"[value & 0xF];
    return std::wstring(digits, 16);
}

std::wstring createSiblingTempFile(const std::wstring& path, const wchar_t* prefix) {
    wchar_t name[MAX_PATH + 16] = {};
    // With 0 as the unique number, GetTempFileNameW both picks the name and creates the empty
    // file; a bare name's folder is ".", the current folder.
    if (!::GetTempFileNameW(folderOf(path).c_str(), prefix, 0, name))
        return {};
    return name;
}

} // namespace yunti
