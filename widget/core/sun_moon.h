#pragma once
// The four event times of the SUN and MOON rows for the place's local date.

#include "config_rules.h"

#include <QDateTime>

#include <optional>
#include <string>

namespace orvane {

// Each time is the local clock time "HH:MM" or "—" when the date has no such event.
struct SunMoonTimes {
    std::string sunrise;
    std::string sunset;
    std::string moonrise;
    std::string moonset;
};

// lat and lon are the stored coordinate texts (already trimmed), tz_name the forecast's
// "timezone" value of any kind. No value when the calculator is not built in, when a
// coordinate is not a number or when now_utc is not a valid moment (or lies tens of thousands of
// years away). Never throws.
std::optional<SunMoonTimes> calc_sun_moon_times(const std::string& lat, const std::string& lon,
                                                const Json& tz_name, const QDateTime& now_utc);

} // namespace orvane
