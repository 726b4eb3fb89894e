#pragma once
// One blocking HTTPS GET whose body is read as JSON. Used by the forecast refresh and by the IP
// location services.

#include "config_rules.h"

#include <string>
#include <utility>
#include <vector>

namespace orvane {

using Query = std::vector<std::pair<std::string, std::string>>;

// The longest any exchange may take when its caller names no other bound.
inline constexpr long MAX_EXCHANGE_MS = 30000;

struct HttpRequest {
    std::string url;     // scheme, host and path, no query
    Query query;         // form-encoded in this order
    long timeout_ms;     // bounds the connection set-up and each wait for data
    std::string ca_file; // trusted roots in place of the system's; empty for the system's
    long exchange_timeout_ms = MAX_EXCHANGE_MS; // bounds the whole exchange, redirects included
};

struct HttpResult {
    bool ok = false;
    Json json;         // the parsed body when ok
    std::string error; // what went wrong when not ok
};

// Follows at most 30 redirects, verifies the certificate and host name, takes proxies from the
// system, accepts gzip and deflate, keeps no connection, retries nothing. A status from 400 to
// 599, a body that is not JSON, a time-out and an option the library refuses are failures. A
// failure status whose body is a JSON object with a text "reason" says that reason first, then
// the status ("... (HTTP 400)"); without one it says the status and the address.
HttpResult http_get_json(const HttpRequest& request);

} // namespace orvane
