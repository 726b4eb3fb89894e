#pragma once
// The three keyless IP-geolocation services that stand in when the system's location service
// fails. Each answers one GET with a JSON object of its own shape; the readers below turn such an
// object into a position or an error text, and the fetchers do the request and the reading.

#include "config_rules.h"
#include "services.h"

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

struct IpLocation {
    bool ok = false;
    double latitude = 0.0;
    double longitude = 0.0;
    std::string error; // why the attempt failed when not ok
};

// A coordinate as the services send it: a JSON number, or a text holding a decimal number
// (white space around it allowed). Booleans, null, arrays, objects, other texts and the spellings
// of infinity and not-a-number give no value, so no such value is ever stored as a position.
std::optional<double> ip_service_number(const Json& value);

// The host name of a service address ("https://ipwho.is" gives "ipwho.is").
std::string service_host(std::string_view url);

// Every reader fails an answer whose latitude lies outside -90..90 or whose longitude lies
// outside -180..180.
// Service 1: a false "success" fails with "message" (or host + " failed" without one);
// otherwise "latitude" and "longitude".
IpLocation read_ip_service_1(const Json& body, std::string_view host);
// Service 2: "latitude" and "longitude".
IpLocation read_ip_service_2(const Json& body);
// Service 3: "loc" as "latitude,longitude", split at the first comma.
IpLocation read_ip_service_3(const Json& body);

// One blocking GET each ("/", "/json/" and "/json" on the configured host, no query, the IP
// time-out for each wait and the IP exchange bound for the whole) followed by the service's
// reader.
IpLocation fetch_ip_service_1(const ServiceEndpoints& services);
IpLocation fetch_ip_service_2(const ServiceEndpoints& services);
IpLocation fetch_ip_service_3(const ServiceEndpoints& services);

} // namespace orvane
