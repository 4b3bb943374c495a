#include "app/badges/store/backup_store.h"

#include "app/badges/file_io.h"
#include "app/badges/store/store_lock.h"
#include "app/badges/rar_archive.h"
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
constexpr wchar_t kBackupSuffix[] = L".orig";
constexpr std::string_view kHeader = "Yunti backup store 1";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

constexpr DWORD kMoveReplace = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;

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

std::optional<std::uint64_t> parseSize(std::string_view text) {
    std::uint64_t value = 0;
    if (text.empty() || text.size() > 19 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// UTF-8 text that converts to UTF-16 and back unchanged.
std::optional<std::wstring> wideFrom(std::string_view utf8) {
    std::wstring wide = toWide(utf8);
    if (toUtf8(wide) != utf8)
        return std::nullopt;
    return wide;
}

bool isPlainFileName(const std::wstring& name) {
    return !name.empty() && name.find_first_of(L"\\/:") == std::wstring::npos &&
           isSafeEntryName(toUtf8(name));
}

bool startsWithFolded(const std::wstring& text, const std::wstring& prefix) {
    return text.size() >= prefix.size() && BackupStore::caseFolded(text.substr(0, prefix.size())) ==
                                               BackupStore::caseFolded(prefix);
}

void deleteOurFile(const std::wstring& path) {
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(path.c_str());
}

std::string errorCode(DWORD error) {
    return "（错误代码 " + std::to_string(error) + "）";
}

} // namespace

std::optional<FileDigest> FileDigest::of(std::span<const std::uint8_t> bytes) {
    const auto hash = sha256(bytes);
    if (!hash)
        return std::nullopt;
    return FileDigest{bytes.size(), *hash};
}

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

std::wstring BackupStore::fullClientPath(const std::wstring& clientDir) {
    if (clientDir.empty())
        return {};
    std::wstring full(::GetFullPathNameW(clientDir.c_str(), 0, nullptr, nullptr), L'\0');
    if (full.empty())
        return clientDir;
    full.resize(::GetFullPathNameW(clientDir.c_str(), static_cast<DWORD>(full.size()), full.data(),
                                   nullptr));
    // The long form of every name, so that a typed short (8.3) name finds the same store.
    std::wstring longForm(::GetLongPathNameW(full.c_str(), nullptr, 0), L'\0');
    if (!longForm.empty()) {
        longForm.resize(
            ::GetLongPathNameW(full.c_str(), longForm.data(), static_cast<DWORD>(longForm.size())));
        if (!longForm.empty())
            full = longForm;
    }
    while (full.size() > 1 && full.back() == L'\\' && !(full.size() == 3 && full[1] == L':'))
        full.pop_back();
    return full;
}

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

std::wstring BackupStore::keyFor(const std::wstring& clientDir) {
    const std::wstring folded = caseFolded(fullClientPath(clientDir));
    const auto hash = sha256(
        {reinterpret_cast<const std::uint8_t*>(folded.data()), folded.size() * sizeof(wchar_t)});
    if (!hash)
        return {};
    return toWide(toHex(*hash).substr(0, 32));
}

std::wstring BackupStore::backupNameFor(const std::wstring& relativePath) {
    const std::wstring folded = caseFolded(relativePath);
    const auto hash = sha256(
        {reinterpret_cast<const std::uint8_t*>(folded.data()), folded.size() * sizeof(wchar_t)});
    if (!hash)
        return {};
    const size_t slash = relativePath.find_last_of(L'\\');
    return (slash == std::wstring::npos ? relativePath : relativePath.substr(slash + 1)) + L"-" +
           toWide(toHex(*hash).substr(0, 16)) + kBackupSuffix;
}

BackupStore::BackupStore(const std::wstring& clientDir, const std::wstring& root)
    : clientPath_(fullClientPath(clientDir)) {
    const std::wstring key = keyFor(clientDir);
    if (!root.empty() && !key.empty())
        folder_ = (root.back() == L'\\' ? root : root + L"\\") + key;
    load();
}

BackupStore BackupStore::atFolder(const std::wstring& folder) {
    BackupStore store;
    store.folder_ = folder;
    store.clientFromManifest_ = true;
    store.load();
    return store;
}

bool BackupStore::makeFolder() const {
    return !folder_.empty() && makeFolders(folder_);
}

std::wstring BackupStore::manifestPath() const {
    return folder_ + L"\\" + kManifestName;
}

std::wstring BackupStore::journalPath() const {
    return folder_ + L"\\" + kJournalName;
}

std::wstring BackupStore::backupPath(const BackupEntry& entry) const {
    return folder_ + L"\\" + entry.backupName;
}

void BackupStore::load() {
    entries_.clear();
    if (folder_.empty()) {
        state_ = State::Unreadable;
        problem_ = "找不到存放备份的文件夹";
        return;
    }
    const std::wstring manifest = manifestPath();
    const DWORD attributes = ::GetFileAttributesW(manifest.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            state_ = State::Empty;
            return;
        }
        state_ = State::Unreadable;
        problem_ = "无法访问备份记录" + errorCode(error);
        return;
    }
    state_ = State::Unreadable;
    std::vector<std::uint8_t> bytes;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) || !readWholeFile(manifest, bytes)) {
        problem_ = "无法读取备份记录";
        return;
    }
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (text.starts_with(kUtf8Bom))
        text.remove_prefix(kUtf8Bom.size());
    std::vector<std::string_view> lines = split(text, '\n');
    for (std::string_view& line : lines)
        if (line.ends_with('\r'))
            line.remove_suffix(1);
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();

    auto malformed = [&](size_t lineIndex, const char* what) {
        problem_ = "备份记录第 " + std::to_string(lineIndex + 1) + " 行" + what;
        entries_.clear();
    };
    if (lines.empty() || lines[0] != kHeader)
        return malformed(0, "不是云梯的备份记录");
    bool clientSeen = false;
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].starts_with('#'))
            continue;
        const std::vector<std::string_view> fields = split(lines[i], '\t');
        if (fields[0] == "client" && fields.size() == 2 && !clientSeen) {
            const auto client = wideFrom(fields[1]);
            if (!client)
                return malformed(i, "的客户端文件夹无法识别");
            if (clientFromManifest_)
                clientPath_ = *client;
            else if (caseFolded(*client) != caseFolded(clientPath_))
                return malformed(i, "属于另一个客户端文件夹");
            clientSeen = true;
            continue;
        }
        if (fields[0] != "file" || fields.size() != 7 || !clientSeen)
            return malformed(i, "无法识别");
        BackupEntry entry;
        const auto relative = wideFrom(fields[1]);
        const auto backupName = wideFrom(fields[2]);
        const auto originalSize = parseSize(fields[3]);
        const auto originalHash = digestFromHex(fields[4]);
        const auto writtenSize = parseSize(fields[5]);
        const auto writtenHash = digestFromHex(fields[6]);
        if (!relative || !isSafeEntryName(std::string(fields[1])) || !backupName ||
            !isPlainFileName(*backupName) || !backupName->ends_with(kBackupSuffix) ||
            !originalSize || !originalHash || !writtenSize || !writtenHash)
            return malformed(i, "无法识别");
        entry.relativePath = *relative;
        entry.backupName = *backupName;
        entry.original = {*originalSize, *originalHash};
        entry.lastWritten = {*writtenSize, *writtenHash};
        for (const BackupEntry& other : entries_)
            if (caseFolded(other.relativePath) == caseFolded(entry.relativePath) ||
                caseFolded(other.backupName) == caseFolded(entry.backupName))
                return malformed(i, "重复");
        entries_.push_back(std::move(entry));
    }
    if (!clientSeen)
        return malformed(lines.size() > 1 ? 1 : 0, "缺少客户端文件夹");
    state_ = State::Loaded;
    problem_.clear();
}

const BackupEntry* BackupStore::find(const std::wstring& relativePath) const {
    const std::wstring folded = caseFolded(relativePath);
    for (const BackupEntry& entry : entries_)
        if (caseFolded(entry.relativePath) == folded)
            return &entry;
    return nullptr;
}

BackupEntry* BackupStore::findEntry(const std::wstring& relativePath) {
    return const_cast<BackupEntry*>(std::as_const(*this).find(relativePath));
}

std::optional<std::vector<std::uint8_t>> BackupStore::readOriginal(const BackupEntry& entry) const {
    std::vector<std::uint8_t> bytes;
    if (folder_.empty() || !readWholeFile(backupPath(entry), bytes))
        return std::nullopt;
    const auto digest = FileDigest::of(bytes);
    if (!digest || *digest != entry.original)
        return std::nullopt;
    return bytes;
}

std::optional<std::vector<std::uint8_t>>
BackupStore::originalBytes(const std::wstring& relativePath) const {
    if (state_ != State::Loaded)
        return std::nullopt;
    const BackupEntry* entry = find(relativePath);
    return entry ? readOriginal(*entry) : std::nullopt;
}

std::optional<std::string> BackupStore::keepOriginal(const std::wstring& relativePath,
                                                     std::span<const std::uint8_t> bytes) {
    if (state_ == State::Unreadable)
        return problem_;
    if (find(relativePath))
        return std::nullopt; // the first original wins
    const auto digest = FileDigest::of(bytes);
    if (!digest)
        return std::string("无法计算校验值");
    if (folder_.empty())
        return std::string("找不到存放备份的文件夹");

    BackupEntry entry;
    entry.relativePath = relativePath;
    entry.backupName = backupNameFor(relativePath);
    if (entry.backupName.empty())
        return std::string("无法计算校验值");
    entry.original = *digest;
    entry.lastWritten = *digest;
    if (auto failed = writeBackup(entry, bytes))
        return failed;
    entries_.push_back(std::move(entry));
    newBackups_.push_back(relativePath);
    return std::nullopt;
}

std::optional<std::string> BackupStore::renewOriginal(const std::wstring& relativePath,
                                                      std::span<const std::uint8_t> bytes) {
    if (state_ == State::Unreadable)
        return problem_;
    BackupEntry* entry = findEntry(relativePath);
    if (!entry)
        return keepOriginal(relativePath, bytes);
    const auto digest = FileDigest::of(bytes);
    const std::wstring baseName = backupNameFor(relativePath);
    if (!digest || baseName.empty())
        return std::string("无法计算校验值");
    // <file>-<path hash>-<first bytes of the content hash>.orig: never the name of the
    // backup it replaces, whose bytes differ.
    BackupEntry renewed = *entry;
    renewed.backupName = baseName.substr(0, baseName.size() - (std::size(kBackupSuffix) - 1)) +
                         L"-" + toWide(toHex(digest->hash).substr(0, 8)) + kBackupSuffix;
    renewed.original = *digest;
    renewed.lastWritten = *digest;
    if (auto failed = writeBackup(renewed, bytes))
        return failed;
    *entry = std::move(renewed);
    renewedBackups_.push_back(entry->backupName);
    return std::nullopt;
}

std::optional<std::string> BackupStore::writeBackup(BackupEntry& entry,
                                                    std::span<const std::uint8_t> bytes) {
    if (folder_.empty())
        return std::string("找不到存放备份的文件夹");
    if (!makeFolder())
        return "无法创建备份文件夹 " + toUtf8(folder_) + errorCode(::GetLastError());
    const std::wstring target = backupPath(entry);
    const std::wstring temp = createSiblingTempFile(target, L"ytk");
    if (temp.empty())
        return "无法写入备份文件夹 " + toUtf8(folder_) + errorCode(::GetLastError());
    if (!writeWholeFile(temp, bytes) ||
        !::MoveFileExW(temp.c_str(), target.c_str(), kMoveReplace)) {
        const DWORD error = ::GetLastError();
        deleteOurFile(temp);
        return "无法写入 " + toUtf8(target) + errorCode(error);
    }
    return std::nullopt;
}

void BackupStore::recordWritten(const std::wstring& relativePath, const FileDigest& written) {
    if (BackupEntry* entry = findEntry(relativePath))
        entry->lastWritten = written;
}

void BackupStore::forget(const std::wstring& relativePath) {
    const std::wstring folded = caseFolded(relativePath);
    std::erase_if(entries_, [&](const BackupEntry& entry) {
        return caseFolded(entry.relativePath) == folded;
    });
}

FileReplacement BackupStore::manifestReplacement() const {
    std::string text(kUtf8Bom);
    text += kHeader;
    text += "\r\n# 云梯助手的备份：客户端里被修改过的文件的原文件。每行：文件（相对客户端文件夹）、"
            "备份文件名、原文件的大小和 SHA-256、云梯最后写入的大小和 SHA-256。\r\n";
    text += "client\t" + toUtf8(clientPath_) + "\r\n";
    for (const BackupEntry& entry : entries_) {
        text += "file\t" + toUtf8(entry.relativePath) + "\t" + toUtf8(entry.backupName) + "\t" +
                std::to_string(entry.original.size) + "\t" + toHex(entry.original.hash) + "\t" +
                std::to_string(entry.lastWritten.size) + "\t" + toHex(entry.lastWritten.hash) +
                "\r\n";
    }
    return {manifestPath(), std::vector<std::uint8_t>(text.begin(), text.end())};
}

void BackupStore::discardNewBackups() {
    for (const std::wstring& relativePath : newBackups_) {
        if (const BackupEntry* entry = find(relativePath))
            deleteOurFile(backupPath(*entry));
        forget(relativePath);
    }
    newBackups_.clear();
    // A renewed original's new backup goes too: the manifest on disk names the old one.
    for (const std::wstring& name : renewedBackups_)
        deleteOurFile(folder_ + L"\\" + name);
    if (!renewedBackups_.empty()) {
        renewedBackups_.clear();
        load();
    }
    if (!folder_.empty())
        ::RemoveDirectoryW(folder_.c_str()); // only when nothing else is in it
}

bool BackupStore::referenced(const std::wstring& fileName) const {
    const std::wstring folded = caseFolded(fileName);
    if (!entries_.empty() && folded == caseFolded(kManifestName))
        return true;
    return std::any_of(entries_.begin(), entries_.end(), [&](const BackupEntry& entry) {
        return caseFolded(entry.backupName) == folded;
    });
}

void BackupStore::removeStrays() {
    newBackups_.clear();
    renewedBackups_.clear();
    if (state_ == State::Unreadable || folder_.empty() || pathExists(journalPath()))
        return;
    state_ = entries_.empty() ? State::Empty : State::Loaded;
    WIN32_FIND_DATAW found;
    skinui::UniqueFind search(::FindFirstFileW((folder_ + L"\\*").c_str(), &found));
    if (!search)
        return;
    std::vector<std::wstring> strays;
    do {
        const std::wstring name = found.cFileName;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || referenced(name) ||
            startsWithFolded(name, kJournalName) ||
            caseFolded(name) == caseFolded(StoreLock::FileName))
            continue;
        strays.push_back(name);
    } while (::FindNextFileW(search.get(), &found));
    search.reset();
    for (const std::wstring& name : strays)
        deleteOurFile(folder_ + L"\\" + name);
    if (entries_.empty())
        ::RemoveDirectoryW(folder_.c_str());
}

} // namespace yunti
