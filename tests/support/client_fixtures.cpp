#include "support/client_fixtures.h"

#include "app/badges/rank_files.h"
#include "app/badges/stock_archive.h"
#include "skinui/text_conversion.h"

#include <gtest/gtest.h>

namespace testing_support {

using skinui::toUtf8;
using skinui::toWide;

void ArchiverRegistration::set(const std::wstring& value, DWORD type) {
    HKEY key = nullptr;
    // ASSERT_EQ returns from this function on failure, so nothing is written to a key that did not
    // open. A view_ of 0 adds no view bit.
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                                std::wstring(yunti::kArchiverAppPathKey).c_str(), 0, nullptr, 0,
                                KEY_WRITE | view_, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ::RegSetValueExW(key, nullptr, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
}

void ArchiverRegistration::remove() {
    // Both views are cleared whatever view_ is, so a key left in either one is gone.
    for (REGSAM view : {REGSAM(KEY_WOW64_64KEY), REGSAM(KEY_WOW64_32KEY)})
        ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, std::wstring(yunti::kArchiverAppPathKey).c_str(),
                          view, 0);
}

ClientFolder::ClientFolder(const std::wstring& leaf) : temp_(leaf) {
    writeFile(temp_ / L"QQLogin.exe", std::string("MZ"));
    makeFolders(ui() + L"\\class");
}

std::string ClientFolder::dir() const {
    return toUtf8(temp_.path());
}

std::wstring ClientFolder::badge(const wchar_t* kind, int rank) const {
    return classFile(kind + std::to_wstring(rank) + L".tga");
}

StockClient::StockClient(const std::wstring& leaf, Badges badges) : ClientFolder(leaf) {
    std::string error;
    archive_ = yunti::RarArchive::parse(yunti::stockBadgeArchive(), error);
    // A non-empty result from extractTo counts as a failure.
    if (!archive_ || !archive_->extractTo(ui(), true).empty())
        ADD_FAILURE() << "cannot build the stock client folder: " << error;
    if (badges == Badges::Genuine) {
        // One byte past the 18-byte TGA header changed: still a picture, not the stock one.
        for (const auto& [relative, bytes] : stock()) {
            std::string own = bytes;
            if (own.size() > 18) {
                // Flips the byte midway through the data after the header: a 1042-byte file has
                // byte 18 + 1024 / 2 = 530 changed. Files of 18 bytes or fewer stay as stock.
                own[18 + (own.size() - 18) / 2] ^= 0x5A;
                writeFile(ui() + L"\\" + relative, own);
            }
        }
    }
    // Taken after the changes, so installed_ holds what the folder really has.
    installed_ = snapshot(ui());
}

std::string StockClient::installedBadge(const wchar_t* kind, int rank) const {
    const auto found =
        installed_.find(L"class\\" + std::wstring(kind) + std::to_wstring(rank) + L".tga");
    return found == installed_.end() ? std::string("<none>") : found->second;
}

// Rebuilt from the archive on each call; empty when the archive did not parse.
std::map<std::wstring, std::string> StockClient::stock() const {
    std::map<std::wstring, std::string> files;
    if (archive_)
        for (const yunti::RarEntry& entry : archive_->entries())
            if (!entry.isDirectory)
                files[toWide(entry.name)] = std::string(entry.data.begin(), entry.data.end());
    return files;
}

std::string StockClient::stockFile(const std::wstring& relative) const {
    const auto files = stock();
    const auto found = files.find(relative);
    // An absent file gives an empty string, the same as an empty file would.
    return found == files.end() ? std::string() : found->second;
}

InstalledStandin::InstalledStandin() : folder_(L"解压 工具") {
    path_ = folder_ / L"standin archiver.exe";
    ::CopyFileW(standinArchiverPath().c_str(), path_.c_str(), FALSE);
    // registration_ was constructed before this body and has already cleared any earlier key.
    registration_.set(path_);
}

std::string InstalledStandin::path() const {
    return toUtf8(path_);
}

std::vector<ArchiverCall> InstalledStandin::calls() const {
    return readArchiverCalls(folder_ / L"standin_archiver.log");
}

DropPathSaved::DropPathSaved() {
    // Clearing the attributes first lets DeleteFileW remove a read-only file.
    if (exists(path()))
        saved_ = readFile(path());
    ::SetFileAttributesW(path().c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(path().c_str());
}

// Removes whatever the test left there, then puts the saved bytes back. With nothing saved, the
// path stays empty.
DropPathSaved::~DropPathSaved() {
    ::SetFileAttributesW(path().c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(path().c_str());
    if (saved_)
        writeFile(path(), *saved_);
}

std::wstring DropPathSaved::path() {
    return toWide(std::string(yunti::kArchiveDropPath));
}

} // namespace testing_support
