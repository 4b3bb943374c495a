#pragma once
// The version check as the tests see it: FakeShell stands for the system's notices, the
// download page and the end of the process; the notices and what each way of answering
// them asks of the shell, once for every test; time limits short enough for a test.

#include "app/startup/http_client.h"
#include "app/startup/update_check.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// The notices of a version that is not the current one, in the order they come.
inline const std::string kFirst = "系统发现最新版本，请下载最新的版本。";
inline const std::string kSecond = "当前不是最新版本，请下载最新的版本。";
inline const std::string kFinal = "很抱歉，当前版本已失效停用，请下载最新版本使用。";
inline constexpr UINT kQuestion = MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL;
inline constexpr UINT kInformation = MB_OK | MB_ICONINFORMATION | MB_TASKMODAL;
inline constexpr UINT kRetryCancel = MB_RETRYCANCEL | MB_ICONWARNING | MB_TASKMODAL;
// The download page the tests hand the program; nothing listens there.
inline const std::string kPage = "http://127.0.0.1:1/yunti/download/";

// Records every call in order, one line each, and answers the boxes from a script (No
// once it runs out). Its exitProcess returns, so the test goes on.
class FakeShell final : public yunti::SystemShell {
  public:
    explicit FakeShell(std::vector<int> script = {}) : answers(std::move(script)) {}

    int messageBox(const std::string& text, const std::string& caption, UINT flags) override;
    void openUrl(const std::string& url) override;
    void exitProcess(UINT code) override;

    // The line a box is recorded as.
    static std::string box(const std::string& text, UINT flags,
                           const std::string& caption = "信息：");

    std::vector<int> answers;
    std::vector<std::string> calls;
    bool record = true;                 // false: nothing is kept (a long storm of boxes)
    std::function<void()> beforeAnswer; // runs while a box is "open"
    std::function<void()> onExit;
    // Whether the main window was on the screen while a box was "open".
    bool mainWindowShownDuringNotice = false;

  private:
    std::size_t next_ = 0;
};

// One way of answering the notices and the calls it ends with.
struct NoticeScript {
    const char* name;
    std::vector<int> answers;
    std::vector<std::string> calls;
};
// Yes to the first; no, then yes; no to both (then OK): each opens kPage and ends with 0.
const std::vector<NoticeScript>& noticeScripts();

// Limits short enough that a test of a failed or slow fetch finishes quickly.
yunti::HttpLimits quickLimits();

} // namespace testing_support
