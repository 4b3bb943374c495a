#pragma once
// The stock badge archive the program carries, its drop at C:\WINDOWS\class.rar and the
// registered archiver, run hidden with its classic command line (the stock reset,
// stock_reset.h, unpacks it with the archiver or with our own RAR reader).

#include "app/badges/replacement/file_replacement.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace yunti {

// Where the stock badge archive is dropped: a fixed literal, not the system's Windows
// folder as the system reports it.
inline constexpr std::string_view kArchiveDropPath = "C:\\WINDOWS\\class.rar";

// The archiver's registry entry (HKEY_LOCAL_MACHINE, the key's default value).
inline constexpr std::wstring_view kArchiverAppPathKey =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\WinRAR.exe";

// The stock badge archive embedded in the program.
std::span<const std::uint8_t> stockBadgeArchive();

// Whether the bytes with SHA-256 `hash` and `size` are the stock archive's file for the
// client file at `relativePath` (rez\UI\class\BigClass_7.tga and so on).
bool isStockFile(const std::wstring& relativePath, std::uint64_t size,
                 const std::array<std::uint8_t, 32>& hash);

enum class DropResult {
    AlreadyPresent, // something of that name exists and was left as it is
    Written,
    Failed,
};

// Writes `bytes` to `path` unless a file or folder of that name exists. The bytes go to a
// temporary file beside it first, so a partly written archive never stands at `path`.
DropResult dropArchiveTo(const std::string& path, std::span<const std::uint8_t> bytes);

// Drops the stock badge archive at C:\WINDOWS\class.rar.
DropResult dropArchive();

// How a run of the archiver went.
struct ArchiverRun {
    enum class Status {
        NotRegistered, // no archiver path given and none in the registry
        NotStarted,    // CreateProcess failed; `error` holds GetLastError()
        Exited,        // the archiver ran to its end; `exitCode` holds its exit code
    };

    Status status = Status::NotRegistered;
    DWORD exitCode = 0;
    DWORD error = 0;
    std::string commandLine; // as started (empty when not registered)

    // The archiver's classic answer: "winrar不存在" when none is known, otherwise empty.
    std::string text() const;
};

// The archiver's path from its App Paths entry: REG_SZ as it stands, REG_EXPAND_SZ
// expanded, surrounding quotes removed; empty when there is none. Looks in the registry
// view of this process first, then in the other one (a 64-bit archiver registers in the
// 64-bit view, which a 32-bit process does not see by default).
std::string archiverPathFromRegistry();

// The archiver's command line:
//   <archiver> x -iext -ow -er -o+|-o- <archive> <destination>[ -p<password>]
// Each of the paths (and the password switch) is quoted when it contains a blank, with
// backslashes before a closing quote doubled, so "D:\游戏 CF\rez\UI\" still arrives as the
// folder with its trailing backslash.
std::string buildArchiverCommandLine(const std::string& archiverPath,
                                     const std::string& archivePath, const std::string& destination,
                                     bool overwrite, const std::optional<std::string>& password);

// Runs the archiver hidden over `archivePath` into `destination` and waits for it to end.
// Without an archiver path the registry entry is used.
ArchiverRun extractArchive(const std::string& archivePath, const std::string& destination,
                           const std::optional<std::string>& archiverPath,
                           const std::optional<std::string>& password, bool overwrite);

// The folders the stock reset has the archiver extract into, inside a client's store:
// "~yunti-staging-<16 hex digits>".
std::wstring newStagingFolderName();
bool isStagingFolderName(const std::wstring& name);

// Removes what a stock reset left in the staging folders of `storeFolder`: the files named
// like the stock archive's entries, then the folders left empty. Anything else there (an
// archive at the drop path that is not the program's may hold other names) stays.
void removeStagingFolders(const std::wstring& storeFolder);

} // namespace yunti
