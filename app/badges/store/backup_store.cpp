#include "app/badges/store/backup_store.h"

#include "app/badges/file_io.h"
#include "app/badges/rar_archive.h"
#include "app/badges/store/store_root.h"
#include "skinui/text_conversion.h"
#include "skinui/unique_handle.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <charconv>
#include <string_view>

namespace yunti {

using skinui::toUtf8;
using skinui::toWide;

namespace {

constexpr wchar_t kManifestName[] = L"manifest.txt";
constexpr wchar_t kJournalName[] = L"journal";
constexpr wchar_t kKeptFolder[] = L"kept";
// A header with this prefix but neither known number belongs to a newer program's store, which
// load leaves unreadable instead of rebuilding.
constexpr std::string_view kHeaderPrefix = "Yunti backup store ";
constexpr std::string_view kHeader1 = "Yunti backup store 1";
constexpr std::string_view kHeader2 = "Yunti backup store 2";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Bounds on what is read from a store: a client's badges are a few MB in all.
constexpr std::uint64_t kManifestLimit = 4u << 20;
// 64 MiB for one kept file; the manifest above is capped at 4 MiB.
constexpr std::uint64_t kKeptFileLimit = 64u << 20;
// Caps the tracked files taken from the manifest and the kept names taken from kept\.
constexpr size_t kFileLimit = 20000;    // client files with a record
// The highest version number; the four-digit limit in parseKeptName matches it.
constexpr unsigned kNumberLimit = 9999; // versions of one file
constexpr int kFolderDepthLimit = 16;

// Always returns at least one part: empty text gives one empty part, and a trailing separator
// gives a trailing empty part, so "a\tb\t" gives "a", "b" and "". parseManifest relies on this
// when it reads fields[0].
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// Accepts only plain digits, with leading zeros allowed and no sign or blanks; 19 digits still fit
// in 64 bits. A value past `limit` or past the type is refused, so "10000" with limit 9999 gives
// nullopt.
template <typename Number> std::optional<Number> parseDecimal(std::string_view text, Number limit) {
    Number value = 0;
    if (text.empty() || text.size() > 19 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || value > limit)
        return std::nullopt;
    return value;
}

// UTF-8 text that converts to UTF-16 and back unchanged.
std::optional<std::wstring> wideFrom(std::string_view utf8) {
    // The round trip refuses any text the conversion would alter, such as bytes that are not valid
    // UTF-8.
    std::wstring wide = toWide(utf8);
    if (toUtf8(wide) != utf8)
        return std::nullopt;
    return wide;
}

// A path below the client folder that the store may name: relative, backslashes only, no
// "." or "..", nothing Windows would trim or read as a device or a stream.
bool isRelativeClientPath(const std::wstring& path) {
    // A path over 240 characters, or one holding a forward slash, is refused before
    // isSafeEntryName looks at it.
    return !path.empty() && path.size() <= 240 && path.find(L'/') == std::wstring::npos &&
           isSafeEntryName(toUtf8(path));
}

std::wstring leafOf(const std::wstring& relativePath) {
    const size_t slash = relativePath.find_last_of(L'\\');
    return slash == std::wstring::npos ? relativePath : relativePath.substr(slash + 1);
}

std::wstring folderPartOf(const std::wstring& relativePath) {
    const size_t slash = relativePath.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : relativePath.substr(0, slash);
}

std::wstring hex16(const FileDigest& digest) {
    return toWide(toHex(digest.hash).substr(0, 16));
}

bool isLowerHex(std::wstring_view text) {
    return std::all_of(text.begin(), text.end(), [](wchar_t c) {
        return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f');
    });
}

// "<file name>.<number>.<16 hex digits>.<orig|other>" taken apart.
struct KeptName {
    std::wstring leaf;
    unsigned number = 0;
    std::wstring hash16;
    bool original = true;
};

// Peels the three dotted parts off from the right, so the leaf may itself hold dots:
// "BigClass_7.tga.3.0123456789abcdef.orig" gives leaf BigClass_7.tga, number 3, that hash, and
// original. The number must be 1 to 9999 without a leading zero and the hash exactly 16 lowercase
// hex digits; an empty leaf refuses the name.
std::optional<KeptName> parseKeptName(const std::wstring& name) {
    KeptName parsed;
    std::wstring rest = name;
    auto lastPart = [&rest]() -> std::optional<std::wstring> {
        const size_t dot = rest.find_last_of(L'.');
        if (dot == std::wstring::npos || dot == 0)
            return std::nullopt;
        std::wstring part = rest.substr(dot + 1);
        rest.resize(dot);
        return part;
    };
    const auto role = lastPart();
    const auto hash = lastPart();
    const auto number = lastPart();
    if (!role || !hash || !number || (*role != L"orig" && *role != L"other") ||
        hash->size() != 16 || !isLowerHex(*hash) || number->empty() || number->size() > 4 ||
        (*number)[0] == L'0' || !std::all_of(number->begin(), number->end(), iswdigit))
        return std::nullopt;
    parsed.leaf = rest;
    parsed.number = static_cast<unsigned>(std::stoul(*number));
    parsed.hash16 = *hash;
    parsed.original = *role == L"orig";
    return parsed;
}

// The first layout's backup name of a file: its file name, 16 hex digits of the SHA-256 of
// the case-folded relative path (as UTF-16), ".orig".
std::wstring legacyBackupName(const std::wstring& relativePath) {
    // The hash covers the UTF-16 bytes of the case-folded path, so the same path typed in another
    // case gives the same name; a failed hash gives an empty name, which no backup name equals.
    const std::wstring folded = BackupStore::caseFolded(relativePath);
    const auto hash = sha256(
        {reinterpret_cast<const std::uint8_t*>(folded.data()), folded.size() * sizeof(wchar_t)});
    if (!hash)
        return {};
    return leafOf(relativePath) + L"-" + toWide(toHex(*hash).substr(0, 16)) + L".orig";
}

// A name without any separator, so it always stands directly beside the manifest.
bool isLegacyBackupName(const std::wstring& name) {
    return !name.empty() && name.find_first_of(L"\\/:") == std::wstring::npos &&
           name.ends_with(L".orig") && isSafeEntryName(toUtf8(name));
}

// The files of `folder` (names only) and its plain sub-folders; reparse points are left out.
void listFolder(const std::wstring& folder, std::vector<std::wstring>* files,
                std::vector<std::wstring>* folders) {
    // A folder that cannot be listed yields nothing; passing null for `folders` leaves sub-folders
    // out.
    WIN32_FIND_DATAW found;
    skinui::UniqueFind search(::FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (!search)
        return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L".." ||
            (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (folders)
                folders->push_back(name);
        } else if (files) {
            files->push_back(name);
        }
    } while (::FindNextFileW(search.get(), &found));
}

std::string errorCode(DWORD error) {
    return "（错误代码 " + std::to_string(error) + "）";
}

// Makes each folder of `relative` below `base` (which stands), refusing one that is there
// as anything but a plain folder.
bool makePlainFolders(const std::wstring& base, const std::wstring& relative) {
    // Walks the parts of `relative`, skipping the empty ones that doubled backslashes leave. A
    // part that stands as anything but a plain folder stops the walk with false, and a failed
    // CreateDirectoryW leaves its error for the caller's errorCode.
    std::wstring path = base;
    const std::string parts = toUtf8(relative);
    for (std::string_view part : split(parts, '\\')) {
        if (part.empty())
            continue;
        path += L"\\" + toWide(part);
        if (isPlainFolder(path))
            continue;
        if (pathExists(path) || !::CreateDirectoryW(path.c_str(), nullptr))
            return false;
    }
    return true;
}

bool writeThroughTemporary(const std::wstring& target, std::span<const std::uint8_t> bytes,
                           bool replace) {
    // The temporary sits in the target's own folder, so the move is a rename within it, and
    // CreateNew never overwrites an existing file. With `replace` false the move fails when the
    // target exists, and the target stays as it was.
    const std::wstring temp = folderOf(target) + L"\\~yunti-" + randomHexToken() + L".tmp";
    if (!writeWholeFile(temp, bytes, WriteMode::CreateNew))
        return false;
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!::MoveFileExW(temp.c_str(), target.c_str(), flags)) {
        // The move's error is put back after the cleanup, so callers that report GetLastError see
        // why the move failed.
        const DWORD error = ::GetLastError();
        ::DeleteFileW(temp.c_str());
        ::SetLastError(error);
        return false;
    }
    return true;
}

} // namespace

// A digest is the byte count together with the SHA-256; it is nullopt when hashing fails.
std::optional<FileDigest> FileDigest::of(std::span<const std::uint8_t> bytes) {
    const auto hash = sha256(bytes);
    if (!hash)
        return std::nullopt;
    return FileDigest{bytes.size(), *hash};
}

const KeptVersion* TrackedFile::version(unsigned number) const {
    for (const KeptVersion& kept : this->kept)
        if (kept.number == number)
            return &kept;
    return nullptr;
}

// Linear search; returns the first version in list order whose size and hash both match.
const KeptVersion* TrackedFile::keptWith(const FileDigest& digest) const {
    for (const KeptVersion& kept : this->kept)
        if (kept.digest == digest)
            return &kept;
    return nullptr;
}

// Empty when the ProgramData folder cannot be found. The buffer is freed in either case, and a
// missing trailing backslash is added before Yunti\backups.
std::wstring BackupStore::defaultRoot() {
    PWSTR programData = nullptr;
    std::wstring root;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, &programData)) &&
        programData && *programData) {
        root = programData;
        if (root.back() != L'\\')
            root += L'\\';
        root += L"Yunti\\backups";
    }
    ::CoTaskMemFree(programData);
    return root;
}

// Uppercases with the invariant locale, so comparisons do not depend on the user's language; when
// the mapping does not return the same length, the text is used as it stands.
std::wstring BackupStore::caseFolded(const std::wstring& text) {
    if (text.empty())
        return text;
    const int length = static_cast<int>(text.size());
    std::wstring folded(text.size(), L'\0');
    if (::LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, text.c_str(), length, folded.data(),
                       length) != length)
        return text;
    return folded;
}

// Each Windows call runs twice: once for the size needed, including the terminating null, then to
// fill the buffer, and the resize drops the null. When the long-name lookup fails, as it does for
// a folder that does not exist, the full path is kept.
std::wstring BackupStore::fullClientPath(const std::wstring& clientDir) {
    if (clientDir.empty())
        return {};
    std::wstring full(::GetFullPathNameW(clientDir.c_str(), 0, nullptr, nullptr), L'\0');
    if (full.empty())
        return clientDir;
    full.resize(::GetFullPathNameW(clientDir.c_str(), static_cast<DWORD>(full.size()), full.data(),
                                   nullptr));
    // The long form of every name, so that a typed short (8.3) name reads the same.
    std::wstring longForm(::GetLongPathNameW(full.c_str(), nullptr, 0), L'\0');
    if (!longForm.empty()) {
        longForm.resize(
            ::GetLongPathNameW(full.c_str(), longForm.data(), static_cast<DWORD>(longForm.size())));
        if (!longForm.empty())
            full = longForm;
    }
    // Trailing backslashes are removed except after a drive root: "D:\CF\" becomes "D:\CF", while
    // "C:\" stays.
    while (full.size() > 1 && full.back() == L'\\' && !(full.size() == 3 && full[1] == L':'))
        full.pop_back();
    return full;
}

// 32 hex digits of the SHA-256 of the case-folded full path as UTF-16 bytes, so "d:\cf\" and
// "D:\CF" give the same key; empty if hashing fails.
std::wstring BackupStore::pathKeyFor(const std::wstring& clientDir) {
    const std::wstring folded = caseFolded(fullClientPath(clientDir));
    const auto hash = sha256(
        {reinterpret_cast<const std::uint8_t*>(folded.data()), folded.size() * sizeof(wchar_t)});
    if (!hash)
        return {};
    return toWide(toHex(*hash).substr(0, 32));
}

std::wstring BackupStore::keptFileName(const std::wstring& relativePath,
                                       const KeptVersion& version) {
    return leafOf(relativePath) + L"." + std::to_wstring(version.number) + L"." +
           hex16(version.digest) + (version.original ? L".orig" : L".other");
}

// Matches exactly "~yunti-", then 16 lowercase hex digits, then ".tmp"; the longer
// "~yunti-staging-" folder names never match.
bool BackupStore::isTemporaryFileName(const std::wstring& name) {
    constexpr std::wstring_view prefix = L"~yunti-", suffix = L".tmp";
    return name.size() == prefix.size() + 16 + suffix.size() && name.starts_with(prefix) &&
           name.ends_with(suffix) && isLowerHex(std::wstring_view(name).substr(prefix.size(), 16));
}

// load runs before recordClient, so the client given here moves to the front of the paths read
// from the manifest; the identity passed is the store's own, so it is kept as loaded.
BackupStore BackupStore::open(const std::wstring& folder, const std::wstring& clientPath,
                              Source source) {
    BackupStore store;
    store.folder_ = folder;
    store.source_ = source;
    // Set before load, so that parseManifest keeps it instead of taking the manifest's client.
    store.clientPath_ = clientPath;
    store.load();
    if (!clientPath.empty())
        store.recordClient(clientPath, store.identity_);
    return store;
}

bool BackupStore::readStoreFile(const std::wstring& path, std::vector<std::uint8_t>& bytes,
                                std::uint64_t limit) const {
    // A set-aside store's files are read only when trustOf reports Trusted under OwnerOnly; stores
    // from other sources are read directly.
    if (source_ == Source::SetAside &&
        trustOf(path, false, TrustCheck::OwnerOnly) != Trust::Trusted)
        return false;
    return readPlainFile(path, bytes, limit);
}

void BackupStore::load() {
    files_.clear();
    if (folder_.empty()) {
        state_ = State::Unreadable;
        problem_ = "无法确定存放位置";
        return;
    }
    // A store folder that does not exist yet is an empty store, not an error.
    if (!pathExists(folder_)) {
        state_ = State::Empty;
        return;
    }
    if (!isPlainFolder(folder_)) {
        state_ = State::Unreadable;
        problem_ = "所在的文件夹不是普通文件夹";
        return;
    }

    // Without a manifest every kept file is all there is to go by: a rebuild.
    const std::wstring manifest = manifestPath();
    const bool manifestPresent = pathExists(manifest);
    bool rebuilding = !manifestPresent;
    if (manifestPresent) {
        std::vector<std::uint8_t> bytes;
        if (isReparsePoint(manifest) || isFolder(manifest)) {
            // A manifest that is a folder or a reparse point is never read; the kept files alone
            // are used.
            rebuilding = true;
            problem_ = "不是普通文件";
        } else if (!readStoreFile(manifest, bytes, kManifestLimit)) {
            const DWORD error = ::GetLastError();
            // Held by another program: not now. Too large to be ours, or not ours: damaged.
            if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
                error == ERROR_ACCESS_DENIED) {
                state_ = State::Unreadable;
                problem_ = "无法读取" + errorCode(error) + "，可能正被其他程序使用";
                return;
            }
            rebuilding = true;
            problem_ = "无法读取或大得不正常";
        } else if (!parseManifest({reinterpret_cast<const char*>(bytes.data()), bytes.size()})) {
            // A newer program's manifest sets Unreadable inside parseManifest, and that store's
            // kept files are then left unread.
            if (state_ == State::Unreadable)
                return;
            rebuilding = true;
        }
    }
    // Kept files are scanned in every case: with a good manifest this adds versions it does not
    // name, and when rebuilding they are all there is.
    addKeptFilesOnDisk(rebuilding);
    // No manifest and no kept files is Empty; a rebuild with no manifest reports the manifest as
    // gone.
    if (!manifestPresent && files_.empty()) {
        state_ = State::Empty;
    } else if (rebuilding) {
        state_ = State::Rebuilt;
        if (!manifestPresent)
            problem_ = "不见了";
    } else {
        state_ = State::Loaded;
        problem_.clear();
    }
}

bool BackupStore::parseManifest(std::string_view text) {
    if (text.starts_with(kUtf8Bom))
        text.remove_prefix(kUtf8Bom.size());
    std::vector<std::string_view> lines = split(text, '\n');
    for (std::string_view& line : lines)
        if (line.ends_with('\r'))
            line.remove_suffix(1);
    // A final CRLF leaves one empty line, which is dropped here so the seal line comes last.
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();

    auto damaged = [&](size_t lineIndex, const char* what) {
        // lineIndex counts from 0 over the lines after the BOM, and the message shows it counted
        // from 1.
        problem_ = "已损坏（第 " + std::to_string(lineIndex + 1) + " 行" + what + "）";
        files_.clear();
        clientPaths_.clear();
        return false;
    };
    if (lines.empty())
        return damaged(0, "是空的");
    if (lines[0] != kHeader1 && lines[0] != kHeader2) {
        if (lines[0].starts_with(kHeaderPrefix)) {
            // A newer program's store: not ours to rewrite.
            state_ = State::Unreadable;
            problem_ = "由更新版本的云梯助手写入（请使用新版本）";
            return false;
        }
        return damaged(0, "不是云梯的备份记录");
    }
    const bool firstLayout = lines[0] == kHeader1;
    if (!firstLayout) {
        // The last line seals the rest: "end", then the SHA-256 of every byte before it. A
        // manifest cut off anywhere, even between two lines, is damaged.
        const size_t endLine = text.rfind("\r\nend\t");
        // The seal covers the text after the BOM up to and including the CRLF before "end", which
        // is exactly what manifestReplacement hashes. A text with no such line, or whose last line
        // is not exactly that seal, is damaged.
        const auto seal =
            endLine == std::string_view::npos
                ? std::nullopt
                : sha256({reinterpret_cast<const std::uint8_t*>(text.data()), endLine + 2});
        if (!seal || lines.back() != "end\t" + toHex(*seal))
            return damaged(lines.size() - 1, "不完整");
        lines.pop_back();
    }
    std::wstring manifestClient;
    std::vector<std::wstring> fileLines; // case-folded, to refuse a second line for one file
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].starts_with('#'))
            continue;
        const std::vector<std::string_view> fields = split(lines[i], '\t');
        // split always gives at least one field, so fields[0] exists even on an empty line; such a
        // line falls through to "无法识别".
        const std::string_view kind = fields[0];
        // client may appear only once and path any number of times; both go into clientPaths_, and
        // the client is moved to the front at the end.
        if ((kind == "client" || kind == "path") && fields.size() == 2) {
            const auto path = wideFrom(fields[1]);
            if (!path || path->empty() || path->size() > 32767)
                return damaged(i, "的客户端文件夹无法识别");
            if (kind == "client") {
                if (!manifestClient.empty())
                    return damaged(i, "重复");
                manifestClient = *path;
            }
            clientPaths_.push_back(*path);
            continue;
        }
        if (kind == "identity" && fields.size() == 3 && !firstLayout) {
            // The two fields are joined with the dash that manifestReplacement leaves out of the
            // key.
            const auto identity = FolderIdentity::fromKey(
                toWide(std::string(fields[1]) + "-" + std::string(fields[2])));
            if (!identity)
                return damaged(i, "的文件夹标识无法识别");
            identity_ = identity;
            continue;
        }
        // Checked before each record line, so the manifest yields at most 20000 tracked files.
        if (files_.size() >= kFileLimit)
            return damaged(i, "之后的记录过多");
        if (firstLayout) {
            // file <relative> <backup name> <size> <SHA-256> <size written> <SHA-256 written>
            if (kind != "file" || fields.size() != 7)
                return damaged(i, "无法识别");
            const auto relative = wideFrom(fields[1]);
            const auto backupName = wideFrom(fields[2]);
            const auto size = parseDecimal<std::uint64_t>(fields[3], kKeptFileLimit);
            const auto hash = digestFromHex(fields[4]);
            const auto writtenSize = parseDecimal<std::uint64_t>(fields[5], ~0ull);
            const auto writtenHash = digestFromHex(fields[6]);
            if (!relative || !isRelativeClientPath(*relative) || !backupName ||
                !isLegacyBackupName(*backupName) || !size || !hash || !writtenSize ||
                !writtenHash || find(*relative))
                return damaged(i, "无法识别");
            TrackedFile file;
            file.relativePath = *relative;
            // A first-layout record becomes one original, version 1, which is also its restore
            // target and is named by its backup file beside the manifest. Its change is None when
            // the written digest equals it.
            file.kept.push_back({1, {*size, *hash}, true, *backupName});
            file.restoreTo = 1;
            file.written = {*writtenSize, *writtenHash};
            file.change = file.written == file.kept[0].digest ? TrackedFile::Change::None
                                                              : TrackedFile::Change::Written;
            files_.push_back(std::move(file));
            continue;
        }
        if (kind == "file" && fields.size() == 6) {
            // file <relative> <restore to> none|written|unknown <size written> <SHA-256 written>
            const auto relative = wideFrom(fields[1]);
            const auto restoreTo = parseDecimal<unsigned>(fields[2], kNumberLimit);
            if (!relative || !isRelativeClientPath(*relative) || !restoreTo)
                return damaged(i, "无法识别");
            // Kept lines may come before a file line and create its record through recordOf, so
            // repeated file lines are tracked apart, by case-folded path.
            const std::wstring folded = caseFolded(*relative);
            if (std::find(fileLines.begin(), fileLines.end(), folded) != fileLines.end())
                return damaged(i, "重复");
            fileLines.push_back(folded);
            TrackedFile& file = recordOf(*relative);
            file.restoreTo = *restoreTo;
            if (fields[3] == "written") {
                const auto size = parseDecimal<std::uint64_t>(fields[4], ~0ull);
                const auto hash = digestFromHex(fields[5]);
                if (!size || !hash)
                    return damaged(i, "无法识别");
                file.change = TrackedFile::Change::Written;
                file.written = {*size, *hash};
            } else if ((fields[3] == "none" || fields[3] == "unknown") && fields[4] == "-" &&
                       fields[5] == "-") {
                file.change =
                    fields[3] == "none" ? TrackedFile::Change::None : TrackedFile::Change::Unknown;
            } else {
                return damaged(i, "无法识别");
            }
            continue;
        }
        if (kind == "kept" && (fields.size() == 6 || fields.size() == 7)) {
            // kept <relative> <number> <size> <SHA-256> original|other [<first layout name>]
            const auto relative = wideFrom(fields[1]);
            const auto number = parseDecimal<unsigned>(fields[2], kNumberLimit);
            const auto size = parseDecimal<std::uint64_t>(fields[3], kKeptFileLimit);
            const auto hash = digestFromHex(fields[4]);
            // An empty legacy name means the bytes lie under kept\; a seventh field that is not a
            // first-layout name makes the line damaged.
            std::optional<std::wstring> legacyName = std::wstring();
            if (fields.size() == 7) {
                legacyName = wideFrom(fields[6]);
                if (legacyName && !isLegacyBackupName(*legacyName))
                    legacyName.reset();
            }
            if (!relative || !isRelativeClientPath(*relative) || !number || *number == 0 || !size ||
                !hash || (fields[5] != "original" && fields[5] != "other") || !legacyName)
                return damaged(i, "无法识别");
            TrackedFile& file = recordOf(*relative);
            // Two kept lines with the same number for one file are damaged; the same bytes under
            // two numbers are allowed.
            if (file.version(*number))
                return damaged(i, "重复");
            file.kept.push_back({*number, {*size, *hash}, fields[5] == "original", *legacyName});
            continue;
        }
        return damaged(i, "无法识别");
    }
    if (manifestClient.empty())
        return damaged(lines.size() > 1 ? 1 : 0, "缺少客户端文件夹");
    // A restore target must name a kept original. The message is built before damaged() clears
    // files_, because `file` refers into it.
    for (const TrackedFile& file : files_) {
        const KeptVersion* target = file.restoreTarget();
        if (file.restoreTo != 0 && (!target || !target->original)) {
            const std::string problem =
                "已损坏（" + toUtf8(file.relativePath) + " 的还原目标不存在）";
            damaged(0, "");
            problem_ = problem;
            return false;
        }
    }
    // Versions are sorted ascending by number, whatever order their lines came in.
    for (TrackedFile& file : files_)
        std::sort(file.kept.begin(), file.kept.end(),
                  [](const KeptVersion& a, const KeptVersion& b) { return a.number < b.number; });
    // A client path given to open takes precedence over the one in the manifest.
    if (clientPath_.empty())
        clientPath_ = manifestClient;
    // The folder last used first.
    std::stable_partition(clientPaths_.begin(), clientPaths_.end(), [&](const std::wstring& path) {
        return caseFolded(path) == caseFolded(manifestClient);
    });
    return true;
}

void BackupStore::addKeptFilesOnDisk(bool rebuilding) {
    // kept\ and its plain sub-folders; the relative path of each file is its place there.
    std::vector<std::pair<std::wstring, int>> folders{{L"", 0}};
    std::vector<std::wstring> added; // records given versions here (recordOf may move them)
    const std::wstring keptRoot = folder_ + L"\\" + kKeptFolder;
    size_t seen = 0;
    while (!folders.empty() && isPlainFolder(keptRoot)) {
        const auto [relativeFolder, depth] = folders.back();
        folders.pop_back();
        const std::wstring path =
            relativeFolder.empty() ? keptRoot : keptRoot + L"\\" + relativeFolder;
        std::vector<std::wstring> names, subfolders;
        listFolder(path, &names, depth < kFolderDepthLimit ? &subfolders : nullptr);
        for (const std::wstring& sub : subfolders)
            folders.push_back(
                {relativeFolder.empty() ? sub : relativeFolder + L"\\" + sub, depth + 1});
        for (const std::wstring& name : names) {
            const auto parsed = parseKeptName(name);
            // Names that are not kept names are ignored and not counted; after 20000 kept names,
            // the rest are skipped.
            if (!parsed || ++seen > kFileLimit)
                continue;
            const std::wstring relative =
                relativeFolder.empty() ? parsed->leaf : relativeFolder + L"\\" + parsed->leaf;
            if (!isRelativeClientPath(relative))
                continue;
            const TrackedFile* known = find(relative);
            if (known && known->version(parsed->number))
                continue; // named by the manifest: checked when it is read
            std::vector<std::uint8_t> bytes;
            // A kept file that cannot be read within 64 MiB, or whose hash does not begin with the
            // 16 digits in its name, is left out.
            const auto digest = readStoreFile(path + L"\\" + name, bytes, kKeptFileLimit)
                                    ? FileDigest::of(bytes)
                                    : std::nullopt;
            if (!digest || hex16(*digest) != parsed->hash16)
                continue; // damaged: its bytes are not what its name says
            // The same bytes may be kept under two numbers (kept again as the newest
            // original), so only the number tells versions apart.
            TrackedFile& file = recordOf(relative);
            file.kept.push_back({parsed->number, *digest, parsed->original, {}});
            added.push_back(relative);
        }
    }
    if (rebuilding) {
        // The first layout's backups: "<file name>-<16 hex digits>.orig" beside the manifest.
        // That layout only ever kept badge files, so the file name gives the relative path,
        // which its hash confirms.
        std::vector<std::wstring> names;
        listFolder(folder_, &names, nullptr);
        for (const std::wstring& name : names) {
            const size_t dash = name.find_last_of(L'-');
            if (!isLegacyBackupName(name) || dash == std::wstring::npos)
                continue;
            // For example, "BigClass_7.tga-<16 hex digits>.orig" gives
            // rez\UI\class\BigClass_7.tga, which is accepted only if legacyBackupName of that path
            // gives the same name back.
            const std::wstring relative = L"rez\\UI\\class\\" + name.substr(0, dash);
            std::vector<std::uint8_t> bytes;
            if (!isRelativeClientPath(relative) || legacyBackupName(relative) != name ||
                !readStoreFile(folder_ + L"\\" + name, bytes, kKeptFileLimit))
                continue;
            const auto digest = FileDigest::of(bytes);
            TrackedFile& file = recordOf(relative);
            // Bytes already kept under some number, for example found under kept\, are not added a
            // second time.
            if (!digest || file.keptWith(*digest))
                continue;
            // The legacy copy takes the next free number, at least 1.
            unsigned number = 1;
            for (const KeptVersion& kept : file.kept)
                number = std::max(number, kept.number + 1);
            file.kept.push_back({number, *digest, true, name});
            added.push_back(relative);
        }
    }
    for (const std::wstring& relative : added) {
        TrackedFile* file = &recordOf(relative);
        std::sort(file->kept.begin(), file->kept.end(),
                  [](const KeptVersion& a, const KeptVersion& b) { return a.number < b.number; });
        // Only a rebuild sets restore targets and marks changes Unknown; because the list was just
        // sorted, the loop below ends on the highest-numbered original. With a manifest, these
        // files keep what it said, and only their new versions are sorted in.
        if (!rebuilding)
            continue;
        // Without a record of what the tool did: the newest original is what a restore brings
        // back, and the tool may have written there since.
        for (const KeptVersion& kept : file->kept)
            if (kept.original)
                file->restoreTo = kept.number;
        file->change = TrackedFile::Change::Unknown;
    }
}

// True when any file has a restore target or a recorded change; kept versions on their own do not
// count.
bool BackupStore::holdsRecords() const {
    return std::any_of(files_.begin(), files_.end(), [](const TrackedFile& file) {
        return file.restoreTo != 0 || file.change != TrackedFile::Change::None;
    });
}

std::wstring BackupStore::manifestPath() const {
    return folder_ + L"\\" + kManifestName;
}

std::wstring BackupStore::journalPath() const {
    return folder_ + L"\\" + kJournalName;
}

// A first-layout version is read from beside the manifest under its old name until prepareToSave
// copies it into kept\.
std::wstring BackupStore::keptPath(const TrackedFile& file, const KeptVersion& version) const {
    if (!version.legacyName.empty())
        return folder_ + L"\\" + version.legacyName;
    const std::wstring folder = folderPartOf(file.relativePath);
    return folder_ + L"\\" + kKeptFolder + (folder.empty() ? L"" : L"\\" + folder) + L"\\" +
           keptFileName(file.relativePath, version);
}

// Linear and case-insensitive through caseFolded, so paths that differ only in case share one
// record.
const TrackedFile* BackupStore::find(const std::wstring& relativePath) const {
    const std::wstring folded = caseFolded(relativePath);
    for (const TrackedFile& file : files_)
        if (caseFolded(file.relativePath) == folded)
            return &file;
    return nullptr;
}

// The returned reference stays valid only until the next record is added to files_.
TrackedFile& BackupStore::recordOf(const std::wstring& relativePath) {
    if (const TrackedFile* file = find(relativePath))
        return const_cast<TrackedFile&>(*file);
    files_.push_back({relativePath, {}, 0, TrackedFile::Change::None, {}});
    return files_.back();
}

// Bytes whose size or SHA-256 differ from the recorded digest are refused, so a damaged kept file
// never comes back.
std::optional<std::vector<std::uint8_t>> BackupStore::readKept(const TrackedFile& file,
                                                               const KeptVersion& version) const {
    std::vector<std::uint8_t> bytes;
    if (folder_.empty() || !readStoreFile(keptPath(file, version), bytes, kKeptFileLimit))
        return std::nullopt;
    const auto digest = FileDigest::of(bytes);
    if (!digest || *digest != version.digest)
        return std::nullopt;
    return bytes;
}

std::optional<std::vector<std::uint8_t>>
BackupStore::originalBytes(const std::wstring& relativePath) const {
    // Unreadable and Empty stores give nothing back.
    if (state_ != State::Loaded && state_ != State::Rebuilt)
        return std::nullopt;
    const TrackedFile* file = find(relativePath);
    const KeptVersion* target = file ? file->restoreTarget() : nullptr;
    return target ? readKept(*file, *target) : std::nullopt;
}

std::optional<std::string> BackupStore::writeKept(const std::wstring& folder,
                                                  const std::wstring& relativePath,
                                                  const KeptVersion& version,
                                                  std::span<const std::uint8_t> bytes) const {
    const std::wstring relativeFolder = folderPartOf(relativePath);
    const std::wstring keptFolder =
        std::wstring(kKeptFolder) + (relativeFolder.empty() ? L"" : L"\\" + relativeFolder);
    if (!isPlainFolder(folder) || !makePlainFolders(folder, keptFolder))
        return "无法创建备份文件夹 " + displayPath(folder + L"\\" + keptFolder) +
               errorCode(::GetLastError());
    const std::wstring target =
        folder + L"\\" + keptFolder + L"\\" + keptFileName(relativePath, version);
    // A fresh write never replaces a file that is already at the target.
    if (!pathExists(target) && writeThroughTemporary(target, bytes, false))
        return std::nullopt;
    // Taken before readPlainFile, which may overwrite it.
    const DWORD error = ::GetLastError();
    // The same version kept by an earlier run that was cut off: its bytes are the same.
    std::vector<std::uint8_t> there;
    if (readPlainFile(target, there, kKeptFileLimit) && FileDigest::of(there) == version.digest)
        return std::nullopt;
    return "无法写入备份文件 " + displayPath(target) + errorCode(error);
}

std::optional<std::string> BackupStore::keep(const std::wstring& relativePath,
                                             std::span<const std::uint8_t> bytes, Role role) {
    // An unreadable store refuses with the reason load found.
    if (state_ == State::Unreadable)
        return problem_;
    if (!isRelativeClientPath(relativePath))
        return std::string("它的文件名不适合备份");
    const auto digest = FileDigest::of(bytes);
    if (!digest)
        return std::string("无法计算校验值");
    if (bytes.size() > kKeptFileLimit)
        return std::string("它大得不正常");
    // The newest original is always the one a restore brings back, so that a store rebuilt
    // from its kept files alone restores the same: bytes kept before, and now met again as
    // the client's own, are kept once more under a new number unless they are that newest
    // original already (they may be an older one, or kept as bytes that were not the
    // client's own, which is how a rebuilt store's restore keeps what it replaces).
    const TrackedFile* known = find(relativePath);
    if (known) {
        // Example: original A is version 1 and the restore target, and B was kept as other,
        // version 2. Keeping B as Original adds version 3, which becomes the target; keeping A as
        // Original again adds nothing; keeping either one as Other adds nothing.
        if (const KeptVersion* kept = known->keptWith(*digest)) {
            if (role == Role::Other)
                return std::nullopt;
            if (kept->original && kept->number == known->restoreTo &&
                std::none_of(known->kept.begin(), known->kept.end(), [&](const KeptVersion& v) {
                    return v.original && v.number > kept->number;
                }))
                return std::nullopt;
        }
    }
    KeptVersion version{1, *digest, role == Role::Original, {}};
    // The new number is one above the highest kept, so versions 1 and 3 give 4; beyond 9999 the
    // bytes are refused.
    if (known)
        for (const KeptVersion& kept : known->kept)
            version.number = std::max(version.number, kept.number + 1);
    if (version.number > kNumberLimit)
        return std::string("它保存的版本已经过多");
    // Only the store folder itself is made, not its parents.
    if (!makeFolder())
        return "无法创建备份文件夹 " + displayPath(folder_) + errorCode(::GetLastError());
    // A store's first kept file comes with a manifest (without records yet), so that kept
    // files without one are always a record lost, never a first change cut off.
    if (!pathExists(manifestPath())) {
        const FileReplacement manifest = manifestReplacement();
        if (!writeThroughTemporary(manifest.destination, manifest.bytes, false))
            return "无法写入 " + displayPath(manifest.destination) + errorCode(::GetLastError());
    }
    // The kept file is written before the record changes, so a failed write leaves the in-memory
    // record as it was; the record reaches disk only with a later manifest.
    if (auto failed = writeKept(folder_, relativePath, version, bytes))
        return failed;
    TrackedFile& file = recordOf(relativePath);
    file.kept.push_back(version);
    if (version.original)
        file.restoreTo = version.number;
    // The first kept file turns an empty store into a loaded one.
    if (state_ == State::Empty)
        state_ = State::Loaded;
    return std::nullopt;
}

// Creates the record if needed and leaves restoreTo as it is.
void BackupStore::recordWritten(const std::wstring& relativePath, const FileDigest& written) {
    TrackedFile& file = recordOf(relativePath);
    file.change = TrackedFile::Change::Written;
    file.written = written;
}

// Only an existing record is changed, so settling an unknown path adds no empty record.
void BackupStore::recordSettled(const std::wstring& relativePath) {
    if (find(relativePath))
        recordOf(relativePath).change = TrackedFile::Change::None;
}

// Case-insensitive duplicates are dropped and the path goes to the front, the order
// manifestReplacement writes; an absent identity keeps the one already held.
void BackupStore::recordClient(const std::wstring& clientPath,
                               const std::optional<FolderIdentity>& identity) {
    if (!clientPath.empty()) {
        std::erase_if(clientPaths_, [&](const std::wstring& path) {
            return caseFolded(path) == caseFolded(clientPath);
        });
        clientPaths_.insert(clientPaths_.begin(), clientPath);
        clientPath_ = clientPath;
    }
    if (identity)
        identity_ = identity;
}

// Refuses when anything other than a plain folder stands at the path.
bool BackupStore::makeFolder() const {
    if (folder_.empty())
        return false;
    if (isPlainFolder(folder_))
        return true;
    return !pathExists(folder_) && ::CreateDirectoryW(folder_.c_str(), nullptr);
}

void BackupStore::prepareToSave() {
    for (TrackedFile& file : files_)
        for (KeptVersion& version : file.kept) {
            if (version.legacyName.empty())
                continue;
            const auto bytes = readKept(file, version);
            KeptVersion copied = version;
            copied.legacyName.clear();
            if (bytes && !writeKept(folder_, file.relativePath, copied, *bytes))
                version.legacyName.clear();
        }
    // A rebuilt store's old manifest is copied to the first free manifest.damaged-<n>.txt, with n
    // from 1 to 999, before a new manifest replaces it; when all of them are taken, nothing is
    // copied.
    if (state_ != State::Rebuilt || !pathExists(manifestPath()))
        return;
    std::vector<std::uint8_t> bytes;
    if (!readPlainFile(manifestPath(), bytes, kManifestLimit))
        return;
    for (int n = 1; n < 1000; ++n) {
        const std::wstring copy = folder_ + L"\\manifest.damaged-" + std::to_wstring(n) + L".txt";
        if (!pathExists(copy)) {
            writeWholeFile(copy, bytes, WriteMode::CreateNew);
            return;
        }
    }
}

// Writes the second layout that parseManifest reads, with CRLF line ends. The seal hashes
// everything after the BOM up to the end line, so a change anywhere in it makes load treat the
// manifest as damaged.
FileReplacement BackupStore::manifestReplacement() const {
    std::string text(kUtf8Bom);
    text += kHeader2;
    text += "\r\n# 云梯助手的备份记录。kept 文件夹里保存着客户端文件被覆盖之前的内容，"
            "文件名为：原文件名.序号.SHA-256 前 16 位.orig（客户端自己的文件）或 .other。"
            "手动还原：把序号最大的 .orig 复制回客户端的同一文件夹，再改回原文件名。\r\n";
    // The current client is written as client, and every other remembered path as path.
    text += "client\t" + toUtf8(clientPath_) + "\r\n";
    for (const std::wstring& path : clientPaths_)
        if (caseFolded(path) != caseFolded(clientPath_))
            text += "path\t" + toUtf8(path) + "\r\n";
    if (identity_) {
        const std::string key = toUtf8(identity_->key());
        // The key's ninth character is dropped here and put back as a dash by parseManifest.
        text += "identity\t" + key.substr(0, 8) + "\t" + key.substr(9) + "\r\n";
    }
    for (const TrackedFile& file : files_) {
        const std::string relative = toUtf8(file.relativePath);
        // Every record gets a file line, including those with restore target 0, followed by its
        // kept lines.
        text += "file\t" + relative + "\t" + std::to_string(file.restoreTo) + "\t";
        switch (file.change) {
        case TrackedFile::Change::None:
            text += "none\t-\t-\r\n";
            break;
        case TrackedFile::Change::Unknown:
            text += "unknown\t-\t-\r\n";
            break;
        case TrackedFile::Change::Written:
            text += "written\t" + std::to_string(file.written.size) + "\t" +
                    toHex(file.written.hash) + "\r\n";
            break;
        }
        for (const KeptVersion& kept : file.kept) {
            text += "kept\t" + relative + "\t" + std::to_string(kept.number) + "\t" +
                    std::to_string(kept.digest.size) + "\t" + toHex(kept.digest.hash) +
                    (kept.original ? "\toriginal" : "\tother");
            if (!kept.legacyName.empty())
                text += "\t" + toUtf8(kept.legacyName);
            text += "\r\n";
        }
    }
    const auto seal = sha256({reinterpret_cast<const std::uint8_t*>(text.data()) + kUtf8Bom.size(),
                              text.size() - kUtf8Bom.size()});
    // A failed hash leaves the seal empty, which parseManifest refuses.
    text += "end\t" + (seal ? toHex(*seal) : std::string()) + "\r\n";
    return {manifestPath(), std::vector<std::uint8_t>(text.begin(), text.end())};
}

// Copies into `folder` the versions that can be read back with their recorded digest. Each goes
// into kept\, even one that is first-layout here; versions that fail are dropped. A lost restore
// target falls to the newest remaining original, or to 0, and the manifest is written without
// replacing one that is already there.
std::optional<std::string> BackupStore::copyTo(const std::wstring& folder) const {
    if (!isPlainFolder(folder) &&
        (pathExists(folder) || !::CreateDirectoryW(folder.c_str(), nullptr)))
        return "无法创建备份文件夹 " + displayPath(folder) + errorCode(::GetLastError());
    BackupStore copy = *this;
    copy.folder_ = folder;
    // The copy's files are later read without the set-aside trust check.
    copy.source_ = Source::Trusted;
    for (TrackedFile& file : copy.files_) {
        // Versions are read through this store's record and written into the copy's folder.
        const TrackedFile& source = *find(file.relativePath);
        std::erase_if(file.kept, [&](KeptVersion& version) {
            const auto bytes = readKept(source, version);
            version.legacyName.clear();
            return !bytes || writeKept(folder, file.relativePath, version, *bytes).has_value();
        });
        if (!file.restoreTarget()) {
            file.restoreTo = 0;
            for (const KeptVersion& kept : file.kept)
                if (kept.original)
                    file.restoreTo = kept.number;
        }
    }
    const FileReplacement manifest = copy.manifestReplacement();
    if (!writeThroughTemporary(manifest.destination, manifest.bytes, false))
        return "无法写入 " + displayPath(manifest.destination) + errorCode(::GetLastError());
    return std::nullopt;
}

void BackupStore::removeTemporaryFiles() const {
    if (!isPlainFolder(folder_))
        return;
    std::vector<std::wstring> folders{folder_};
    const std::wstring keptRoot = folder_ + L"\\" + kKeptFolder;
    if (isPlainFolder(keptRoot))
        folders.push_back(keptRoot);
    for (size_t i = 0; i < folders.size() && folders.size() < 1000; ++i) {
        std::vector<std::wstring> names, subfolders;
        listFolder(folders[i], &names, i == 0 ? nullptr : &subfolders);
        for (const std::wstring& sub : subfolders)
            folders.push_back(folders[i] + L"\\" + sub);
        for (const std::wstring& name : names)
            if (isTemporaryFileName(name)) {
                const std::wstring path = folders[i] + L"\\" + name;
                ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileW(path.c_str());
            }
    }
}

} // namespace yunti
