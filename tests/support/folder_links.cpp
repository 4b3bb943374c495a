/*
 * Makes links, a second drive letter and open folder permissions for tests. On Windows it uses the
 * system calls; under Wine it runs the Unix programs ln, rm and chmod as processes. Wine's handle
 * to such a process does not show when its work is done. So each change is followed by waitUntil,
 * which polls the file system until the change shows. SecondDriveLetter maps a free letter to a
 * folder while it lives and removes the mapping when destroyed.
 */
#include "support/folder_links.h"

#include "skinui/unique_handle.h"

#include <windows.h>
#include <aclapi.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {
namespace {

std::wstring wide(const std::string& utf8) {
    // Two passes: the first, with no buffer, measures the length and the second fills the string.
    std::wstring text(static_cast<size_t>(::MultiByteToWideChar(
                          CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0)),
                      L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(),
                          static_cast<int>(text.size()));
    return text;
}

std::string utf8(const std::wstring& text) {
    // Measured and then filled, as in wide.
    std::string bytes(static_cast<size_t>(::WideCharToMultiByte(CP_UTF8, 0, text.data(),
                                                                static_cast<int>(text.size()),
                                                                nullptr, 0, nullptr, nullptr)),
                      '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                          static_cast<int>(bytes.size()), nullptr, nullptr);
    return bytes;
}

// The Unix path Wine maps a Windows path to (its last name need not exist).
std::string unixPath(const std::wstring& path) {
    using UnixFileName = char*(CDECL*)(LPCWSTR);
    // Looked up by name, so outside Wine the pointer is null and the result is empty.
    const auto convert = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
    if (!convert)
        return {};
    // Only the folder goes through Wine. The last name is appended as UTF-8, so it need not exist.
    const size_t slash = path.find_last_of(L'\\');
    char* folder = convert(path.substr(0, slash).c_str());
    if (!folder)
        return {};
    // The converted folder is freed with HeapFree once it has been copied into result.
    std::string result = std::string(folder) + "/" + utf8(path.substr(slash + 1));
    ::HeapFree(::GetProcessHeap(), 0, folder);
    return result;
}

bool waitUntil(const std::function<bool()>& condition) {
    // Up to 100 tries 50 ms apart, about 5 seconds, then one last look, so a change that lands
    // during the final sleep still counts.
    for (int i = 0; i < 100; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

// Runs one of the system's Unix programs (under Wine) with `arguments`; it may still be
// running when this returns (Wine's handle of a Unix process is no measure of it), so the
// caller waits for what it does.
void runUnix(const std::string& program, const std::vector<std::string>& arguments) {
    // Under Wine, Z: is the Unix root by default, so this names /bin/<program>. Each argument is
    // quoted so blanks stay inside it.
    std::wstring line = L"Z:\\bin\\" + wide(program);
    for (const std::string& argument : arguments)
        line += L" \"" + wide(argument) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process))
        return;
    // Both handles close when these leave scope, after a wait of at most 10 seconds.
    const skinui::UniqueKernelHandle processHandle(process.hProcess);
    const skinui::UniqueKernelHandle threadHandle(process.hThread);
    ::WaitForSingleObject(processHandle.get(), 10000);
}

bool reachable(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

bool underWine() {
    // Only Wine's ntdll exports this name.
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll"), "wine_get_version") != nullptr;
}

SecondDriveLetter::SecondDriveLetter(const std::wstring& folder) {
    const DWORD used = ::GetLogicalDrives();
    wchar_t letter = 0;
    // Scans from Y down to M for the first letter whose bit in the drive mask is clear: with Y and
    // X taken, W is chosen.
    for (wchar_t c = L'Y'; c >= L'M' && !letter; --c)
        if (!(used & (1u << (c - L'A'))))
            letter = c;
    // No free letter: drive_ stays empty and nothing is made.
    if (!letter)
        return;
    const std::wstring drive{letter, L':'};
    if (underWine()) {
        std::string devices = unixPath(L"C:\\x");
        // C:\x maps to <prefix>/dosdevices/c:/x, so cutting at /c:/ leaves the folder that holds
        // the drive links.
        devices = devices.substr(0, devices.rfind("/c:/")); // <prefix>/dosdevices
        // The link is named by the lower-case letter and a colon, w: for W.
        unixLink_ = wide(devices + "/" + static_cast<char>(letter - L'A' + 'a') + ":");
        runUnix("ln", {"-s", unixPath(folder), utf8(unixLink_)});
    } else {
        ::DefineDosDeviceW(0, drive.c_str(), folder.c_str());
    }
    // drive_ is set only once the drive's root answers, so an empty drive_ tells the test the
    // letter failed.
    if (waitUntil([&] { return reachable(drive + L"\\"); }))
        drive_ = drive;
}

SecondDriveLetter::~SecondDriveLetter() {
    // The Unix link is removed even if the drive never became reachable.
    if (!unixLink_.empty()) {
        runUnix("rm", {"-f", utf8(unixLink_)});
        waitUntil([&] { return drive_.empty() || !reachable(drive_ + L"\\"); });
    } else if (!drive_.empty()) {
        ::DefineDosDeviceW(DDD_REMOVE_DEFINITION, drive_.c_str(), nullptr);
    }
}

bool makeSymbolicLink(const std::wstring& link, const std::wstring& target) {
    if (underWine()) {
        runUnix("ln", {"-s", unixPath(target), unixPath(link)});
    } else {
        const DWORD attributes = ::GetFileAttributesW(target.c_str());
        // A directory target needs the directory flag; any other target, or one that cannot be
        // read, gets a file link.
        const DWORD flags =
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
                ? SYMBOLIC_LINK_FLAG_DIRECTORY
                : 0;
        ::CreateSymbolicLinkW(link.c_str(), target.c_str(), flags);
    }
    // The result says whether the link's own entry shows up within the wait.
    return waitUntil([&] {
        WIN32_FIND_DATAW found;
        return static_cast<bool>(skinui::UniqueFind(::FindFirstFileW(link.c_str(), &found)));
    });
}

void removeLink(const std::wstring& link) {
    if (underWine()) {
        runUnix("rm", {"-f", unixPath(link)});
        waitUntil([&] {
            WIN32_FIND_DATAW found;
            return !skinui::UniqueFind(::FindFirstFileW(link.c_str(), &found));
        });
        return;
    }
    const DWORD attributes = ::GetFileAttributesW(link.c_str());
    // A directory link goes with RemoveDirectoryW and any other link with DeleteFileW. Neither
    // touches the target.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        ::RemoveDirectoryW(link.c_str());
    else
        ::DeleteFileW(link.c_str());
}

bool makeWritableByAll(const std::wstring& folder) {
    if (underWine()) {
        // Under Wine the folder's access follows its Unix mode, so chmod opens it.
        runUnix("chmod", {"0777", unixPath(folder)});
        // Wine reads the mode afresh on every question.
        return waitUntil([&] {
            PACL dacl = nullptr;
            PSECURITY_DESCRIPTOR descriptor = nullptr;
            if (::GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                        nullptr, nullptr, &dacl, nullptr,
                                        &descriptor) != ERROR_SUCCESS)
                return false;
            bool writable = false;
            // Any allow entry for the world SID that includes FILE_WRITE_DATA counts as writable.
            for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
                void* ace = nullptr;
                if (::GetAce(dacl, i, &ace) &&
                    static_cast<ACE_HEADER*>(ace)->AceType == ACCESS_ALLOWED_ACE_TYPE &&
                    (static_cast<ACCESS_ALLOWED_ACE*>(ace)->Mask & FILE_WRITE_DATA) &&
                    ::IsWellKnownSid(&static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart, WinWorldSid))
                    writable = true;
            }
            ::LocalFree(descriptor);
            return writable;
        });
    }
    EXPLICIT_ACCESSW access{};
    // A writable array, since BuildExplicitAccessWithNameW takes a non-const name. The grant is
    // inherited by subfolders and files.
    wchar_t everyone[] = L"EVERYONE";
    ::BuildExplicitAccessWithNameW(&access, everyone, GENERIC_ALL, GRANT_ACCESS,
                                   SUB_CONTAINERS_AND_OBJECTS_INHERIT);
    PACL dacl = nullptr;
    // With no old ACL, the new one holds just this entry, and SetNamedSecurityInfoW replaces the
    // folder's whole DACL with it.
    if (::SetEntriesInAclW(1, &access, nullptr, &dacl) != ERROR_SUCCESS)
        return false;
    // dacl is freed whether or not the set succeeded.
    const bool set = ::SetNamedSecurityInfoW(const_cast<wchar_t*>(folder.c_str()), SE_FILE_OBJECT,
                                             DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl,
                                             nullptr) == ERROR_SUCCESS;
    ::LocalFree(dacl);
    return set;
}

} // namespace testing_support
