/*
 * Provides the stock badge archive embedded as a module resource, and the work around it. It tells
 * whether a client file is unchanged stock by size and SHA-256, and drops the archive to a path
 * without replacing anything already there. It also runs an external archiver, found through the
 * registry, with arguments quoted for the standard Windows parsing. Staging folders use a fixed
 * prefix and a 16-digit lowercase hex token, and their cleanup deletes only the files and folders
 * named by stock archive entries.
 */
#include "app/badges/stock_archive.h"

#include "app/badges/file_io.h"
#include "app/badges/rar_archive.h"
#include "app/badges/store/backup_store.h"
#include "app/badges/store/sha256.h"
#include "resource_ids.h"
#include "skinui/library/library.h"
#include "skinui/text_conversion.h"
#include "skinui/unique_handle.h"

#include <algorithm>
#include <map>
#include <vector>

namespace yunti {

using skinui::toUtf8;
using skinui::toWide;

namespace {

// True for the characters that split a command-line argument.
bool needsQuotes(std::string_view argument) {
    // An empty argument needs quotes as well, or it would vanish from the command line.
    return argument.empty() || argument.find_first_of(" \t\"") != std::string_view::npos;
}

// Quotes one argument so that the standard Windows parsing (CommandLineToArgvW and the C
// run time) gives it back unchanged: backslashes are literal except before a quote, where
// they are doubled. Arguments without blanks or quotes stay as they are.
std::string quoteArgument(std::string_view argument) {
    if (!needsQuotes(argument))
        return std::string(argument);
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Before a quote, pending backslashes double and one more escapes the quote; before
        // anything else they stay as they were.
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    // Trailing backslashes are doubled so that the closing quote is not escaped.
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

// Returns empty on any failure to open or query, or for a value that is not a string type.
std::string readRegistryText(REGSAM view) {
    HKEY raw = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, std::wstring(kArchiverAppPathKey).c_str(), 0,
                        KEY_READ | view, &raw) != ERROR_SUCCESS)
        return {};
    skinui::UniqueRegKey key(raw);
    DWORD type = 0, size = 0;
    // With no buffer, this first query only fills in the type and the size in bytes.
    if (::RegQueryValueExW(key.get(), nullptr, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return {};
    // The extra character leaves room for a terminator that the stored value may lack; wcsnlen
    // then trims at the first null.
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    if (::RegQueryValueExW(key.get(), nullptr, nullptr, &type,
                           reinterpret_cast<BYTE*>(value.data()), &size) != ERROR_SUCCESS)
        return {};
    value.resize(wcsnlen(value.c_str(), value.size()));
    if (type == REG_EXPAND_SZ) {
        // needed counts the terminating null, which the resize below trims off again.
        const DWORD needed = ::ExpandEnvironmentStringsW(value.c_str(), nullptr, 0);
        std::wstring expanded(needed, L'\0');
        ::ExpandEnvironmentStringsW(value.c_str(), expanded.data(), needed);
        expanded.resize(wcsnlen(expanded.c_str(), expanded.size()));
        value = expanded;
    }
    // Installers sometimes register the path in quotes; we add our own where needed.
    if (value.size() >= 2 && value.front() == L'"' && value.back() == L'"')
        value = value.substr(1, value.size() - 2);
    return toUtf8(value);
}

} // namespace

std::span<const std::uint8_t> stockBadgeArchive() {
    return skinui::moduleResource(IDR_STOCK_ARCHIVE);
}

bool isStockFile(const std::wstring& relativePath, std::uint64_t size,
                 const std::array<std::uint8_t, 32>& hash) {
    // Each stock file's size and SHA-256, by its case-folded client path, made once.
    static const std::map<std::wstring, std::pair<std::uint64_t, Sha256Digest>> stock = [] {
        std::map<std::wstring, std::pair<std::uint64_t, Sha256Digest>> files;
        std::string error;
        // Built on the first call only; if parsing fails the map stays empty and nothing counts as
        // stock. Directories are skipped, and names get "rez\UI\" so they compare with
        // client-relative paths.
        if (const auto archive = RarArchive::parse(stockBadgeArchive(), error))
            for (const RarEntry& entry : archive->entries())
                if (const auto digest = sha256(entry.data); digest && !entry.isDirectory)
                    files[BackupStore::caseFolded(L"rez\\UI\\" + toWide(entry.name))] = {
                        entry.data.size(), *digest};
        return files;
    }();
    const auto found = stock.find(BackupStore::caseFolded(relativePath));
    // Both the size and the digest must match the case-folded entry.
    return found != stock.end() && found->second.first == size && found->second.second == hash;
}

DropResult dropArchiveTo(const std::string& path, std::span<const std::uint8_t> bytes) {
    // Something already at the target wins before anything is written.
    if (directorySearchFinds(toWide(path)))
        return DropResult::AlreadyPresent;
    if (bytes.empty())
        return DropResult::Failed;
    // Stage beside the target, then move into place without replacing: if something of
    // that name appeared meanwhile it stays, like any existing file.
    const std::wstring target = toWide(path);
    const std::wstring temp = createSiblingTempFile(target, L"ytr");
    if (temp.empty())
        return DropResult::Failed;
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the target exists; a target that
    // appeared meanwhile is then reported as AlreadyPresent, not Failed.
    if (!writeWholeFile(temp, bytes) ||
        !::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        ::DeleteFileW(temp.c_str());
        return directorySearchFinds(toWide(path)) ? DropResult::AlreadyPresent : DropResult::Failed;
    }
    return DropResult::Written;
}

DropResult dropArchive() {
    return dropArchiveTo(std::string(kArchiveDropPath), stockBadgeArchive());
}

std::string ArchiverRun::text() const {
    // Every status but NotRegistered gives an empty text.
    return status == Status::NotRegistered ? "winrar不存在" : std::string();
}

std::string archiverPathFromRegistry() {
    // This process's own view first, then the 64-bit and the 32-bit one.
    for (REGSAM view : {REGSAM(0), REGSAM(KEY_WOW64_64KEY), REGSAM(KEY_WOW64_32KEY)}) {
        std::string path = readRegistryText(view);
        if (!path.empty())
            return path;
    }
    return {};
}

std::string buildArchiverCommandLine(const std::string& archiverPath,
                                     const std::string& archivePath, const std::string& destination,
                                     bool overwrite, const std::optional<std::string>& password) {
    std::string line = quoteArgument(archiverPath);
    // Only the final switch differs with overwrite.
    line += overwrite ? " x -iext -ow -er -o+ " : " x -iext -ow -er -o- ";
    line += quoteArgument(archivePath);
    line += ' ';
    line += quoteArgument(destination);
    // An empty password adds nothing; otherwise "-p" and the password form a single argument,
    // quoted as a whole when it holds blanks.
    if (password && !password->empty()) {
        std::string passwordSwitch = "-p";
        passwordSwitch += *password;
        line += ' ';
        line += quoteArgument(passwordSwitch);
    }
    return line;
}

ArchiverRun extractArchive(const std::string& archivePath, const std::string& destination,
                           const std::optional<std::string>& archiverPath,
                           const std::optional<std::string>& password, bool overwrite) {
    ArchiverRun run;
    // A given path is used as it is; with none, or an empty one, nothing is started and the run
    // comes back unchanged.
    const std::string archiver = archiverPath ? *archiverPath : archiverPathFromRegistry();
    if (archiver.empty())
        return run;

    run.commandLine =
        buildArchiverCommandLine(archiver, archivePath, destination, overwrite, password);
    std::wstring commandLine = toWide(run.commandLine); // CreateProcessW may write to it
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process{};
    // With no application name, the first quoted token of the command line names the program; no
    // handles are inherited, and the window is hidden through the startup info.
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process)) {
        run.status = ArchiverRun::Status::NotStarted;
        run.error = ::GetLastError();
        return run;
    }
    // Both handles are owned here and close when the function returns.
    skinui::UniqueKernelHandle processHandle(process.hProcess);
    skinui::UniqueKernelHandle threadHandle(process.hThread);
    // The archiver runs to its end before the restore reports; the window waits with it.
    ::WaitForSingleObject(processHandle.get(), INFINITE);
    ::GetExitCodeProcess(processHandle.get(), &run.exitCode);
    run.status = ArchiverRun::Status::Exited;
    return run;
}

std::wstring newStagingFolderName() {
    // isStagingFolderName() accepts this prefix only with exactly 16 lowercase hex characters
    // after it.
    return L"~yunti-staging-" + randomHexToken();
}

bool isStagingFolderName(const std::wstring& name) {
    constexpr std::wstring_view prefix = L"~yunti-staging-";
    // "~yunti-staging-0123456789abcdef" passes; uppercase digits or another length fail.
    return name.size() == prefix.size() + 16 && name.starts_with(prefix) &&
           name.find_first_not_of(L"0123456789abcdef", prefix.size()) == std::wstring::npos;
}

void removeStagingFolders(const std::wstring& storeFolder) {
    std::vector<std::wstring> stagingFolders;
    WIN32_FIND_DATAW found;
    {
        // The search handle closes at the end of this block, before anything is deleted.
        skinui::UniqueFind search(
            ::FindFirstFileW((storeFolder + L"\\~yunti-staging-*").c_str(), &found));
        if (!search)
            return;
        do {
            // Only real directories, not reparse points, whose names pass the strict check are
            // collected.
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                isStagingFolderName(found.cFileName))
                stagingFolders.push_back(storeFolder + L"\\" + found.cFileName);
        } while (::FindNextFileW(search.get(), &found));
    }
    std::string error;
    // If the archive cannot be parsed, nothing inside is deleted, and RemoveDirectoryW below
    // succeeds only on an empty staging folder.
    const auto archive = RarArchive::parse(stockBadgeArchive(), error);
    for (const std::wstring& staging : stagingFolders) {
        std::vector<std::wstring> folders;
        if (archive)
            for (const RarEntry& entry : archive->entries()) {
                const std::wstring path = staging + L"\\" + toWide(entry.name);
                // Only paths named by stock entries are touched, and a file is deleted only when
                // it is neither a link nor a folder.
                if (entry.isDirectory) {
                    folders.push_back(path);
                } else if (pathExists(path) && !isReparsePoint(path) && !isFolder(path)) {
                    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                    ::DeleteFileW(path.c_str());
                }
            }
        // Deepest first; a folder that still holds something stays.
        std::sort(folders.begin(), folders.end(),
                  [](const std::wstring& a, const std::wstring& b) { return a.size() > b.size(); });
        // Longer paths sort first, so children go before their parents; RemoveDirectoryW fails on
        // a folder that is not empty, so anything else left stays.
        for (const std::wstring& folder : folders)
            if (isPlainFolder(folder))
                ::RemoveDirectoryW(folder.c_str());
        ::RemoveDirectoryW(staging.c_str());
    }
}

} // namespace yunti
