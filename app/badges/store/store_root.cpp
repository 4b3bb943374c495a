#include "app/badges/store/store_root.h"

#include "app/badges/file_io.h"
#include "app/badges/store/backup_store.h"
#include "skinui/text_conversion.h"
#include "skinui/unique_handle.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <vector>

namespace yunti {

using skinui::toUtf8;

namespace {

// SYSTEM and the Administrators full control, Users read and list, nothing inherited from
// the folder above; folders and files made inside inherit all three.
constexpr wchar_t kProtectedFolder[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";

// Any of these in an allow entry lets its account change what the folder holds.
constexpr ACCESS_MASK kWriteRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA |
                                     FILE_WRITE_ATTRIBUTES | FILE_DELETE_CHILD | DELETE |
                                     WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

struct LocalFreeDeleter {
    void operator()(void* memory) const { ::LocalFree(memory); }
};
template <typename T>
using LocalMemory = std::unique_ptr<std::remove_pointer_t<T>, LocalFreeDeleter>;

// The accounts whose files and permissions are trusted: SYSTEM, the Administrators and the
// program's own token owner (the Administrators when it runs elevated). Where that owner
// is not the Administrators (Wine, or a system without UAC), the program's files belong to
// its user, who is then trusted as well.
class TrustedAccounts {
  public:
    static const TrustedAccounts& instance() {
        static const TrustedAccounts accounts;
        return accounts;
    }
    bool contains(PSID sid) const {
        if (!sid || !::IsValidSid(sid))
            return false;
        for (const std::vector<BYTE>& trusted : sids_)
            if (::EqualSid(sid, const_cast<BYTE*>(trusted.data())))
                return true;
        return false;
    }

  private:
    TrustedAccounts() {
        addWellKnown(WinLocalSystemSid);
        addWellKnown(WinBuiltinAdministratorsSid);
        HANDLE raw = nullptr;
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw))
            return;
        const skinui::UniqueKernelHandle token(raw);
        const std::vector<BYTE> owner = tokenSid(token.get(), TokenOwner);
        if (owner.empty())
            return;
        const bool ownerIsAdministrators = contains(const_cast<BYTE*>(owner.data()));
        sids_.push_back(owner);
        if (!ownerIsAdministrators) {
            const std::vector<BYTE> user = tokenSid(token.get(), TokenUser);
            if (!user.empty())
                sids_.push_back(user);
        }
    }
    void addWellKnown(WELL_KNOWN_SID_TYPE type) {
        std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
        DWORD size = static_cast<DWORD>(sid.size());
        if (::CreateWellKnownSid(type, nullptr, sid.data(), &size)) {
            sid.resize(size);
            sids_.push_back(std::move(sid));
        }
    }
    // TokenOwner and TokenUser both start with a pointer to the SID.
    static std::vector<BYTE> tokenSid(HANDLE token, TOKEN_INFORMATION_CLASS kind) {
        DWORD size = 0;
        ::GetTokenInformation(token, kind, nullptr, 0, &size);
        std::vector<BYTE> buffer(size);
        if (!size || !::GetTokenInformation(token, kind, buffer.data(), size, &size))
            return {};
        PSID sid = *reinterpret_cast<PSID*>(buffer.data());
        if (!sid || !::IsValidSid(sid))
            return {};
        const auto* first = static_cast<const BYTE*>(sid);
        return std::vector<BYTE>(first, first + ::GetLengthSid(sid));
    }

    std::vector<std::vector<BYTE>> sids_;
};

bool othersMayWrite(PACL dacl) {
    if (!dacl)
        return true; // no access list: everyone may do anything
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* raw = nullptr;
        if (!::GetAce(dacl, i, &raw))
            return true;
        const auto* header = static_cast<const ACE_HEADER*>(raw);
        if (header->AceFlags & INHERIT_ONLY_ACE)
            continue; // for what is made inside, not for this folder
        switch (header->AceType) {
        case ACCESS_ALLOWED_ACE_TYPE:
        case ACCESS_ALLOWED_CALLBACK_ACE_TYPE: {
            const auto* ace = static_cast<const ACCESS_ALLOWED_ACE*>(raw);
            if ((ace->Mask & kWriteRights) &&
                !TrustedAccounts::instance().contains(const_cast<DWORD*>(&ace->SidStart)))
                return true;
            break;
        }
        case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
        case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE:
            // Not made for files; whoever it names is not checked, so it is not trusted.
            if (static_cast<const ACCESS_ALLOWED_OBJECT_ACE*>(raw)->Mask & kWriteRights)
                return true;
            break;
        default:
            break; // deny and audit entries take nothing away from the check
        }
    }
    return false;
}

std::string nowText() {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    char text[32] = {};
    std::snprintf(text, sizeof text, "%04u%02u%02u-%02u%02u%02u", now.wYear, now.wMonth, now.wDay,
                  now.wHour, now.wMinute, now.wSecond);
    return text;
}

// Copies every store in `setAside` (a stores' root that was set aside) into `root`, item by
// item: only store folders, manifests and backups owned by a trusted account, never through
// a reparse point, each backup checked against its hash. Returns how many stores came over
// and what could not be copied.
std::pair<int, std::vector<std::string>> copyStores(const std::wstring& setAside,
                                                    const std::wstring& root) {
    int copied = 0;
    std::vector<std::string> problems;
    if (trustOf(setAside, true, TrustCheck::OwnerOnly) != Trust::Trusted)
        return {0, {}};
    std::vector<std::wstring> folders;
    WIN32_FIND_DATAW found;
    skinui::UniqueFind search(::FindFirstFileW((setAside + L"\\*").c_str(), &found));
    if (!search)
        return {0, {}};
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L".." && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            folders.push_back(name);
    } while (::FindNextFileW(search.get(), &found));
    search.reset();
    for (const std::wstring& name : folders) {
        const std::wstring from = setAside + L"\\" + name;
        if (trustOf(from, true, TrustCheck::OwnerOnly) != Trust::Trusted)
            continue;
        const BackupStore store = BackupStore::open(from, {}, BackupStore::Source::SetAside);
        if (!store.holdsRecords())
            continue;
        if (auto failed = store.copyTo(root + L"\\" + name))
            problems.push_back(*failed);
        else
            ++copied;
    }
    return {copied, problems};
}

} // namespace

Trust trustOf(const std::wstring& path, bool folder, TrustCheck check) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return Trust::Missing;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return Trust::ReparsePoint;
    if (folder && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return Trust::NotAFolder;
    // The item itself, were it a link now: its owner and permissions, not its target's.
    skinui::UniqueFile item(::CreateFileW(
        path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    if (!item || !::GetFileInformationByHandle(item.get(), &information))
        return Trust::Unreadable;
    if (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return Trust::ReparsePoint;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (::GetSecurityInfo(item.get(), SE_FILE_OBJECT,
                          OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                          &dacl, nullptr, &raw) != ERROR_SUCCESS)
        return Trust::Unreadable;
    const LocalMemory<PSECURITY_DESCRIPTOR> descriptor(raw);
    if (!TrustedAccounts::instance().contains(owner))
        return Trust::ForeignOwner;
    if (check == TrustCheck::OwnerAndWriters && othersMayWrite(dacl))
        return Trust::OthersWrite;
    return Trust::Trusted;
}

std::string describeTrust(Trust trust) {
    switch (trust) {
    case Trust::Trusted:
        return "可以使用";
    case Trust::Missing:
        return "不存在";
    case Trust::NotAFolder:
        return "不是文件夹";
    case Trust::ReparsePoint:
        return "是一个链接（重解析点），指向别处";
    case Trust::ForeignOwner:
        return "不属于管理员或系统";
    case Trust::OthersWrite:
        return "允许非管理员帐户写入";
    case Trust::Unreadable:
        return "无法读取它的权限";
    }
    return {};
}

bool makeProtectedFolder(const std::wstring& folder) {
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(kProtectedFolder, SDDL_REVISION_1,
                                                                &raw, nullptr))
        return false;
    const LocalMemory<PSECURITY_DESCRIPTOR> descriptor(raw);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};
    return ::CreateDirectoryW(folder.c_str(), &attributes) != 0;
}

std::wstring setAsideName(const std::wstring& path) {
    const std::wstring base = path + L".set-aside-" + skinui::toWide(nowText());
    std::wstring name = base;
    for (int n = 2; pathExists(name) && n < 1000; ++n)
        name = base + L"-" + std::to_wstring(n);
    return name;
}

std::wstring storeRootInUse(const std::wstring& backupsFolder) {
    std::wstring requested = backupsFolder;
    while (requested.size() > 3 && requested.back() == L'\\')
        requested.pop_back();
    const size_t slash = requested.find_last_of(L'\\');
    if (requested.empty() || slash == std::wstring::npos || slash < 3)
        return {};
    // The first of "<name>", "<name>-2", ... that is no reparse point.
    auto firstFree = [](const std::wstring& path) {
        std::wstring name = path;
        for (int n = 2; isReparsePoint(name) && n < 100; ++n)
            name = path + L"-" + std::to_wstring(n);
        return isReparsePoint(name) ? std::wstring() : name;
    };
    const std::wstring programFolder = firstFree(requested.substr(0, slash));
    return programFolder.empty() ? std::wstring()
                                 : firstFree(programFolder + requested.substr(slash));
}

PreparedRoot prepareStoreRoot(const std::wstring& backupsFolder, bool create) {
    PreparedRoot prepared;
    const std::wstring root = storeRootInUse(backupsFolder);
    if (root.empty()) {
        prepared.problem = "找不到可以存放备份的文件夹";
        return prepared;
    }
    const std::wstring programFolder = folderOf(root);
    prepared.root = root;
    if (create && BackupStore::caseFolded(root) != BackupStore::caseFolded(backupsFolder))
        prepared.notices.push_back(displayPath(backupsFolder) +
                                   " 或它所在的文件夹是一个链接（重解析点），不是云梯自己的文件夹，"
                                   "已原样保留，备份改存在 " +
                                   displayPath(root) + "。");

    // Each of the two folders: trusted as it is, made when missing, or set aside and made
    // afresh. A stores' root set aside (by itself or inside its program folder) has its
    // stores copied into the new one.
    bool setAside = false;
    std::wstring storesToCopy;
    for (const std::wstring& folder : {programFolder, root}) {
        const Trust trust = trustOf(folder, true);
        if (trust == Trust::Trusted)
            continue;
        if (trust == Trust::Missing) {
            if (!create && !setAside)
                return prepared; // nothing stored yet, and nothing to make now
        } else if (trust == Trust::ReparsePoint) {
            // Made a link since storeRootInUse looked: never touched.
            prepared.problem = "文件夹 " + displayPath(folder) + " " + describeTrust(trust);
            return prepared;
        } else {
            const std::wstring aside = setAsideName(folder);
            if (!::MoveFileExW(folder.c_str(), aside.c_str(), 0)) {
                prepared.problem = "文件夹 " + displayPath(folder) + " " + describeTrust(trust) +
                                   "，且无法把它移开（错误代码 " +
                                   std::to_string(::GetLastError()) + "）";
                return prepared;
            }
            setAside = true;
            prepared.notices.push_back("备份文件夹 " + displayPath(folder) + " " +
                                       describeTrust(trust) + "，为安全起见已原样移到 " +
                                       displayPath(aside) + "，其中的文件都没有删除。");
            if (trust != Trust::NotAFolder)
                storesToCopy = folder == root ? aside : aside + root.substr(programFolder.size());
        }
        // The program folder gets its own protected permissions; the stores' root inherits
        // them.
        const bool made = folder == programFolder
                              ? makeProtectedFolder(folder)
                              : ::CreateDirectoryW(folder.c_str(), nullptr) != 0;
        if (!made && trustOf(folder, true) != Trust::Trusted) {
            prepared.problem = "无法创建 " + displayPath(folder) + "（错误代码 " +
                               std::to_string(::GetLastError()) + "）";
            return prepared;
        }
    }
    if (!storesToCopy.empty() && isPlainFolder(storesToCopy)) {
        const auto [copied, problems] = copyStores(storesToCopy, root);
        if (copied > 0)
            prepared.notices.push_back("其中 " + std::to_string(copied) +
                                       " 个客户端的备份已检查并复制到新的备份文件夹 " +
                                       displayPath(root) + "。");
        for (const std::string& problem : problems)
            prepared.notices.push_back("有一个客户端的备份未能复制：" + problem + "。");
    }
    prepared.usable = true;
    return prepared;
}

} // namespace yunti
