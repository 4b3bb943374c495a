/*
 * Blocking GET: starts a PendingHttpGet and takes its answer at once.
 */
#include "app/startup/http_client.h"

#include "app/startup/pending_http_get.h"

namespace yunti {

HttpResult httpGet(const std::string& url, const HttpLimits& limits) {
    return PendingHttpGet(url, limits).take();
}

} // namespace yunti
