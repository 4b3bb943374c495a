#pragma once
// The version check at start: fetch the maker's version text, compare it with this
// program's, and when they differ send the user to the download page and end. A fetch that
// fails says so, and the user may try again or end the program: the program never goes on
// without a fetched "1", and never calls a failed fetch a newer version.

#include "app/startup/http_client.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace yunti {

// This program's version text.
inline constexpr std::string_view kLocalVersion = "1";

// The build's settings (CMake cache variables YUNTI_VERSION_URL and YUNTI_DOWNLOAD_PAGE).
const std::string& versionUrl();
const std::string& downloadPage();

// The fetched body as the program keeps it: the bytes up to the first NUL, unconverted
// (the text is only ever compared byte for byte).
std::string remoteVersionText(const std::vector<std::uint8_t>& body);

// Exact byte equality with kLocalVersion: no trimming, so "1\r\n", " 1" and "" all differ.
bool isCurrentVersion(std::string_view remote);

// The system calls of the update notice, so tests can answer the boxes and keep the
// process alive. Texts are UTF-8.
class SystemShell {
  public:
    virtual ~SystemShell() = default;
    // A system message box without an owner window; returns the button pressed (IDYES...).
    virtual int messageBox(const std::string& text, const std::string& caption, UINT flags) = 0;
    // Opens a web address in the user's browser; the outcome is not examined.
    virtual void openUrl(const std::string& url) = 0;
    // Ends the process. The real one never returns; a fake may.
    virtual void exitProcess(UINT code) = 0;
};

// MessageBoxW, ShellExecuteW "open" and ExitProcess.
SystemShell& realSystemShell();

// Tells the user to get the new version: up to three boxes (Yes on either of the first
// two skips the rest), then opens `page` and ends the process with exit code 0.
void runUpdateNotice(SystemShell& shell, const std::string& page);

// The one-line notice of a fetch that failed (`result.error` is not None): what went wrong
// and what the user can do. Not asked for a body that was fetched.
std::string fetchFailureNotice(const HttpResult& result);

// Tells the user the version could not be checked (fetchFailureNotice, 重试 and 取消).
// True for 重试; for 取消 (or a closed box) the process ends with exit code 1, without the
// download page, and false comes back only when the shell's exitProcess returned.
bool offerRetry(SystemShell& shell, const HttpResult& result);

// The version check. `fetch` makes the GET; it is called again each time the user asks to
// retry a failed one. A body (a 200 response, or one too long to be a version text) is
// compared with kLocalVersion: equal, the program may go on; different, the update notice
// runs. A failed fetch goes to offerRetry. True when the program may go on, with the text
// in `remote`; false only when the shell's exitProcess returned (`remote` then holds the
// text fetched, empty after failures).
bool checkVersion(SystemShell& shell, const std::function<HttpResult()>& fetch,
                  const std::string& page, std::string& remote);

// The same for a GET of `url` with `limits` each time.
bool checkVersion(SystemShell& shell = realSystemShell(), const std::string& url = versionUrl(),
                  const std::string& page = downloadPage(), const HttpLimits& limits = {});

} // namespace yunti
