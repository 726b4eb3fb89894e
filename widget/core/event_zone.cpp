#include "event_zone.h"

#include <algorithm>

namespace orvane {

namespace {

constexpr long long MICROS_PER_SECOND = 1'000'000;
constexpr long long SECONDS_PER_DAY = 86'400;
constexpr long long UNIX_EPOCH_JULIAN_DAY = 2'440'588;
// The events of a local date lie between 00:00 UTC of the day before it and the day after it
// is over, which is within three and a half days of any moment of that date.
constexpr long long STEADY_LOOKBACK_SECONDS = 3 * SECONDS_PER_DAY;
constexpr long long STEADY_SPAN_SECONDS = 8 * SECONDS_PER_DAY;

bool is_id_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '+';
}

int computer_offset_at(const QDateTime& now_utc) {
    return now_utc.toLocalTime().offsetFromUtc();
}

// The offset holds from the start of the stretch until the zone's next transition after it.
// A zone whose database cannot name its transitions gets no stretch and is asked each time.
void find_steady_stretch(EventZone& zone, const QDateTime& now_utc) {
    const QDateTime from = now_utc.addSecs(-STEADY_LOOKBACK_SECONDS);
    if (!from.isValid() || !zone.iana.hasTransitions())
        return;
    const long long from_seconds = from.toSecsSinceEpoch();
    long long until = from_seconds + STEADY_SPAN_SECONDS;
    const QTimeZone::OffsetData next = zone.iana.nextTransition(from);
    if (next.atUtc.isValid())
        until = std::min(until, next.atUtc.toSecsSinceEpoch());
    zone.steady_from = from_seconds;
    zone.steady_until = std::max(until, from_seconds);
    zone.steady_offset = zone.iana.offsetFromUtc(from);
}

} // namespace

long long floor_div(long long a, long long b) {
    const long long q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

long long floor_mod(long long a, long long b) {
    return a - floor_div(a, b) * b;
}

bool looks_like_iana_id(const std::string& name) {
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
            QTimeZone tz(QByteArray(name.data(), static_cast<qsizetype>(name.size())));
            if (tz.isValid()) {
                zone.has_rules = true;
                zone.iana = std::move(tz);
                find_steady_stretch(zone, now_utc);
                return zone;
            }
        }
    }
    zone.fixed_offset = computer_offset_at(now_utc);
    return zone;
}

int utc_offset_at(const EventZone& zone, EventMicros instant) {
    if (!zone.has_rules)
        return zone.fixed_offset;
    const long long seconds = floor_div(instant, MICROS_PER_SECOND);
    if (seconds >= zone.steady_from && seconds < zone.steady_until)
        return zone.steady_offset;
    return zone.iana.offsetFromUtc(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC));
}

long long local_day_number(const EventZone& zone, EventMicros instant) {
    const long long seconds = floor_div(instant, MICROS_PER_SECOND);
    return floor_div(seconds + utc_offset_at(zone, instant), SECONDS_PER_DAY);
}

long long day_number(const QDate& date) {
    return date.toJulianDay() - UNIX_EPOCH_JULIAN_DAY;
}

QDate date_of_day_number(long long days) {
    return QDate::fromJulianDay(days + UNIX_EPOCH_JULIAN_DAY);
}

} // namespace orvane
