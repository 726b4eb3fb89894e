/*
 * Turns one forecast answer into the widget's display rows. forecast_rows reads the current and
 * hourly sections and derives the condition, pressure trend, dew spread and moon text. It converts
 * units when the units setting reads as imperial, and fills RowsResult, leaving ok false with an
 * error text when the answer cannot be read. forecast_query builds the request whose fields
 * forecast_rows reads.
 */
#include "forecast.h"

#include "ascii_case.h"
#include "constants.h"
#include "moon_phase.h"
#include "weather.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace orvane {

namespace {

// Static, so that field and section can return references that outlive the call.
const Json& empty_object() {
    static const Json e = Json::object();
    return e;
}

const Json& null_json() {
    static const Json n;
    return n;
}

const Json& field(const Json& obj, const char* key) {
    // Returns a reference into obj or to the shared null, never a copy; a non-object obj also
    // gives null, as the library's find returns end() for it.
    const auto it = obj.find(key);
    return it == obj.end() ? null_json() : *it;
}

// A section the service may leave out: absent or false by the truth rule reads as empty; any
// other value that is not an object cannot be read.
const Json* section(const Json& response, const char* key, std::string& error) {
    const Json& v = field(response, key);
    // For example, "current": null, false, 0 or [] reads as an empty section whose fields all
    // count as missing, while "current": [1] is an error.
    if (!truth_value(v))
        return &empty_object();
    if (!v.is_object()) {
        error = std::string("\"") + key + "\" is not a JSON object";
        return nullptr;
    }
    return &v;
}

std::string text_or(const Json& v, const char* fallback) {
    return v.is_string() ? v.get<std::string>() : std::string(fallback);
}

template <class F> std::optional<double> convert(std::optional<double> x, bool apply, F f) {
    // Only a present value is converted; an absent one stays absent.
    if (x && apply)
        return f(*x);
    return x;
}

// A change always shows its sign, "-0.0" included for a small fall.
std::string signed_text(std::optional<double> x, int digits) {
    // Only called with a delta present; with 1 digit, -0.04 gives "-0.0" and 0.04 gives "+0.0".
    std::string t = fnum(x, digits);
    return t.front() == '-' ? t : "+" + t;
}

struct Trend {
    std::optional<double> delta;
    std::string arrow = "→";
};

// Newest value minus the one three hourly steps before it; the elements between are not read.
Trend pressure_trend(const Json& hourly) {
    Trend t;
    const Json& series = field(hourly, "pressure_msl");
    // A non-array, or an array shorter than four, gives no delta and keeps the level arrow.
    if (!series.is_array() || series.size() < 4)
        return t;
    const auto now = safe_float(series[series.size() - 1]);
    const auto prev = safe_float(series[series.size() - 4]);
    if (now && prev) {
        // For example, 1012.4 three steps back and 1010.9 now give -1.5 hPa, and
        // pressure_trend_arrow picks the arrow for it.
        t.delta = *now - *prev;
        t.arrow = pressure_trend_arrow(*t.delta);
    }
    return t;
}

std::string rise_and_set(const std::string& rise, const std::string& set) {
    return "Rise " + rise + " | Set " + set;
}

} // namespace

std::string weather_condition(long long code) {
    const auto it = std::find_if(WMO_WEATHER.begin(), WMO_WEATHER.end(),
                                 [code](const WeatherCode& w) { return w.code == code; });
    // A code absent from the table shows NO_VALUE rather than an error.
    return it == WMO_WEATHER.end() ? NO_VALUE : it->text;
}

std::string fnum(std::optional<double> x, int digits) {
    if (!x)
        return NO_VALUE;
    const double v = *x;
    if (std::isnan(v))
        return "nan";
    if (std::isinf(v))
        return v < 0 ? "-inf" : "inf";
    digits = std::clamp(digits, 0, 17);
    // The largest double has 309 integer digits.
    char buf[400];
    // The fixed form rounds from the exact binary value: 21.26 with 1 digit gives "21.3".
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, digits);
    return std::string(buf, res.ptr);
}

Query forecast_query(const std::string& lat, const std::string& lon) {
    // The hourly pressure_msl series requested here feeds pressure_trend, which needs at least
    // four elements.
    return {
        {"latitude", lat},
        {"longitude", lon},
        {"timezone", "auto"},
        {"current", "temperature_2m,relative_humidity_2m,dew_point_2m,pressure_msl,"
                    "surface_pressure,cloud_cover,wind_speed_10m,wind_direction_10m,weather_code"},
        {"hourly", "pressure_msl"},
        {"past_hours", "6"},
        {"forecast_hours", "1"},
    };
}

bool units_are_imperial(const Json& units) {
    if (!units.is_string())
        return false;
    // rfind at 0 is a prefix test: " Imperial ", "imp" and "impish" all count as imperial; only
    // ASCII white space is trimmed here.
    return lower_ascii(trimmed(units.get_ref<const std::string&>())).rfind("imp", 0) == 0;
}

Json forecast_zone(const Json& response) {
    // A non-object answer or a missing key gives "local"; a present timezone comes back as stored,
    // of any type.
    if (!response.is_object())
        return "local";
    const auto it = response.find("timezone");
    return it == response.end() ? Json("local") : *it;
}

RowsResult forecast_rows(const Json& response, const std::string& lat, const std::string& lon,
                         const Json& last_loc_source, const Json& units, const QDateTime& now_utc,
                         const std::optional<SunMoonTimes>& sun_moon) {
    RowsResult out;
    if (!response.is_object()) {
        out.error = "response is not a JSON object";
        return out;
    }
    // The first section that cannot be read ends the call with its error and ok left false.
    const Json* current = section(response, "current", out.error);
    if (!current)
        return out;
    const Json* hourly = section(response, "hourly", out.error);
    if (!hourly)
        return out;

    const std::string time_text = text_or(field(*current, "time"), "");
    const std::string zone_text = text_or(field(response, "timezone"), "local");
    const auto temp = safe_float(field(*current, "temperature_2m"));
    const auto rh = safe_float(field(*current, "relative_humidity_2m"));
    const auto dew = safe_float(field(*current, "dew_point_2m"));
    const auto p_msl = safe_float(field(*current, "pressure_msl"));
    const auto p_sfc = safe_float(field(*current, "surface_pressure"));
    const auto cloud = safe_float(field(*current, "cloud_cover"));
    const auto wind = safe_float(field(*current, "wind_speed_10m"));
    const auto wdir = safe_float(field(*current, "wind_direction_10m"));

    std::string cond = NO_VALUE;
    const Json& wcode = field(*current, "weather_code");
    // null and booleans show NO_VALUE rather than codes 0 and 1; a text "3" or the number 3.7
    // reads as code 3 through whole_number.
    if (!wcode.is_null() && !wcode.is_boolean()) {
        // An infinity (a number beyond the double range) has no whole part; whole_number would
        // saturate it, as it does a huge finite code, which is a whole number outside the table.
        const bool infinite = wcode.is_number_float() && std::isinf(wcode.get<double>());
        const auto code = infinite ? std::nullopt : whole_number(wcode);
        if (!code) {
            out.error = "weather_code is not a whole number";
            return out;
        }
        cond = weather_condition(*code);
    }

    const Trend trend = pressure_trend(*hourly);
    const MoonPhase moon = moon_phase(now_utc);
    const std::string sun_line = rise_and_set(sun_moon ? sun_moon->sunrise : NO_VALUE,
                                              sun_moon ? sun_moon->sunset : NO_VALUE);
    const std::string moon_events = rise_and_set(sun_moon ? sun_moon->moonrise : NO_VALUE,
                                                 sun_moon ? sun_moon->moonset : NO_VALUE);

    std::optional<double> spread;
    std::string risk = NO_VALUE;
    if (temp && dew) {
        spread = *temp - *dew;
        risk = dew_risk_label(*temp, *dew);
    }

    const bool imp = units_are_imperial(units);
    const char* t_unit = imp ? "°F" : "°C";
    const char* w_unit = imp ? "mph" : "km/h";
    const char* p_unit = imp ? "inHg" : "hPa";
    // Pressure gets two decimals in inHg and one in hPa, and the change text uses the same count.
    const int pd = imp ? 2 : 1;
    const auto temp_d = convert(temp, imp, c_to_f);
    const auto dew_d = convert(dew, imp, c_to_f);
    const auto spread_d = convert(spread, imp, spread_c_to_f);
    const auto wind_d = convert(wind, imp, kmh_to_mph);
    const auto p_msl_d = convert(p_msl, imp, hpa_to_inhg);
    const auto p_sfc_d = convert(p_sfc, imp, hpa_to_inhg);
    const auto delta_d = convert(trend.delta, imp, hpa_to_inhg);

    Rows& r = out.rows;
    const std::string source = trimmed(coordinate_text(last_loc_source));
    // With time "12:00", zone "local" and source "ip", the row reads "12:00 (local) [ip]"; a blank
    // source leaves the brackets out.
    r.time = time_text + " (" + zone_text + ")" + (source.empty() ? "" : " [" + source + "]");
    r.loc = lat + ", " + lon;
    r.sky = cond + " | Temp " + fnum(temp_d, 1) + t_unit + " | Cloud " + fnum(cloud, 0) + "%";
    r.dew = "Dew " + fnum(dew_d, 1) + t_unit + " | RH " + fnum(rh, 0) + "% | Spread " +
            fnum(spread_d, 1) + t_unit + " | " + risk;
    r.pres = fnum(p_msl_d, pd) + " " + p_unit + " " + trend.arrow;
    if (trend.delta)
        r.pres += " (" + signed_text(delta_d, pd) + "/3h)";
    // Unlike the other fields, surface pressure is left out entirely when it reads as no number.
    if (p_sfc)
        r.pres += " | Sfc " + fnum(p_sfc_d, pd) + " " + p_unit;
    r.wind = fnum(wind_d, 0) + " " + w_unit + " @ " + fnum(wdir, 0) + "°";
    r.sun = sun_line;
    // The phase comes from now_utc alone; rise and set show NO_VALUE when sun_moon is absent.
    r.moon = moon.name + " | " + std::to_string(moon.illum_pct) + "% | " + fnum(moon.age, 1) +
             "d | " + moon_events;
    out.ok = true;
    return out;
}

} // namespace orvane
