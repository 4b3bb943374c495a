#pragma once
// One HTTP GET, the whole body as bytes, and its bounds. Used once at start for the version
// text; PendingHttpGet (pending_http_get.h) starts the same GET ahead of the answer.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace yunti {

// Bounds for one request. The per-step time-outs go to the HTTP stack; `totalMs` is
// enforced here as well, because a server that trickles bytes never trips a per-step
// time-out and some stacks ignore parts of them.
struct HttpLimits {
    DWORD connectMs = 5000; // name resolution and connect
    DWORD sendMs = 5000;    // sending the request
    DWORD receiveMs = 5000; // each wait for the response headers or a part of the body
    DWORD totalMs = 15000;  // the whole request, from call to return
    std::size_t maxBodyBytes = 64 * 1024;
};

// Why a GET brought no body.
enum class HttpError {
    None,        // a 200 response, read whole
    Unreachable, // no connection: refused, the host unknown or unreachable, no network
    NoAnswer,    // the server did not answer, or not all of it, within the limits
    Status,      // the server answered with a status other than 200
    Broken,      // the connection broke off, the answer was not HTTP, or TLS failed
    TooLong,     // a 200 response whose body is longer than maxBodyBytes
    Unusable,    // the URL is malformed or not http(s), or the HTTP stack is missing
};

struct HttpResult {
    std::vector<std::uint8_t> body; // the whole body of a 200 response; empty on any error
    HttpError error = HttpError::None;
    DWORD status = 0; // the response's status code, when a response came
};

// GETs `url` (http:// or https://) and returns the body of a 200 response, or the reason
// there is none: a malformed URL, no server, a refused or reset connection, any status
// other than 200, a time-out, or a body longer than `maxBodyBytes` (a truncated body is
// never returned). Redirects are followed. Nothing is cached, and loopback hosts are always
// reached directly, whatever proxy the machine is set to.
//
// Blocks the calling thread for at most about `totalMs`: the request runs on a worker
// thread, and when the deadline passes the caller gets NoAnswer while the worker is told
// to stop and left to end on its own.
HttpResult httpGet(const std::string& url, const HttpLimits& limits = {});

} // namespace yunti
