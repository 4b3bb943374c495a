#pragma once
// Fixtures for tests that run the rank switcher against a real client folder: a stock
// client folder built from the embedded badge archive, and the stand-in archiver installed
// and registered as the archiver.

#include "app/badges/rar_archive.h"
#include "support/standin_archiver_log.h"
#include "support/temp_folder.h"

#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// The archiver's App Paths entry in the registry of the test prefix; removed afterwards.
class ArchiverRegistration {
  public:
    explicit ArchiverRegistration(REGSAM view = 0) : view_(view) { remove(); }
    ~ArchiverRegistration() { remove(); }
    ArchiverRegistration(const ArchiverRegistration&) = delete;
    ArchiverRegistration& operator=(const ArchiverRegistration&) = delete;

    void set(const std::wstring& value, DWORD type = REG_SZ);

  private:
    void remove();
    REGSAM view_;
};

// A client folder in a temp folder of its own (its path has a blank and Chinese
// characters): the marker file QQLogin.exe and an empty rez\UI\class. The tests put the
// badge files they need in it.
class ClientFolder {
  public:
    explicit ClientFolder(const std::wstring& leaf = L"游戏 CF");
    std::string dir() const; // UTF-8, as the windows hold it
    std::wstring path() const { return temp_.path(); }
    std::wstring ui() const { return temp_ / L"rez\\UI"; }
    // One badge file of a rank: rez\UI\class\<kind><rank>.tga, in full.
    std::wstring badge(const wchar_t* kind, int rank) const;
    // A file of rez\UI\class by its name.
    std::wstring classFile(const std::wstring& name) const { return ui() + L"\\class\\" + name; }

  private:
    TempFolder temp_;
};

// A client folder as installed: the marker and the stock badge files from the archive.
// With Badges::Genuine every file under rez\UI differs from the archive's in one pixel
// byte, as a real client's own badges differ from the art the program carries: a restore
// that puts the archive back is then told apart from one that puts the client's own
// files back.
class StockClient : public ClientFolder {
  public:
    enum class Badges { Stock, Genuine };
    explicit StockClient(const std::wstring& leaf = L"游戏 CF", Badges badges = Badges::Stock);
    // What rez\UI holds after a full restore: every file of the archive.
    std::map<std::wstring, std::string> stock() const;
    // The stock bytes of one file, by its path under rez\UI ("class\\BigClass_3.tga").
    std::string stockFile(const std::wstring& relative) const;
    // What the client held when it was made: every file under rez\UI, by path under it.
    const std::map<std::wstring, std::string>& installed() const { return installed_; }
    // A badge file's bytes as installed.
    std::string installedBadge(const wchar_t* kind, int rank) const;

  private:
    std::optional<yunti::RarArchive> archive_;
    std::map<std::wstring, std::string> installed_;
};

// The stand-in archiver copied to a folder whose path has a blank and Chinese characters,
// registered as the archiver; it logs beside the copy.
class InstalledStandin {
  public:
    InstalledStandin();
    std::string path() const;
    std::vector<ArchiverCall> calls() const;

  private:
    TempFolder folder_;
    std::wstring path_;
    ArchiverRegistration registration_;
};

// Keeps whatever lies at the archive's drop path (C:\WINDOWS\class.rar) aside while it
// lives, so that a test starts without it, and puts it back afterwards.
class DropPathSaved {
  public:
    DropPathSaved();
    ~DropPathSaved();
    DropPathSaved(const DropPathSaved&) = delete;
    DropPathSaved& operator=(const DropPathSaved&) = delete;
    static std::wstring path();

  private:
    std::optional<std::string> saved_;
};

} // namespace testing_support
