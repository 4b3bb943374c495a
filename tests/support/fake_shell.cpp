/*
 * FakeShell records each call as one line of text, answers boxes from its script, and runs the
 * test's hooks instead of showing a box or ending the process. noticeScripts builds, once, the
 * answers and expected lines for each way through the notices.
 */
#include "support/fake_shell.h"

#include <cstdio>

namespace testing_support {

int FakeShell::messageBox(const std::string& text, const std::string& caption, UINT flags) {
    if (record)
        calls.push_back(box(text, flags, caption));
    // The main window is found by its class name while the box counts as open.
    if (const HWND main = ::FindWindowW(L"YuntiMainWindow", nullptr);
        main && ::IsWindowVisible(main))
        mainWindowShownDuringNotice = true;
    if (beforeAnswer)
        beforeAnswer();
    // next_ moves only when an answer is used; after the script runs out, every box gets IDNO.
    return next_ < answers.size() ? answers[next_++] : IDNO;
}

void FakeShell::openUrl(const std::string& url) {
    if (record)
        calls.push_back("open " + url);
}

void FakeShell::exitProcess(UINT code) {
    if (record)
        calls.push_back("exit " + std::to_string(code));
    // Returns after onExit, so the code under test runs on past its exit.
    if (onExit)
        onExit();
}

std::string FakeShell::box(const std::string& text, UINT flags, const std::string& caption) {
    char hex[16];
    // %#x adds the 0x prefix: kQuestion becomes "box [信息：] 0x2024 " followed by the text.
    std::snprintf(hex, sizeof hex, "%#x", flags);
    return "box [" + caption + "] " + hex + " " + text;
}

const std::vector<NoticeScript>& noticeScripts() {
    // Built on the first call only. In "no, no", the third answer, IDOK, closes the information
    // box.
    static const std::vector<NoticeScript> scripts = {
        {"yes", {IDYES}, {FakeShell::box(kFirst, kQuestion), "open " + kPage, "exit 0"}},
        {"no, then yes",
         {IDNO, IDYES},
         {FakeShell::box(kFirst, kQuestion), FakeShell::box(kSecond, kQuestion), "open " + kPage,
          "exit 0"}},
        {"no, no",
         {IDNO, IDNO, IDOK},
         {FakeShell::box(kFirst, kQuestion), FakeShell::box(kSecond, kQuestion),
          FakeShell::box(kFinal, kInformation), "open " + kPage, "exit 0"}},
    };
    return scripts;
}

yunti::HttpLimits quickLimits() {
    // Fields not set here keep their defaults.
    yunti::HttpLimits limits;
    limits.connectMs = 500;
    limits.sendMs = 500;
    limits.receiveMs = 300;
    limits.totalMs = 3000;
    return limits;
}

} // namespace testing_support
