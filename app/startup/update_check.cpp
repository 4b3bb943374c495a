/*
 * Implements the start-up version check. checkVersion calls its fetch in a loop and cuts a body to
 * the text before its first NUL. It compares that text byte for byte with kLocalVersion, then
 * hands a difference to runUpdateNotice and a failed fetch to offerRetry. All texts are UTF-8 and
 * reach the user only through a SystemShell, whose real form wraps MessageBoxW, ShellExecuteW and
 * ExitProcess.
 */
#include "app/startup/update_check.h"

#include "skinui/text_conversion.h"

#include <objbase.h>
#include <shellapi.h>

#include <algorithm>

#ifndef YUNTI_VERSION_URL
#error "YUNTI_VERSION_URL comes from the build (app/CMakeLists.txt)"
#endif
#ifndef YUNTI_DOWNLOAD_PAGE
#error "YUNTI_DOWNLOAD_PAGE comes from the build (app/CMakeLists.txt)"
#endif

namespace yunti {

namespace {

const char* const kNoticeCaption = "信息：";
const char* const kFirstNotice = "系统发现最新版本，请下载最新的版本。";
const char* const kSecondNotice = "当前不是最新版本，请下载最新的版本。";
const char* const kFinalNotice = "很抱歉，当前版本已失效停用，请下载最新版本使用。";

// A fetch that failed, by what went wrong.
const char* const kUnreachableNotice = "无法连接版本服务器，请检查网络后重试。";
const char* const kNoAnswerNotice = "版本服务器没有响应，请检查网络后重试。";
const char* const kBrokenNotice = "与版本服务器的连接中断，请检查网络后重试。";
const char* const kUnusableNotice = "无法检查版本，请稍后重试。";
// With the status code in the brackets.
const char* const kStatusNoticeStart = "版本服务器出错（HTTP ";
const char* const kStatusNoticeEnd = "），请稍后重试。";

class RealSystemShell final : public SystemShell {
  public:
    int messageBox(const std::string& text, const std::string& caption, UINT flags) override {
        return ::MessageBoxW(nullptr, skinui::toWide(text).c_str(), skinui::toWide(caption).c_str(),
                             flags);
    }

    void openUrl(const std::string& url) override {
        // The shell may hand the address to a COM handler; it asks for an initialised
        // apartment on the calling thread (a second initialisation is harmless).
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        ::ShellExecuteW(nullptr, L"open", skinui::toWide(url).c_str(), nullptr, nullptr,
                        SW_SHOWNORMAL);
    }

    void exitProcess(UINT code) override { ::ExitProcess(code); }
};

} // namespace

const std::string& versionUrl() {
    static const std::string url = YUNTI_VERSION_URL;
    return url;
}

const std::string& downloadPage() {
    static const std::string page = YUNTI_DOWNLOAD_PAGE;
    return page;
}

std::string remoteVersionText(const std::vector<std::uint8_t>& body) {
    // Example: the bytes '1', 0, 'x' give "1". A body without a NUL is kept whole, and an empty
    // body gives "".
    const auto end = std::find(body.begin(), body.end(), std::uint8_t{0});
    return std::string(body.begin(), end);
}

bool isCurrentVersion(std::string_view remote) {
    return remote == kLocalVersion;
}

SystemShell& realSystemShell() {
    static RealSystemShell shell;
    return shell;
}

void runUpdateNotice(SystemShell& shell, const std::string& page) {
    const UINT question = MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL;
    // The && short-circuits, so Yes on the first box skips the second. A No or a closed box on
    // both shows the final box, whose answer is not read. Every path then opens the page.
    if (shell.messageBox(kFirstNotice, kNoticeCaption, question) != IDYES &&
        shell.messageBox(kSecondNotice, kNoticeCaption, question) != IDYES)
        shell.messageBox(kFinalNotice, kNoticeCaption, MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
    shell.openUrl(page);
    shell.exitProcess(0);
}

std::string fetchFailureNotice(const HttpResult& result) {
    switch (result.error) {
    case HttpError::Unreachable:
        return kUnreachableNotice;
    case HttpError::NoAnswer:
        return kNoAnswerNotice;
    case HttpError::Status:
        // Example: status 503 gives the start text, then "503", then the end text.
        return kStatusNoticeStart + std::to_string(result.status) + kStatusNoticeEnd;
    case HttpError::Broken:
        return kBrokenNotice;
    // Unusable lands here, as would any other error; checkVersion never passes TooLong, which it
    // treats as a body.
    default:
        return kUnusableNotice;
    }
}

bool offerRetry(SystemShell& shell, const HttpResult& result) {
    if (shell.messageBox(fetchFailureNotice(result), kNoticeCaption,
                         MB_RETRYCANCEL | MB_ICONWARNING | MB_TASKMODAL) == IDRETRY)
        return true;
    // Any answer but IDRETRY reaches here, including a box closed by its close button, which
    // reports IDCANCEL.
    shell.exitProcess(1);
    return false;
}

bool checkVersion(SystemShell& shell, const std::function<HttpResult()>& fetch,
                  const std::string& page, std::string& remote) {
    for (;;) {
        // Each pass makes a whole new request, so a retry repeats the GET from the start.
        const HttpResult result = fetch();
        // A body too long to be kept is still the server's answer, and not "1".
        if (result.error == HttpError::None || result.error == HttpError::TooLong) {
            // For TooLong the fetch returns an empty body, so `remote` becomes "" and never equals
            // kLocalVersion.
            remote = remoteVersionText(result.body);
            if (isCurrentVersion(remote))
                return true;
            runUpdateNotice(shell, page);
            return false;
        }
        // Cleared so that a caller whose shell returns from exitProcess never sees the text of an
        // earlier pass.
        remote.clear();
        if (!offerRetry(shell, result))
            return false;
    }
}

bool checkVersion(SystemShell& shell, const std::string& url, const std::string& page,
                  const HttpLimits& limits) {
    std::string remote;
    // Each retry runs a new blocking httpGet with a fresh totalMs deadline. The reference captures
    // stay valid because the lambda is called only within this call.
    return checkVersion(shell, [&] { return httpGet(url, limits); }, page, remote);
}

} // namespace yunti
