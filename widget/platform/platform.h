#pragma once
// The widget's one window onto the operating system. Texts cross this boundary as UTF-8.
// The Windows implementation lives in the *_win.cpp files, the stand-ins for other systems in
// the *_posix.cpp files; CMake picks one set, so no caller needs to know which it got.

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

namespace platform {

// Sets the process's explicit application user model id. Never fails towards the caller.
void set_app_user_model_id(const std::string& id);

// Puts a native window at the top of the topmost band without moving, resizing or activating
// it, and shows it. Never fails towards the caller.
void force_topmost(std::uintptr_t native_window);

// Full path of the running executable in the system's native form ("" when it is unknown).
std::string executable_path();

// Writes (enabled) or deletes (not enabled) the per-user autostart entry named app_name that
// runs target_cmd. Returns (true, "") on success, else (false, error text naming the cause).
std::pair<bool, std::string> set_autostart(bool enabled, const std::string& app_name,
                                           const std::string& target_cmd);

// One position request to the system's location service. A request that has not ended after
// its time limit is cancelled and fails with LOCATION_SERVICE_SILENT, so that a service that
// never answers cannot hold the lookup (and its fallback to the IP services) up for ever.
struct GeoResult {
    bool ok = false;
    double latitude = 0.0;
    double longitude = 0.0;
    std::string error; // the system's text when not ok
};
inline constexpr std::chrono::seconds GEOPOSITION_TIME_LIMIT{30};
inline constexpr const char* LOCATION_SERVICE_SILENT =
    "The location service did not answer in time.";
GeoResult request_geoposition();
GeoResult request_geoposition_within(std::chrono::milliseconds time_limit);

// The line ending of text files on this system.
std::string native_line_ending();

// The proxy the user's system settings give for an HTTPS address: "" for a direct connection
// or when the HTTP client's own defaults (the proxy environment variables) apply.
std::string system_proxy_for(const std::string& url);

} // namespace platform
