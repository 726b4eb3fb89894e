/*
 * Reads single keys of the record: stored_value takes the default only when the key is absent, and
 * each reader then applies a rule of config_rules to that value where it is used.
 */
#include "config_keys.h"

#include "ascii_case.h"

#include <QString>

namespace orvane {

Json ConfigDefault::json() const {
    switch (_kind) {
    case Kind::flag:
        return _flag;
    case Kind::whole:
        return _whole;
    case Kind::text:
        return _text;
    case Kind::null:
        break;
    }
    // Reached by the null kind, which breaks out of the switch.
    return nullptr;
}

Json stored_value(const Json& cfg, const ConfigKey& key) {
    return value_or(cfg, key.name, key.fallback.json());
}

namespace {

bool flag(const Json& cfg, const ConfigKey& key) {
    return truth_value(stored_value(cfg, key));
}

std::string stored_coordinate(const Json& cfg, const ConfigKey& key) {
    return trimmed(coordinate_text(stored_value(cfg, key)));
}

} // namespace

bool stays_on_top(const Json& cfg) {
    return flag(cfg, ALWAYS_ON_TOP);
}

bool auto_location(const Json& cfg) {
    return flag(cfg, AUTO_LOCATION);
}

bool allow_ip_fallback(const Json& cfg) {
    return flag(cfg, ALLOW_IP_FALLBACK);
}

bool autostart_enabled(const Json& cfg) {
    return flag(cfg, AUTOSTART);
}

std::string stored_latitude(const Json& cfg) {
    return stored_coordinate(cfg, LATITUDE);
}

std::string stored_longitude(const Json& cfg) {
    return stored_coordinate(cfg, LONGITUDE);
}

bool units_setting_imperial(const Json& cfg) {
    const Json v = stored_value(cfg, UNITS);
    // A false value such as "" and any value that is not text count as metric before any trimming;
    // "  " passes this test and trims to empty.
    if (!truth_value(v) || !v.is_string())
        return false;
    const QString text = QString::fromStdString(v.get<std::string>()).trimmed();
    return lower_ascii(text.toStdString()) == "imperial";
}

} // namespace orvane
