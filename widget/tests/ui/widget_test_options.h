#pragma once
// Main-window options for tests: a configuration file in a temp folder, no system location,
// an autostart writer that only records, and services on a loopback port nobody listens on.
// Every test's window starts from these, so none reaches a real service or the registry; a test
// then points the services it needs at its own loopback servers.

#include "orvane_widget.h"

#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

struct AutostartCall {
    bool enabled;
    std::string app_name;
    std::string target_cmd;

    bool operator==(const AutostartCall& other) const {
        return std::tie(enabled, app_name, target_cmd) ==
               std::tie(other.enabled, other.app_name, other.target_cmd);
    }
};

// What the main window asked the autostart writer to do, and how the writer answers.
struct AutostartLog {
    std::vector<AutostartCall> calls;
    bool ok = true;
    std::string error;
};

// Nothing listens there, so every request fails at once.
inline const std::string DEAD_ENDPOINT = "https://127.0.0.1:1";

inline ui::WidgetOptions test_options(const QString& cfg_path,
                                      std::shared_ptr<AutostartLog> log = nullptr) {
    ui::WidgetOptions o;
    o.cfg_path = cfg_path;
    o.geolocate = [] {
        platform::GeoResult r;
        r.error = "no location service in tests";
        return r;
    };
    o.set_autostart = [log](bool enabled, const std::string& name, const std::string& cmd) {
        if (!log)
            return std::pair<bool, std::string>{true, {}};
        log->calls.push_back({enabled, name, cmd});
        return std::pair<bool, std::string>{log->ok, log->error};
    };
    for (std::string* url : {&o.services.forecast_base, &o.services.ip_service_1,
                             &o.services.ip_service_2, &o.services.ip_service_3})
        *url = DEAD_ENDPOINT;
    o.services.forecast_timeout_ms = 2000;
    o.services.ip_timeout_ms = 2000;
    return o;
}
