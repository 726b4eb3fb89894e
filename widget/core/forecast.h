#pragma once
// The forecast request's query and the eight row texts made from its answer. Everything here is
// pure: the clock and the sun-and-moon times come in as arguments.

#include "config_rules.h"
#include "http_client.h"
#include "sun_moon.h"

#include <QDateTime>

#include <array>
#include <optional>
#include <string>

namespace orvane {

struct WeatherCode {
    int code;
    const char* text;
};

// The forecast service's WMO weather codes and their condition texts.
inline constexpr std::array<WeatherCode, 21> WMO_WEATHER{{
    {0, "Clear"},
    {1, "Mainly clear"},
    {2, "Partly cloudy"},
    {3, "Overcast"},
    {45, "Fog"},
    {48, "Rime fog"},
    {51, "Drizzle (light)"},
    {53, "Drizzle (moderate)"},
    {55, "Drizzle (dense)"},
    {61, "Rain (slight)"},
    {63, "Rain (moderate)"},
    {65, "Rain (heavy)"},
    {71, "Snow (slight)"},
    {73, "Snow (moderate)"},
    {75, "Snow (heavy)"},
    {80, "Showers (slight)"},
    {81, "Showers (moderate)"},
    {82, "Showers (violent)"},
    {95, "Thunderstorm"},
    {96, "Thunderstorm + hail"},
    {99, "Thunderstorm + heavy hail"},
}};

// The condition text of a code, or "—" for a code not in the table.
std::string weather_condition(long long code);

// Fixed-point text with exactly `digits` decimals, rounded from the stored double with ties to
// even (as printf does), "-" kept on a negative that rounds to zero ("-0.0"), no grouping and
// never a locale's decimal comma. No value gives "—"; NaN and infinities give "nan", "inf",
// "-inf".
std::string fnum(std::optional<double> x, int digits);

// The forecast query for the trimmed coordinate texts, keys in the service's order.
Query forecast_query(const std::string& lat, const std::string& lon);

// Imperial display: a text that, trimmed and lower-cased, starts with "imp". Every other value
// (missing, null, false, 0, other texts, and numbers, true, arrays or objects) means metric.
bool units_are_imperial(const Json& units);

// The zone value handed to the sun-and-moon step: the response's "timezone" as it stands (of
// any kind), or the text "local" when the response has none.
Json forecast_zone(const Json& response);

struct Rows {
    std::string time, loc, sky, dew, pres, wind, sun, moon;
};

struct RowsResult {
    bool ok = false;
    Rows rows;
    std::string error; // why the answer cannot be shown, when not ok
};

// The eight row texts from one forecast answer. lat and lon are the trimmed coordinate texts
// that were sent; last_loc_source and units are the configuration's values as stored.
//
// Fails (ok false) when the top level is not an object, when "current" or "hourly" is present,
// true by the truth rule and not an object, or when "weather_code" is present, not null and
// not a whole number (a fraction is cut toward zero; a text must hold a whole number; an
// infinity is none, while a huge finite code is a whole number outside the table).
// Wrong kinds that do not fail: an "hourly.pressure_msl" that is not an array gives no
// change; a weather code of true or false shows "—"; a "current.time" that is not text shows
// as "" and a "timezone" that is not text as "local" (the sun-and-moon step still gets the
// raw value through forecast_zone).
RowsResult forecast_rows(const Json& response, const std::string& lat, const std::string& lon,
                         const Json& last_loc_source, const Json& units, const QDateTime& now_utc,
                         const std::optional<SunMoonTimes>& sun_moon);

} // namespace orvane
