/*
 * Picks the zone for sun and moon events and does the day arithmetic in it. event_zone asks the
 * zone database only for names that looks_like_iana_id accepts, and otherwise fixes the computer's
 * offset. utc_offset_at and local_day_number then turn microsecond instants into offsets and local
 * days with floor division, so instants before 1970 land on the right day.
 */
#include "event_zone.h"

#include "zone_database.h"

namespace orvane {

namespace {

constexpr long long MICROS_PER_SECOND = 1'000'000;
constexpr long long SECONDS_PER_DAY = 86'400;
constexpr long long UNIX_EPOCH_JULIAN_DAY = 2'440'588;

bool is_id_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '+';
}

int computer_offset_at(const QDateTime& now_utc) {
    return now_utc.toLocalTime().offsetFromUtc();
}

} // namespace

long long floor_div(long long a, long long b) {
    const long long q = a / b;
    // Division truncates toward zero, so with a remainder and mixed signs the quotient is one too
    // high: floor_div(-1, 86400) is -1, not 0.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

long long floor_mod(long long a, long long b) {
    return a - floor_div(a, b) * b;
}

bool looks_like_iana_id(const std::string& name) {
    // A '/' is required, so "UTC" is refused while "America/New_York" passes.
    if (name.empty() || name.size() > 128 || name.find('/') == std::string::npos)
        return false;
    bool component_start = true;
    for (const char c : name) {
        if (c == '/') {
            if (component_start) // an empty component: leading, trailing or doubled '/'
                return false;
            component_start = true;
            continue;
        }
        if (!is_id_char(c) || (component_start && c == '-'))
            return false;
        component_start = false;
    }
    return !component_start;
}

EventZone event_zone(const Json& tz_name, const QDateTime& now_utc) {
    EventZone zone;
    if (tz_name.is_string()) {
        const std::string& name = tz_name.get_ref<const std::string&>();
        if (looks_like_iana_id(name)) {
            if (const std::optional<absl::TimeZone> rules = iana_zone(name)) {
                zone.has_rules = true;
                zone.iana = *rules;
                return zone;
            }
        }
    }
    // Read once at now_utc; utc_offset_at returns it for every instant.
    zone.fixed_offset = computer_offset_at(now_utc);
    return zone;
}

int utc_offset_at(const EventZone& zone, EventMicros instant) {
    if (!zone.has_rules)
        return zone.fixed_offset;
    const long long seconds = floor_div(instant, MICROS_PER_SECOND);
    return zone.iana.At(absl::FromUnixSeconds(seconds)).offset;
}

long long local_day_number(const EventZone& zone, EventMicros instant) {
    const long long seconds = floor_div(instant, MICROS_PER_SECOND);
    // For example, 82800 s (23:00 UTC on day 0) at offset +3600 gives 86400 / 86400, which is day
    // 1.
    return floor_div(seconds + utc_offset_at(zone, instant), SECONDS_PER_DAY);
}

long long day_number(const QDate& date) {
    return date.toJulianDay() - UNIX_EPOCH_JULIAN_DAY;
}

QDate date_of_day_number(long long days) {
    return QDate::fromJulianDay(days + UNIX_EPOCH_JULIAN_DAY);
}

} // namespace orvane
