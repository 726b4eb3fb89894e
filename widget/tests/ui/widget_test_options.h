#pragma once
// Main-window options for tests: a configuration file in a temp folder, no system location,
// an autostart writer that only records, and services on a loopback port nobody listens on.

#include "orvane_widget.h"

#include <memory>
#include <vector>

struct AutostartCall {
    bool enabled;
    std::string app_name;
    std::string target_cmd;
};

inline WidgetOptions test_options(const QString& cfg_path,
                                  std::shared_ptr<std::vector<AutostartCall>> calls = nullptr) {
    WidgetOptions o;
    o.cfg_path = cfg_path;
    o.geolocate = [] {
        platform::GeoResult r;
        r.error = "no location service in tests";
        return r;
    };
    o.set_autostart = [calls](bool enabled, const std::string& name, const std::string& cmd) {
        if (calls)
            calls->push_back({enabled, name, cmd});
        return std::pair<bool, std::string>{true, {}};
    };
    for (std::string* url : {&o.services.forecast_base, &o.services.ip_service_1,
                             &o.services.ip_service_2, &o.services.ip_service_3})
        *url = "https://127.0.0.1:1";
    o.services.forecast_timeout_ms = 2000;
    o.services.ip_timeout_ms = 2000;
    return o;
}
