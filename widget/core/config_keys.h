#pragma once
// The keys of the configuration record with their defaults, in the order of the file, and the
// readers of the keys that decisions hang on. The record is never validated on load, so each
// reader takes the stored value, or the key's default when the record lacks the key, and applies
// its rule where the value is used.

#include "config_rules.h"

#include <array>
#include <cstddef>
#include <string>

namespace orvane {

// A default as the file writes it: null, a flag, a whole number or a text.
class ConfigDefault {
public:
    constexpr ConfigDefault(std::nullptr_t) {}
    constexpr ConfigDefault(bool flag)
        : _kind(Kind::flag)
        , _flag(flag) {}
    constexpr ConfigDefault(int whole)
        : _kind(Kind::whole)
        , _whole(whole) {}
    constexpr ConfigDefault(const char* text)
        : _kind(Kind::text)
        , _text(text) {}

    // The number of a whole-number default; 0 for the others.
    constexpr long long whole() const { return _whole; }
    Json json() const;

private:
    enum class Kind { null, flag, whole, text };
    Kind _kind = Kind::null;
    bool _flag = false;
    long long _whole = 0;
    const char* _text = "";
};

struct ConfigKey {
    const char* name;
    ConfigDefault fallback;
};

inline constexpr ConfigKey LATITUDE{"latitude", ""};
inline constexpr ConfigKey LONGITUDE{"longitude", ""};
inline constexpr ConfigKey REFRESH_MINUTES{"refresh_minutes", 5};
inline constexpr ConfigKey UNITS{"units", "metric"};
inline constexpr ConfigKey AUTO_LOCATION{"auto_location", true};
inline constexpr ConfigKey ALLOW_IP_FALLBACK{"allow_ip_fallback", true};
inline constexpr ConfigKey ALWAYS_ON_TOP{"always_on_top", true};
inline constexpr ConfigKey AUTOSTART{"autostart", false};
inline constexpr ConfigKey LAST_LOC_SOURCE{"last_loc_source", ""};
inline constexpr ConfigKey LAST_LOC_TIME{"last_loc_time", 0};
inline constexpr ConfigKey WINDOW_X{"window_x", nullptr};
inline constexpr ConfigKey WINDOW_Y{"window_y", nullptr};
inline constexpr ConfigKey TRAY_POPUP_DX{"tray_popup_dx", 220};
inline constexpr ConfigKey TRAY_POPUP_DY{"tray_popup_dy", 80};

// Every key of the defaults, in the order of the file.
inline constexpr std::array<ConfigKey, 14> CONFIG_KEYS{
    LATITUDE,          LONGITUDE,     REFRESH_MINUTES, UNITS,           AUTO_LOCATION,
    ALLOW_IP_FALLBACK, ALWAYS_ON_TOP, AUTOSTART,       LAST_LOC_SOURCE, LAST_LOC_TIME,
    WINDOW_X,          WINDOW_Y,      TRAY_POPUP_DX,   TRAY_POPUP_DY};

// A copy of the stored value of key, or its default when cfg lacks the key (a stored null is
// kept).
Json stored_value(const Json& cfg, const ConfigKey& key);

// The flags, each by the truth rule.
bool stays_on_top(const Json& cfg);      // always_on_top: the main window's stay-on-top hint
bool auto_location(const Json& cfg);     // look the position up at every location step
bool allow_ip_fallback(const Json& cfg); // the IP services stand in for the system's service
bool autostart_enabled(const Json& cfg); // the autostart entry is written, else deleted

// A stored coordinate as it is tested and sent: its text form (see coordinate_text), trimmed.
std::string stored_latitude(const Json& cfg);
std::string stored_longitude(const Json& cfg);

// Whether units counts as imperial where the setting is shown for editing: a text that,
// trimmed of white space (Unicode's, as QString trims) and lower-cased in ASCII, is exactly
// "imperial". Any other value, and a missing key or one false by the truth rule, is metric. The
// rows' own display rule (units_are_imperial) also takes "imp" and any text starting with it.
bool units_setting_imperial(const Json& cfg);

} // namespace orvane
