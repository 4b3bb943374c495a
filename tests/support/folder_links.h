#pragma once
// Other ways of reaching a folder, for tests that must see one folder under two spellings or
// meet a link where a folder is expected: a second drive letter, and a symbolic link.
//
// On Windows these are DefineDosDeviceW (a subst drive) and CreateSymbolicLinkW. Wine 8
// answers both with success and makes nothing usable, so under Wine a drive letter is a
// link in the prefix's dosdevices folder and a symbolic link is a Unix one, both made with
// the system's own ln (Wine starts Unix programs too). A Unix link to a folder reads as a
// reparse point there.

#include <string>

namespace testing_support {

// True when the test runs under Wine.
bool underWine();

// A drive letter for `folder` while the object lives ("Y:" and so on: the first free
// letter from Y down).
class SecondDriveLetter {
  public:
    explicit SecondDriveLetter(const std::wstring& folder);
    ~SecondDriveLetter();
    SecondDriveLetter(const SecondDriveLetter&) = delete;
    SecondDriveLetter& operator=(const SecondDriveLetter&) = delete;

    bool made() const { return !drive_.empty(); }
    // "Y:" (no backslash); empty when none could be made.
    const std::wstring& drive() const { return drive_; }

  private:
    std::wstring drive_;
    std::wstring unixLink_; // under Wine: the dosdevices entry
};

// A symbolic link at `link` to the folder or file `target`, made now; it stays until
// removeLink (or the folder holding it goes). True when it exists afterwards.
bool makeSymbolicLink(const std::wstring& link, const std::wstring& target);
// Removes the link itself, never what it points to.
void removeLink(const std::wstring& link);
// Makes a folder writable by every account (under Wine: Unix mode 0777).
bool makeWritableByAll(const std::wstring& folder);

} // namespace testing_support
