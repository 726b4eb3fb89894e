#pragma once
// Where the widget's web services are and how long it waits for them. The main window takes
// one of these, so tests can point it at loopback servers.

#include <string>

namespace orvane {

// The longest one whole exchange may take, however steadily a server trickles its answer. The
// forecast request blocks the GUI thread, so this bounds how long the window can freeze.
inline constexpr long FORECAST_EXCHANGE_TIMEOUT_MS = 30000;
// The same bound for each IP service, on the location worker's thread.
inline constexpr long IP_EXCHANGE_TIMEOUT_MS = 30000;

struct ServiceEndpoints {
    std::string forecast_base = "https://api.open-meteo.com";
    std::string ip_service_1 = "https://ipwho.is";
    std::string ip_service_2 = "https://ipapi.co";
    std::string ip_service_3 = "https://ipinfo.io";
    // A bundle of trusted root certificates in place of the system's; empty for the system's.
    std::string ca_file;
    long forecast_timeout_ms = 12000;
    long ip_timeout_ms = 10000;
    long forecast_exchange_timeout_ms = FORECAST_EXCHANGE_TIMEOUT_MS;
    long ip_exchange_timeout_ms = IP_EXCHANGE_TIMEOUT_MS;
};

} // namespace orvane
