#pragma once
// PendingHttpGet: the GET of httpGet (http_client.h), started on its worker thread ahead of
// the moment its answer is needed. The request itself (WinHTTP, loaded by the worker) is
// implemented here; httpGet starts one and takes its answer at once.

#include "app/startup/http_client.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace yunti {

// The GET, started now on its worker thread and answered later: the caller does other
// work meanwhile and takes the body when it needs it. `totalMs` counts from the start, so
// the time the caller spent elsewhere is part of it.
class PendingHttpGet final {
  public:
    explicit PendingHttpGet(const std::string& url, const HttpLimits& limits = {});
    // Without a take(), tells the worker to stop and leaves it to end on its own.
    ~PendingHttpGet();
    PendingHttpGet(const PendingHttpGet&) = delete;
    PendingHttpGet& operator=(const PendingHttpGet&) = delete;

    // Waits for the answer until the deadline and returns it, as httpGet does; only the
    // first call waits, later ones return an empty body with the error Unusable.
    HttpResult take();

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_; // with the worker; null when no worker could start
    std::chrono::steady_clock::time_point deadline_;
    bool taken_ = false;
};

} // namespace yunti
