// The version check at start: the HTTP GET against a real server on 127.0.0.1, the
// comparison of the version text, and the notices through a fake system shell.

#include "app/startup/http_client.h"
#include "app/startup/pending_http_get.h"
#include "app/startup/update_check.h"
#include "support/fake_shell.h"
#include "support/local_http_server.h"
#include "support/waiting.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace yunti;
using namespace testing_support;
using Behaviour = LocalHttpServer::Behaviour;

namespace {

std::vector<std::uint8_t> bytes(const std::string& text) {
    return {text.begin(), text.end()};
}
std::string text(const std::vector<std::uint8_t>& body) {
    return {body.begin(), body.end()};
}
std::string text(const HttpResult& result) {
    return text(result.body);
}

std::string nameOf(HttpError error) {
    switch (error) {
    case HttpError::None:
        return "None";
    case HttpError::Unreachable:
        return "Unreachable";
    case HttpError::NoAnswer:
        return "NoAnswer";
    case HttpError::Status:
        return "Status";
    case HttpError::Broken:
        return "Broken";
    case HttpError::TooLong:
        return "TooLong";
    case HttpError::Unusable:
        return "Unusable";
    }
    // Reached only for a value that none of the named enumerators matches, since the switch has no
    // default.
    return "?";
}

// What the shell is asked when the player answers the first notice with yes.
const std::vector<std::string>& answeredYes() {
    // The CheckVersion tests compare against this with a shell given only IDYES, so they depend on
    // the first script in noticeScripts() being that one.
    return noticeScripts()[0].calls;
}

// Each case gives a body as received, the text remoteVersionText should take from it, and whether
// isCurrentVersion accepts that text. Only the exact text "1" is current, so "1\r\n", " 1" and
// "11" all fail. A body that starts with a NUL gives an empty text, which is not current either.
TEST(VersionText, OnlyExactlyOneIsCurrent) {
    struct Case {
        std::string body, expectedText;
        bool current;
    } cases[] = {
        {"1", "1", true},
        {std::string("1\0rest", 6), "1", true}, // the text ends at the first NUL
        {"1\r\n", "1\r\n", false},
        {"1\n", "1\n", false},
        {" 1", " 1", false},
        {"2", "2", false},
        {"11", "11", false},
        {"", "", false},
        {std::string("\0"
                     "1",
                     2),
         "", false},
        {"\xd2\xbb", "\xd2\xbb", false}, // "一" in GBK, left unconverted
    };
    for (const Case& c : cases) {
        // PrintToString escapes NULs and high bytes, so a failing case is named readably in the
        // output.
        SCOPED_TRACE(testing::PrintToString(c.body));
        const std::string remote = remoteVersionText(bytes(c.body));
        EXPECT_EQ(remote, c.expectedText);
        EXPECT_EQ(isCurrentVersion(remote), c.current);
    }
}

// Each case starts its own server. When withLength is false the server sends no length, so the
// client has to read until the connection closes and apply the cap while reading; 17 bytes against
// a 16-byte cap give TooLong either way. The default-cap cases expect exactly 64 * 1024 = 65536
// bytes to pass and one more to fail. An error status gives an empty body, though the server sent
// "1".
TEST(HttpGet, ReturnsTheWholeBodyOfA200AndNothingOtherwise) {
    HttpLimits small;
    small.maxBodyBytes = 16;
    // A NUL, 0xFF, 0xFE and CR LF together show that no byte is dropped, cut at a NUL or
    // converted.
    const std::string binary("1\0\xff\xfe\r\n", 6);
    using enum HttpError;
    struct Case {
        const char* name;
        int status;
        std::string body;
        bool withLength;
        HttpLimits limits;
        std::string expected;
        HttpError error;
    } cases[] = {
        {"one", 200, "1", true, {}, "1", None},
        {"bytes kept as sent", 200, binary, true, {}, binary, None},
        {"no length, ends at close", 200, "abc", false, {}, "abc", None},
        {"empty body", 200, "", true, {}, "", None},
        {"not found", 404, "1", true, {}, "", Status},
        {"server error", 500, "1", true, {}, "", Status},
        {"at the cap", 200, std::string(16, 'x'), true, small, std::string(16, 'x'), None},
        {"over the cap", 200, std::string(17, 'x'), true, small, "", TooLong},
        {"over the cap, no length", 200, std::string(17, 'x'), false, small, "", TooLong},
        {"default cap", 200, std::string(64 * 1024, 'x'), true, {}, std::string(64 * 1024, 'x'),
         None},
        {"over the default cap", 200, std::string(64 * 1024 + 1, 'x'), false, {}, "", TooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalHttpServer server(c.status, c.body, c.withLength);
        const HttpResult result = httpGet(server.url(), c.limits);
        EXPECT_EQ(text(result), c.expected);
        EXPECT_EQ(nameOf(result.error), nameOf(c.error));
        // The status is expected to be the server's own code even when the error is Status, so a
        // caller can report it.
        EXPECT_EQ(result.status, static_cast<DWORD>(c.status));
        // Exactly one request per case: a failed or too-long answer is not fetched a second time.
        EXPECT_EQ(server.requests().size(), 1u);
    }
}

TEST(HttpGet, SendsOnePlainGetForThePathAndQuery) {
    LocalHttpServer server(200, "1");
    ASSERT_EQ(text(httpGet(server.url("/yunti/version.txt?x=1"))), "1");
    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // Only the request line is compared. The Host header must carry the port, since each server
    // listens on its own port.
    EXPECT_EQ(requests[0].substr(0, requests[0].find("\r\n")),
              "GET /yunti/version.txt?x=1 HTTP/1.1");
    EXPECT_NE(requests[0].find("Host: 127.0.0.1:" + std::to_string(server.port())),
              std::string::npos)
        << requests[0];
}

// http_proxy is pointed at a port where nothing listens. A GET that went through that proxy would
// fail, so a body of "1" shows that loopback is reached directly.
TEST(HttpGet, LoopbackIsReachedDirectlyWhateverTheProxySetting) {
    LocalHttpServer server(200, "1");
    const std::string deadProxy =
        "http_proxy=http://127.0.0.1:" + std::to_string(LocalHttpServer::closedPort());
    ::_putenv(deadProxy.c_str());
    const std::string body = text(httpGet(server.url(), quickLimits()));
    ::_putenv("http_proxy=");
    EXPECT_EQ(body, "1");
}

TEST(HttpGet, FailsWithoutAServerAndSaysWhy) {
    // Made once, outside the loop, so its url() is valid while the case list is built.
    LocalHttpServer hangsUp(Behaviour::CloseAtOnce);
    using enum HttpError;
    struct Case {
        const char* name;
        std::string url;
        HttpError error;
    } cases[] = {
        {"closed port",
         "http://127.0.0.1:" + std::to_string(LocalHttpServer::closedPort()) + "/v", Unreachable},
        {"hangs up at once", hangsUp.url(), Broken},
        {"empty address", "", Unusable},
        {"not an address", "version.txt", Unusable},
        {"not http", "ftp://127.0.0.1/version.txt", Unusable},
        {"no host", "http:///version.txt", Unusable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every failure is expected to leave the body empty and the status 0, whether the address
        // could not be used (Unusable), nothing listened (Unreachable) or the server closed at
        // once (Broken).
        const HttpResult result = httpGet(c.url, quickLimits());
        EXPECT_TRUE(result.body.empty());
        EXPECT_EQ(nameOf(result.error), nameOf(c.error));
        EXPECT_EQ(result.status, 0u);
    }
}

// A server too slow for a limit ends in NoAnswer instead of a start-up that hangs. Each
// server answers "1" once the limit under test has passed and before any other limit would
// end the request, so only that limit can keep the body empty. The elapsed times are
// recorded, not asserted.
TEST(HttpGet, GivesUpOnServersTooSlowForItsLimits) {
    using Reply = LocalHttpServer::Reply;
    using std::chrono::milliseconds;
    HttpLimits receiveTimeout = quickLimits(); // 300 ms for the head
    // Raising the total limit to 60 s leaves the receive time-out as the only limit a reply at
    // 1500 ms can exceed. The deadline case does the opposite: receive 60 s, total 800 ms.
    receiveTimeout.totalMs = 60000;
    HttpLimits deadline = quickLimits(); // 800 ms for the whole request
    deadline.receiveMs = 60000;
    deadline.totalMs = 800;
    struct Case {
        const char* name;
        Reply reply;
        HttpLimits limits;
    } cases[] = {
        {"head_after_the_receive_timeout_ms", Reply{.body = "1", .delay = milliseconds(1500)},
         receiveTimeout},
        {"head_after_the_deadline_ms", Reply{.body = "1", .delay = milliseconds(1500)}, deadline},
        // Each byte comes within the receive time-out; the last one after the deadline.
        {"body_bytes_until_after_the_deadline_ms",
         Reply{.body = std::string(20, '1'), .byteInterval = milliseconds(75)}, deadline},
    };
    // In the byte case the last of 20 bytes comes about 20 × 75 ms = 1500 ms in, well after the
    // 800 ms deadline.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalHttpServer server(c.reply);
        const auto start = std::chrono::steady_clock::now();
        const HttpResult result = httpGet(server.url(), c.limits);
        EXPECT_EQ(text(result), "");
        EXPECT_EQ(nameOf(result.error), "NoAnswer");
        const auto elapsed = std::chrono::steady_clock::now() - start;
        // The elapsed milliseconds go into the test report under the case name; nothing checks
        // them.
        testing::Test::RecordProperty(
            c.name,
            std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
    }
}

// Redirects on the same host are followed, relative or absolute: what the address moved to
// answers, never the redirect's own body. A redirect that leads back to itself fails instead
// of going round for ever.
TEST(HttpGet, FollowsRedirectsOnTheSameHost) {
    using Reply = LocalHttpServer::Reply;
    using enum HttpError;
    const std::string from = "/yunti/version.txt";
    struct Case {
        const char* name;
        Reply redirect;  // at `from`
        Reply movedHere; // at /moved
        std::string expected;
        HttpError error;
    } cases[] = {
        {"301 to a 200", {.status = 301, .location = "/moved"}, {.body = "1"}, "1", None},
        {"302 to a 200", {.status = 302, .location = "/moved"}, {.body = "1"}, "1", None},
        {"302 with a body of its own",
         {.status = 302, .body = "1", .location = "/moved"},
         {.body = "2"},
         "2",
         None},
        {"302 to a 404",
         {.status = 302, .location = "/moved"},
         {.status = 404, .body = "1"},
         "",
         Status},
        {"302 to itself", {.status = 302, .location = from}, {.body = "1"}, "", Broken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The default reply, a 404, answers any path not in the map. The map serves the redirect
        // at `from` and the target at /moved.
        LocalHttpServer server(Reply{.status = 404}, {{from, c.redirect}, {"/moved", c.movedHere}});
        const HttpResult result = httpGet(server.url(from), quickLimits());
        EXPECT_EQ(text(result), c.expected);
        EXPECT_EQ(nameOf(result.error), nameOf(c.error));
        const std::vector<std::string> requests = server.requests();
        // At least two requests show that the redirect was followed. For the redirect to itself
        // the count is left open, and only the empty body and Broken are checked.
        ASSERT_GE(requests.size(), 2u);
        EXPECT_EQ(requests[0].substr(0, requests[0].find("\r\n")), "GET " + from + " HTTP/1.1");
        // Only redirects to /moved are pinned to exactly one follow-up request.
        if (c.redirect.location == "/moved") {
            EXPECT_EQ(requests.size(), 2u);
            EXPECT_EQ(requests[1].substr(0, requests[1].find("\r\n")), "GET /moved HTTP/1.1");
        }
    }
    // An absolute address, here another port of the same host, is followed the same way.
    LocalHttpServer server(Reply{.status = 404}, {{"/moved", Reply{.body = "1"}}});
    // The Location is a full address that carries the other server's port, not a path on the
    // redirecting server.
    LocalHttpServer redirecting(Reply{.status = 302, .location = server.url("/moved")});
    EXPECT_EQ(text(httpGet(redirecting.url(), quickLimits())), "1");
}

// A GET started ahead runs while its caller does other work; take() hands over the body
// once, and a later take() has nothing more.
TEST(PendingHttpGet, RunsBeforeItsBodyIsTakenAndHandsItOverOnce) {
    LocalHttpServer server(200, "1");
    // The constructor starts the GET. waitUntil polls for up to 5000 ms until the server sees the
    // request, with take() not yet called.
    PendingHttpGet pending(server.url(), quickLimits());
    EXPECT_TRUE(testing_support::waitUntil([&] { return !server.requests().empty(); }, 5000))
        << "nothing was asked before take()";
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(text(pending.take()), "1");
    // A second take() gives an empty body, and the count below shows it sent no new request.
    EXPECT_TRUE(pending.take().body.empty());
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(UpdateNotice, EveryAnswerEndsWithThePageAndExitCodeZero) {
    for (const NoticeScript& script : noticeScripts()) {
        SCOPED_TRACE(script.name);
        // The fake shell answers as the script says; runUpdateNotice must then make exactly the
        // script's calls, in order.
        FakeShell shell(script.answers);
        runUpdateNotice(shell, kPage);
        EXPECT_EQ(shell.calls, script.calls);
    }
}

TEST(CheckVersion, GoesOnOnlyWhenTheServerSaysExactlyOne) {
    struct Case {
        const char* name;
        std::string body;
        bool goesOn;
    } cases[] = {
        {"one", "1", true},
        {"one and a line break", "1\r\n", false},
        {"leading blank", " 1", false},
        {"two", "2", false},
        {"empty body", "", false},
        {"longer than any version text", std::string(64 * 1024 + 1, '1'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalHttpServer server(200, c.body);
        FakeShell shell({IDYES});
        // When the version is current, the shell is never called. Otherwise the IDYES answer leads
        // to the answeredYes() calls.
        EXPECT_EQ(checkVersion(shell, server.url(), kPage, quickLimits()), c.goesOn);
        EXPECT_EQ(shell.calls, c.goesOn ? std::vector<std::string>{} : answeredYes());
        // One request per check, even when the body is over the cap.
        EXPECT_EQ(server.requests().size(), 1u);
    }
}

// A version file that has moved decides by what its new address serves, not by the body of
// the redirect.
TEST(CheckVersion, AMovedVersionFileDecidesByTheBodyItMovedTo) {
    using Reply = LocalHttpServer::Reply;
    struct Case {
        const char* name;
        std::string redirectBody, movedBody;
        bool goesOn;
    } cases[] = {
        {"moved to one", "", "1", true},
        {"moved to two, the redirect saying one", "1", "2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalHttpServer server(
            Reply{.status = 302, .body = c.redirectBody, .location = "/moved/version.txt"},
            {{"/moved/version.txt", Reply{.body = c.movedBody}}});
        FakeShell shell({IDYES});
        EXPECT_EQ(checkVersion(shell, server.url(), kPage, quickLimits()), c.goesOn);
        EXPECT_EQ(shell.calls, c.goesOn ? std::vector<std::string>{} : answeredYes());
        // Two requests: the redirect and the address it names.
        EXPECT_EQ(server.requests().size(), 2u);
    }
}

// A fetch that fails is not a newer version: the notice says what went wrong, 取消 ends the
// program with exit code 1 and opens no download page.
TEST(CheckVersion, AFailedFetchSaysWhyAndCancelEndsWithoutThePage) {
    using Behaviour = LocalHttpServer::Behaviour;
    // The address used when a case has no server, so the connection is refused.
    const std::string closed =
        "http://127.0.0.1:" + std::to_string(LocalHttpServer::closedPort()) + "/yunti/version.txt";
    struct Case {
        const char* name;
        std::function<std::unique_ptr<LocalHttpServer>()> server; // null: nothing listens
        std::string notice;
    } cases[] = {
        {"refused", nullptr, "无法连接版本服务器，请检查网络后重试。"},
        {"silent", [] { return std::make_unique<LocalHttpServer>(Behaviour::Silent); },
         "版本服务器没有响应，请检查网络后重试。"},
        {"not found", [] { return std::make_unique<LocalHttpServer>(404, "1"); },
         "版本服务器出错（HTTP 404），请稍后重试。"},
        {"server error", [] { return std::make_unique<LocalHttpServer>(503, ""); },
         "版本服务器出错（HTTP 503），请稍后重试。"},
        {"hangs up", [] { return std::make_unique<LocalHttpServer>(Behaviour::CloseAtOnce); },
         "与版本服务器的连接中断，请检查网络后重试。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null factory means nothing listens, so the closed-port address is used.
        const std::unique_ptr<LocalHttpServer> server = c.server ? c.server() : nullptr;
        FakeShell shell({IDCANCEL});
        EXPECT_FALSE(checkVersion(shell, server ? server->url() : closed, kPage, quickLimits()));
        // Cancelling gives exactly the notice and then "exit 1", with no call that opens the page.
        EXPECT_EQ(shell.calls,
                  (std::vector<std::string>{FakeShell::box(c.notice, kRetryCancel), "exit 1"}));
    }
    // An address that cannot be used at all gets a general notice, not one of the network notices.
    FakeShell shell({IDCANCEL});
    EXPECT_FALSE(checkVersion(shell, "version.txt", kPage, quickLimits()));
    EXPECT_EQ(shell.calls, (std::vector<std::string>{
                               FakeShell::box("无法检查版本，请稍后重试。", kRetryCancel), "exit 1"}));
}

// 重试 fetches again: a server that has come up meanwhile decides as at a first start.
TEST(CheckVersion, RetryFetchesAgain) {
    // A port that is closed at the start. A server is later opened on that same port through
    // FixedPort, so the unchanged url reaches it.
    const unsigned short port = LocalHttpServer::closedPort();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/yunti/version.txt";
    const std::string refused = FakeShell::box("无法连接版本服务器，请检查网络后重试。", kRetryCancel);
    struct Case {
        const char* name;
        const char* laterBody; // served from the second failure notice on; null: never
        std::vector<int> answers;
        bool goesOn;
        std::vector<std::string> expected;
    } cases[] = {
        {"then one", "1", {IDRETRY, IDRETRY}, true, {refused, refused}},
        {"then two", "2", {IDRETRY, IDRETRY, IDYES}, false,
         {refused, refused, FakeShell::box(kFirst, kQuestion), "open " + kPage, "exit 0"}},
        {"then cancel", nullptr, {IDRETRY, IDRETRY, IDCANCEL}, false,
         {refused, refused, refused, "exit 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<LocalHttpServer> server;
        FakeShell shell(c.answers);
        // beforeAnswer runs before the shell returns each answer. Once two calls are on record,
        // the server comes up, so the fetch after the second IDRETRY reaches it. In the "then
        // cancel" case it never comes up.
        shell.beforeAnswer = [&] {
            if (c.laterBody && shell.calls.size() == 2)
                server = std::make_unique<LocalHttpServer>(LocalHttpServer::FixedPort{port}, 200,
                                                           c.laterBody);
        };
        // "stale" shows that checkVersion overwrites remote: afterwards it holds the later body,
        // or is empty when every fetch failed.
        std::string remote = "stale";
        int fetches = 0;
        EXPECT_EQ(checkVersion(
                      shell,
                      [&] {
                          ++fetches;
                          return httpGet(url, quickLimits());
                      },
                      kPage, remote),
                  c.goesOn);
        EXPECT_EQ(shell.calls, c.expected);
        EXPECT_EQ(remote, c.laterBody ? c.laterBody : "");
        // Three fetches in every case: the first one plus one for each IDRETRY.
        EXPECT_EQ(fetches, 3);
        if (server) {
            // The server opened late saw only the last of the three fetches.
            EXPECT_EQ(server->requests().size(), 1u);
        }
    }
}

} // namespace
