#include "sun_moon.h"

#include "constants.h"
#include "event_zone.h"
#include "lunar_events.h"
#include "number_text.h"
#include "solar_events.h"

#include <algorithm>
#include <array>

namespace orvane {

namespace {

constexpr long long MICROS_PER_SECOND = 1'000'000;
constexpr long long SECONDS_PER_DAY = 86'400;
// About 31,000 years either side of 1970: far beyond any real clock, and it keeps every instant
// in microseconds well inside 64 bits.
constexpr long long MAX_ABS_MSECS = 1'000'000'000'000'000;

// The local clock time of an instant, seconds dropped rather than rounded.
std::string fmt(const std::optional<EventMicros>& instant, const EventZone& zone) {
    if (!instant)
        return NO_VALUE;
    const long long local = floor_div(*instant, MICROS_PER_SECOND) + utc_offset_at(zone, *instant);
    const long long of_day = floor_mod(local, SECONDS_PER_DAY);
    const int hour = static_cast<int>(of_day / 3600);
    const int minute = static_cast<int>(of_day % 3600 / 60);
    std::array<char, 6> text{};
    text[0] = static_cast<char>('0' + hour / 10);
    text[1] = static_cast<char>('0' + hour % 10);
    text[2] = ':';
    text[3] = static_cast<char>('0' + minute / 10);
    text[4] = static_cast<char>('0' + minute % 10);
    return std::string(text.data(), 5);
}

SunMoonTimes compute(double latitude, double longitude, const Json& tz_name,
                     const QDateTime& now_utc) {
    const EventZone zone = event_zone(tz_name, now_utc);
    const EventMicros now = now_utc.toMSecsSinceEpoch() * 1000;
    const QDate d = date_of_day_number(local_day_number(zone, now));

    const std::optional<SolarDay> sun = solar_day(d, latitude, longitude, zone);
    const MoonEvents moon = moon_events_on(d, latitude, longitude, zone);

    SunMoonTimes times;
    times.sunrise = fmt(sun ? std::optional<EventMicros>(sun->sunrise) : std::nullopt, zone);
    times.sunset = fmt(sun ? std::optional<EventMicros>(sun->sunset) : std::nullopt, zone);
    times.moonrise = fmt(moon.rise, zone);
    times.moonset = fmt(moon.set, zone);
    return times;
}

} // namespace

std::optional<SunMoonTimes> calc_sun_moon_times(const std::string& lat, const std::string& lon,
                                                const Json& tz_name, const QDateTime& now_utc) {
    if (!SUNMOON_OK)
        return std::nullopt;
    const std::optional<double> latitude = parse_number_text(lat);
    const std::optional<double> longitude = parse_number_text(lon);
    if (!latitude || !longitude || !now_utc.isValid())
        return std::nullopt;
    const long long msecs = now_utc.toMSecsSinceEpoch();
    if (msecs > MAX_ABS_MSECS || msecs < -MAX_ABS_MSECS)
        return std::nullopt;
    try {
        // std::clamp keeps a NaN as it is; such a place then has no events at all.
        return compute(std::clamp(*latitude, -90.0, 90.0), std::clamp(*longitude, -180.0, 180.0),
                       tz_name, now_utc);
    } catch (...) {
        // Nothing inside is expected to throw but allocation; the rows then show no times.
        return std::nullopt;
    }
}

} // namespace orvane
