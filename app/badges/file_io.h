#pragma once
// Small whole-file helpers over the wide Win32 file API.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace yunti {

bool pathExists(const std::wstring& path);
// True when a directory search for `pattern` finds a file or folder; wildcards in it act as
// wildcards.
bool directorySearchFinds(const std::wstring& pattern);
bool isFolder(const std::wstring& path);

// Creates `folder` and any missing folder above it; each one made is added to `created`,
// when given (outermost first). True when the folder stands.
bool makeFolders(const std::wstring& folder, std::vector<std::wstring>* created = nullptr);

// The folder part of a path ("." when it has none).
std::wstring folderOf(const std::wstring& path);

// Reads a whole file; other programs may hold it open for reading or writing meanwhile.
bool readWholeFile(const std::wstring& path, std::vector<std::uint8_t>& bytes);

enum class WriteMode {
    CreateOrTruncate,
    CreateNew, // fails when anything of that name is there already
};

// Creates (or, by default, truncates) `path` with exclusive access, writes every byte and
// flushes.
bool writeWholeFile(const std::wstring& path, std::span<const std::uint8_t> bytes,
                    WriteMode mode = WriteMode::CreateOrTruncate);

// A new, empty file with a unique name in the same folder as `path`; empty on failure.
std::wstring createSiblingTempFile(const std::wstring& path, const wchar_t* prefix);

} // namespace yunti
