#include "app/badges/stock_archive.h"

#include "app/badges/file_io.h"
#include "app/badges/rar_archive.h"
#include "resource_ids.h"
#include "skinui/library/library.h"
#include "skinui/text_conversion.h"
#include "skinui/unique_handle.h"

#include <vector>

namespace yunti {

using skinui::toUtf8;
using skinui::toWide;

namespace {

void removeFolders(const std::vector<std::wstring>& created) {
    for (auto it = created.rbegin(); it != created.rend(); ++it)
        ::RemoveDirectoryW(it->c_str());
}

// True for the characters that split a command-line argument.
bool needsQuotes(std::string_view argument) {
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
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

std::string readRegistryText(REGSAM view) {
    HKEY raw = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, std::wstring(kArchiverAppPathKey).c_str(), 0,
                        KEY_READ | view, &raw) != ERROR_SUCCESS)
        return {};
    skinui::UniqueRegKey key(raw);
    DWORD type = 0, size = 0;
    if (::RegQueryValueExW(key.get(), nullptr, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return {};
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    if (::RegQueryValueExW(key.get(), nullptr, nullptr, &type,
                           reinterpret_cast<BYTE*>(value.data()), &size) != ERROR_SUCCESS)
        return {};
    value.resize(wcsnlen(value.c_str(), value.size()));
    if (type == REG_EXPAND_SZ) {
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

DropResult dropArchiveTo(const std::string& path, std::span<const std::uint8_t> bytes) {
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
    line += overwrite ? " x -iext -ow -er -o+ " : " x -iext -ow -er -o- ";
    line += quoteArgument(archivePath);
    line += ' ';
    line += quoteArgument(destination);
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
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process)) {
        run.status = ArchiverRun::Status::NotStarted;
        run.error = ::GetLastError();
        return run;
    }
    skinui::UniqueKernelHandle processHandle(process.hProcess);
    skinui::UniqueKernelHandle threadHandle(process.hThread);
    // The archiver runs to its end before the restore reports; the window waits with it.
    ::WaitForSingleObject(processHandle.get(), INFINITE);
    ::GetExitCodeProcess(processHandle.get(), &run.exitCode);
    run.status = ArchiverRun::Status::Exited;
    return run;
}

std::optional<std::string> extractWithOwnReader(const std::wstring& archivePath,
                                                const std::wstring& destination,
                                                const std::wstring& journalPath,
                                                const ReplacementStepHook& stepHook) {
    std::string error;
    const auto archive = RarArchive::open(archivePath, error);
    if (!archive)
        return "无法读取 " + toUtf8(archivePath) + "（不是可用的 RAR 压缩包：" + error + "）";
    std::vector<FileReplacement> files;
    std::vector<std::wstring> folders;
    for (const RarEntry& entry : archive->entries()) {
        if (!isSafeEntryName(entry.name))
            return toUtf8(archivePath) + " 中有不安全的文件名 " + entry.name;
        const std::wstring path = destination + toWide(entry.name);
        if (entry.isDirectory) {
            folders.push_back(path);
            continue;
        }
        folders.push_back(folderOf(path));
        files.push_back({path, std::vector<std::uint8_t>(entry.data.begin(), entry.data.end())});
    }
    std::vector<std::wstring> created;
    for (const std::wstring& folder : folders) {
        if (!makeFolders(folder, &created)) {
            const DWORD error = ::GetLastError();
            removeFolders(created);
            return "无法创建文件夹 " + toUtf8(folder) + "（错误代码 " + std::to_string(error) +
                   "），未作任何改动";
        }
    }
    if (const auto failure = replaceFilesTogether(files, {}, journalPath, stepHook)) {
        // Folders stay while a journal does: the recovery needs the files it names.
        if (failure->notRestored.empty())
            removeFolders(created);
        return describeReplacementFailure(*failure, {}, "未作任何改动");
    }
    return std::nullopt;
}

} // namespace yunti
