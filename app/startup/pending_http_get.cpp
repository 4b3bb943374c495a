#include "app/startup/pending_http_get.h"

#include "skinui/text_conversion.h"
#include "skinui/unique_handle.h"

#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

namespace yunti {

namespace {

// WinHTTP's entry points, looked up when the first request starts, on its worker thread.
// The module is loaded then rather than imported: an imported WinHTTP, with the socket and
// proxy modules it brings, is loaded before the program's entry on every start, and the
// program's first window waits for it; loaded by the worker, it comes while the window is
// being made. The module stays loaded for the rest of the process.
struct WinHttpApi {
    decltype(&::WinHttpCrackUrl) crackUrl = nullptr;
    decltype(&::WinHttpOpen) open = nullptr;
    decltype(&::WinHttpSetTimeouts) setTimeouts = nullptr;
    decltype(&::WinHttpConnect) connect = nullptr;
    decltype(&::WinHttpOpenRequest) openRequest = nullptr;
    decltype(&::WinHttpSetOption) setOption = nullptr;
    decltype(&::WinHttpSendRequest) sendRequest = nullptr;
    decltype(&::WinHttpReceiveResponse) receiveResponse = nullptr;
    decltype(&::WinHttpQueryHeaders) queryHeaders = nullptr;
    decltype(&::WinHttpReadData) readData = nullptr;
    decltype(&::WinHttpCloseHandle) closeHandle = nullptr;

    // False when the module or any entry point is missing: every request then fails.
    bool complete() const {
        return crackUrl && open && setTimeouts && connect && openRequest && setOption &&
               sendRequest && receiveResponse && queryHeaders && readData && closeHandle;
    }
};

template <typename Function> void lookUp(HMODULE module, const char* name, Function& function) {
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

const WinHttpApi& winHttp() {
    static const WinHttpApi api = [] {
        WinHttpApi found;
        // By its full path in the system folder: the program runs elevated, and a bare name
        // would also be looked for beside the program, wherever the user saved it.
        wchar_t folder[MAX_PATH] = {};
        const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
        if (length == 0 || length >= MAX_PATH)
            return found;
        const std::wstring path = std::wstring(folder, length) + L"\\winhttp.dll";
        const HMODULE module = ::LoadLibraryW(path.c_str());
        if (!module)
            return found;
        lookUp(module, "WinHttpCrackUrl", found.crackUrl);
        lookUp(module, "WinHttpOpen", found.open);
        lookUp(module, "WinHttpSetTimeouts", found.setTimeouts);
        lookUp(module, "WinHttpConnect", found.connect);
        lookUp(module, "WinHttpOpenRequest", found.openRequest);
        lookUp(module, "WinHttpSetOption", found.setOption);
        lookUp(module, "WinHttpSendRequest", found.sendRequest);
        lookUp(module, "WinHttpReceiveResponse", found.receiveResponse);
        lookUp(module, "WinHttpQueryHeaders", found.queryHeaders);
        lookUp(module, "WinHttpReadData", found.readData);
        lookUp(module, "WinHttpCloseHandle", found.closeHandle);
        return found;
    }();
    return api;
}

struct InternetTraits {
    static HINTERNET invalid() noexcept { return nullptr; }
    // Only handles that WinHTTP gave out are ever closed, so it is loaded by then.
    static void close(HINTERNET h) noexcept { winHttp().closeHandle(h); }
};
using UniqueInternet = skinui::UniqueHandle<HINTERNET, InternetTraits>;

struct ParsedUrl {
    std::wstring host;
    std::wstring pathAndQuery;
    INTERNET_PORT port = 0;
    bool secure = false;
};

std::optional<ParsedUrl> parseUrl(const std::wstring& url) {
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // Lengths of -1 ask for pointers into `url` rather than copies.
    parts.dwSchemeLength = static_cast<DWORD>(-1);
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (url.empty() || !winHttp().crackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts))
        return std::nullopt;
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)
        return std::nullopt;
    if (parts.lpszHostName == nullptr || parts.dwHostNameLength == 0)
        return std::nullopt;
    ParsedUrl parsed;
    parsed.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    if (parts.lpszUrlPath != nullptr)
        parsed.pathAndQuery.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    if (parsed.pathAndQuery.empty())
        parsed.pathAndQuery = L"/";
    if (parts.lpszExtraInfo != nullptr)
        parsed.pathAndQuery.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    parsed.port = parts.nPort;
    parsed.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    return parsed;
}

// Loopback hosts never go through a proxy: WinHTTP's default proxy setting (and, under
// Wine, the http_proxy environment variable) would otherwise send 127.0.0.1 to it.
bool isLoopbackHost(std::wstring host) {
    std::transform(host.begin(), host.end(), host.begin(),
                   [](wchar_t c) { return c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c; });
    return host == L"localhost" || host.rfind(L"127.", 0) == 0 || host == L"::1" ||
           host == L"[::1]";
}

// WinHTTP reads a time-out of 0 as "wait for ever".
int timeoutMs(DWORD ms) {
    return static_cast<int>(std::clamp<DWORD>(ms, 1, INT_MAX));
}

// The session, connection and request of one fetch. Closing them can take a few
// milliseconds (WinHTTP winds down its connection), so the worker closes them only after
// it has handed the body over.
struct RequestHandles {
    UniqueInternet session;
    UniqueInternet connection;
    UniqueInternet request;
};

HttpResult failed(HttpError error, DWORD status = 0) {
    return HttpResult{{}, error, status};
}

// What a failed WinHTTP call means for the user, from the thread's last error. Wine's
// WinHTTP passes some socket errors through as they are, so those count too.
HttpResult failedCall() {
    switch (::GetLastError()) {
    case ERROR_WINHTTP_CANNOT_CONNECT:
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
    case ERROR_WINHTTP_AUTO_PROXY_SERVICE_ERROR:
    case WSAECONNREFUSED:
    case WSAENETDOWN:
    case WSAENETUNREACH:
    case WSAEHOSTUNREACH:
        return failed(HttpError::Unreachable);
    case ERROR_WINHTTP_TIMEOUT:
    case WSAETIMEDOUT:
        return failed(HttpError::NoAnswer);
    default: // reset, not HTTP, TLS, too many redirects...
        return failed(HttpError::Broken);
    }
}

// The request itself, run on the worker thread; the handles it opens stay in `handles`.
// Gives up between steps once `cancelled` is set (the caller's deadline has passed and
// nobody waits for the answer).
HttpResult fetch(const std::wstring& url, const HttpLimits& limits,
                 const std::atomic<bool>& cancelled, RequestHandles& handles) {
    if (!winHttp().complete())
        return failed(HttpError::Unusable);
    const std::optional<ParsedUrl> parsed = parseUrl(url);
    if (!parsed)
        return failed(HttpError::Unusable);

    const DWORD access = isLoopbackHost(parsed->host) ? WINHTTP_ACCESS_TYPE_NO_PROXY
                                                      : WINHTTP_ACCESS_TYPE_DEFAULT_PROXY;
    UniqueInternet& session = handles.session;
    session.reset(
        winHttp().open(L"Yunti", access, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session)
        return failed(HttpError::Unusable);
    if (!winHttp().setTimeouts(session.get(), timeoutMs(limits.connectMs),
                               timeoutMs(limits.connectMs), timeoutMs(limits.sendMs),
                               timeoutMs(limits.receiveMs)))
        return failed(HttpError::Unusable);

    UniqueInternet& connection = handles.connection;
    connection.reset(winHttp().connect(session.get(), parsed->host.c_str(), parsed->port, 0));
    if (!connection)
        return failedCall();
    // WinHTTP keeps no cache; REFRESH also asks proxies on the way not to answer from theirs.
    const DWORD flags = WINHTTP_FLAG_REFRESH | (parsed->secure ? WINHTTP_FLAG_SECURE : 0);
    UniqueInternet& request = handles.request;
    request.reset(winHttp().openRequest(connection.get(), L"GET", parsed->pathAndQuery.c_str(),
                                        nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                        flags));
    if (!request)
        return failedCall();
    if (cancelled)
        return failed(HttpError::NoAnswer);
    // The wait for the response head has a time-out of its own (90 s by default), which
    // WinHttpSetTimeouts leaves alone.
    DWORD headTimeout = static_cast<DWORD>(timeoutMs(limits.receiveMs));
    if (!winHttp().setOption(request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &headTimeout,
                             sizeof headTimeout))
        return failed(HttpError::Unusable);
    if (!winHttp().sendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                               WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
        return failedCall();
    if (cancelled)
        return failed(HttpError::NoAnswer);
    if (!winHttp().receiveResponse(request.get(), nullptr))
        return failedCall();
    if (cancelled)
        return failed(HttpError::NoAnswer);

    DWORD status = 0;
    DWORD size = sizeof status;
    if (!winHttp().queryHeaders(
            request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
            WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        return failed(HttpError::Broken);
    if (status != HTTP_STATUS_OK)
        return failed(HttpError::Status, status);
    // A declared length over the cap fails before any of the body is read.
    DWORD declaredLength = 0;
    size = sizeof declaredLength;
    if (winHttp().queryHeaders(
            request.get(), WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER,
            WINHTTP_HEADER_NAME_BY_INDEX, &declaredLength, &size, WINHTTP_NO_HEADER_INDEX) &&
        declaredLength > limits.maxBodyBytes)
        return failed(HttpError::TooLong, status);

    HttpResult result{{}, HttpError::None, status};
    std::uint8_t chunk[4096];
    for (;;) {
        if (cancelled)
            return failed(HttpError::NoAnswer, status);
        DWORD read = 0;
        if (!winHttp().readData(request.get(), chunk, sizeof chunk, &read)) {
            HttpResult failure = failedCall();
            failure.status = status;
            return failure;
        }
        if (read == 0)
            return result;
        if (read > limits.maxBodyBytes - result.body.size())
            return failed(HttpError::TooLong, status);
        result.body.insert(result.body.end(), chunk, chunk + read);
    }
}

} // namespace

// What the caller and the worker share; the last of them to let go frees it.
struct PendingHttpGet::Shared {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    HttpResult result;
    std::atomic<bool> cancelled{false};
};

PendingHttpGet::PendingHttpGet(const std::string& url, const HttpLimits& limits)
    : shared_(std::make_shared<Shared>()),
      deadline_(std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.totalMs)) {
    try {
        std::thread([shared = shared_, url = skinui::toWide(url), limits] {
            RequestHandles handles;
            HttpResult result = fetch(url, limits, shared->cancelled, handles);
            {
                std::lock_guard<std::mutex> lock(shared->mutex);
                shared->result = std::move(result);
                shared->finished = true;
                shared->done.notify_all();
            }
            // `handles` closes here, while the caller goes on with the body.
        }).detach();
    } catch (const std::system_error&) {
        shared_.reset();
    }
}

PendingHttpGet::~PendingHttpGet() {
    if (shared_ && !taken_)
        shared_->cancelled = true;
}

HttpResult PendingHttpGet::take() {
    if (!shared_ || taken_)
        return failed(HttpError::Unusable);
    taken_ = true;
    std::unique_lock<std::mutex> lock(shared_->mutex);
    if (!shared_->done.wait_until(lock, deadline_, [&] { return shared_->finished; })) {
        // The worker may sit in a blocking receive; its own time-outs end it later.
        shared_->cancelled = true;
        return failed(HttpError::NoAnswer);
    }
    return std::move(shared_->result);
}

} // namespace yunti
