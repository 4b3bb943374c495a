#pragma once
// Small whole-file helpers over the wide Win32 file API.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace yunti {

bool pathExists(const std::wstring& path);
// True when `path` is a reparse point: a junction, a symbolic link, a mount point. (Under
// Wine a Unix symbolic link to a folder reads as one.)
bool isReparsePoint(const std::wstring& path);
// A folder that is not a reparse point.
bool isPlainFolder(const std::wstring& path);
// True when a directory search for `pattern` finds a file or folder; wildcards in it act as
// wildcards.
bool directorySearchFinds(const std::wstring& pattern);
bool isFolder(const std::wstring& path);

// Creates `folder` and any missing folder above it; each one made is added to `created`,
// when given (outermost first). True when the folder stands.
bool makeFolders(const std::wstring& folder, std::vector<std::wstring>* created = nullptr);

// Whether a file may be replaced: a missing one can be created; an existing one must open
// for writing and deleting, which fails for a read-only file and for one that another
// program (the running client) holds without sharing.
bool canReplace(const std::wstring& path);

// A path as the player is shown it (UTF-8): the folder it names, written once, so a run of
// backslashes (a client folder typed with a trailing one, then "\rez...") reads as one.
std::string displayPath(const std::wstring& path);

// The folder part of a path ("." when it has none).
std::wstring folderOf(const std::wstring& path);

// Reads a whole file; other programs may hold it open for reading or writing meanwhile.
bool readWholeFile(const std::wstring& path, std::vector<std::uint8_t>& bytes);
// The same for a file that must be an ordinary file of at most `limit` bytes: a reparse
// point (a symbolic link, which is then not followed) or a folder is refused, before and
// after it is opened.
bool readPlainFile(const std::wstring& path, std::vector<std::uint8_t>& bytes, std::uint64_t limit);

enum class WriteMode {
    CreateOrTruncate,
    CreateNew, // fails when anything of that name is there already
};

// Creates (or, by default, truncates) `path` with exclusive access, writes every byte and
// flushes.
bool writeWholeFile(const std::wstring& path, std::span<const std::uint8_t> bytes,
                    WriteMode mode = WriteMode::CreateOrTruncate);

// 16 random hex digits, different for every call.
std::wstring randomHexToken();

// A new, empty file with a unique name in the same folder as `path`; empty on failure.
std::wstring createSiblingTempFile(const std::wstring& path, const wchar_t* prefix);

} // namespace yunti
