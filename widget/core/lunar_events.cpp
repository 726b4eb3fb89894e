#include "lunar_events.h"

#include "julian_day.h"
#include "lunar_series.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace orvane {

namespace {

constexpr double PI = 3.141592653589793;
constexpr double TWO_PI = 2.0 * PI;
constexpr double RAD = PI / 180.0;
constexpr double J2000 = 2451545.0;
constexpr double MOON_RADIUS_TERM_DEG = 0.5266666666666666;
constexpr double MOON_PARALLAX_TERM_DEG = 41.685;
constexpr double HOUR_ANGLE_PER_HOUR = 15.041068645644208 * RAD;
constexpr double HALF_MINUTE_HOURS = 1.0 / 120.0;
constexpr long long MICROS_PER_MINUTE = 60'000'000;
constexpr long long MINUTES_PER_DAY = 1440;

int sgn(double x) {
    return (x > 0.0) - (x < 0.0);
}

// Quadratic through the values at 0, 0.5 and 1 of the day, read at the fraction p.
double interpolate(const std::array<double, 3>& f, double p) {
    const double a = f[1] - f[0];
    const double b = f[2] - f[1] - a;
    return f[0] + p * (2.0 * a + b * (2.0 * p - 1.0));
}

// Sidereal time at the place at 00:00 UTC, in degrees.
double local_sidereal_deg(double days0, double longitude) {
    const double t0 = days0 / 36525.0;
    const double gmst =
        280.46061837 + 360.98564736629 * days0 + 0.000387933 * t0 * t0 + t0 * t0 * t0 / 38710000.0;
    return (gmst - 360.0 * std::floor(gmst / 360.0)) + longitude;
}

// One event kind's holder. A later event of the kind replaces the held one when it is nearer to
// the start of its hour on the same side, or when it lies on the other side and the held event
// of the other kind lies on the held one's side.
struct Held {
    bool present = false;
    int seconds = 0; // after 00:00 UTC of the day
};

void offer(Held& held, const Held& other, int new_seconds, int hour) {
    if (!held.present) {
        held = {true, new_seconds};
        return;
    }
    const int q = hour * 3600;
    const int r = held.seconds - q;
    const int v = new_seconds - q;
    const int s = other.present ? other.seconds - q : 0;
    if ((sgn(r) == sgn(v) && std::abs(r) > std::abs(v)) ||
        (sgn(r) != sgn(v) && other.present && sgn(r) == sgn(s)))
        held.seconds = new_seconds;
}

std::optional<int> minute_of(const Held& held) {
    if (!held.present)
        return std::nullopt;
    return held.seconds / 60;
}

// Days since the epoch of 00:00 UTC of a day.
double days_at_midnight(const QDate& utc_day) {
    return julian_day(utc_day.year(), utc_day.month(), utc_day.day()) - J2000;
}

// The Moon at 00:00, 12:00 and 24:00 UTC of one day.
using DayPositions = std::array<MoonPosition, 3>;

std::optional<LunarDay> search_day(double days0, double latitude, double longitude,
                                   const DayPositions& positions) {
    const double theta = local_sidereal_deg(days0, longitude) * RAD;

    std::array<double, 3> ra{};
    std::array<double, 3> dec{};
    for (int i = 0; i < 3; ++i) {
        const MoonPosition& p = positions[i];
        if (!std::isfinite(p.right_ascension) || !std::isfinite(p.declination) ||
            !std::isfinite(p.distance))
            return std::nullopt;
        ra[i] = p.right_ascension;
        dec[i] = p.declination;
    }
    const double distance_mid = positions[1].distance;
    for (int i = 1; i < 3; ++i)
        if (ra[i] <= ra[i - 1])
            ra[i] += TWO_PI;

    const double z =
        std::cos((90.0 + MOON_RADIUS_TERM_DEG - MOON_PARALLAX_TERM_DEG / distance_mid) * RAD);
    const double sin_phi = std::sin(latitude * RAD);
    const double cos_phi = std::cos(latitude * RAD);
    auto altitude = [&](double h, double d) {
        return sin_phi * std::sin(d) + cos_phi * std::cos(d) * std::cos(h) - z;
    };

    Held rise;
    Held set;
    double ra0 = ra[0];
    double dec0 = dec[0];
    double f0 = altitude(theta - ra0, dec0);
    for (int n = 0; n < 24; ++n) {
        const double p = (n + 1) / 24.0;
        double ra2 = interpolate(ra, p);
        const double dec2 = interpolate(dec, p);
        if (ra2 < ra0)
            ra2 += TWO_PI;
        const double h0 = theta - ra0 + n * HOUR_ANGLE_PER_HOUR;
        const double h2 = theta - ra2 + n * HOUR_ANGLE_PER_HOUR + HOUR_ANGLE_PER_HOUR;
        const double f2 = altitude(h2, dec2);

        if (sgn(f0) != sgn(f2)) {
            const double f1 = altitude((h0 + h2) / 2.0, (dec0 + dec2) / 2.0);
            const double a = 2.0 * f2 - 4.0 * f1 + 2.0 * f0;
            const double b = 4.0 * f1 - 3.0 * f0 - f2;
            const double disc = b * b - 4.0 * a * f0;
            if (disc >= 0.0) {
                if (a == 0.0)
                    return std::nullopt;
                const double root = std::sqrt(disc);
                double e = (-b + root) / (2.0 * a);
                if (e > 1.0 || e < 0.0)
                    e = (-b - root) / (2.0 * a);
                // Adding half a minute before cutting rounds to the nearest minute. A time
                // outside the day cannot be written as a time of this day, so the day fails.
                const double t = n + e + HALF_MINUTE_HOURS;
                if (!(t >= 0.0 && t < 24.0))
                    return std::nullopt;
                const int hour = static_cast<int>(t);
                const int minute = static_cast<int>((t - hour) * 60.0);
                if (minute > 59)
                    return std::nullopt;
                const int seconds = hour * 3600 + minute * 60;
                if (f0 < 0.0 && f2 > 0.0)
                    offer(rise, set, seconds, n);
                else if (f0 > 0.0 && f2 < 0.0)
                    offer(set, rise, seconds, n);
            }
        }
        ra0 = ra2;
        dec0 = dec2;
        f0 = f2;
    }
    return LunarDay{minute_of(rise), minute_of(set)};
}

DayPositions day_positions(double days0) {
    return {moon_position(days0), moon_position(days0 + 0.5), moon_position(days0 + 1.0)};
}

} // namespace

std::optional<LunarDay> lunar_day(const QDate& utc_day, double latitude, double longitude) {
    const double days0 = days_at_midnight(utc_day);
    return search_day(days0, latitude, longitude, day_positions(days0));
}

namespace {

// The UTC days around d, each computed at most once. Neighbouring days share the Moon's
// position at the midnight between them.
class LunarDays {
public:
    LunarDays(const QDate& d, double latitude, double longitude)
        : d_(d)
        , days0_(days_at_midnight(d))
        , latitude_(latitude)
        , longitude_(longitude) {}

    const std::optional<LunarDay>& day(int offset) {
        Slot& slot = slots_[offset + 1];
        if (!slot.computed) {
            const double days0 = days_at_midnight(d_.addDays(offset));
            // The calendar formula counts days evenly for any date a clock can show; should it
            // not, far back in the past, the day is computed on its own.
            if (days0 == days0_ + offset) {
                const int first = 2 * (offset + 1);
                const DayPositions positions{position(first), position(first + 1),
                                             position(first + 2)};
                slot.value = search_day(days0, latitude_, longitude_, positions);
            } else {
                slot.value = search_day(days0, latitude_, longitude_, day_positions(days0));
            }
            slot.computed = true;
        }
        return slot.value;
    }

    EventMicros instant(int offset, int minute) const {
        return (day_number(d_) + offset) * MINUTES_PER_DAY * MICROS_PER_MINUTE +
               minute * MICROS_PER_MINUTE;
    }

private:
    // Half-day steps from 00:00 UTC of the day before d (0) to 24:00 UTC of the day after (6).
    // Each moment is a whole or half day count, so it is the same number whichever day asks.
    const MoonPosition& position(int step) {
        std::optional<MoonPosition>& held = positions_[step];
        if (!held)
            held = moon_position(days0_ + 0.5 * (step - 2));
        return *held;
    }

    struct Slot {
        bool computed = false;
        std::optional<LunarDay> value;
    };
    QDate d_;
    double days0_;
    double latitude_;
    double longitude_;
    std::array<Slot, 3> slots_{};
    std::array<std::optional<MoonPosition>, 7> positions_{};
};

using EventOfDay = std::optional<int> LunarDay::*;

std::optional<EventMicros> moon_event_on(LunarDays& days, EventOfDay kind, long long wanted,
                                         const EventZone& zone) {
    const std::optional<LunarDay>& own = days.day(0);
    if (!own || !((*own).*kind))
        return std::nullopt;
    const EventMicros first = days.instant(0, *((*own).*kind));
    const long long got = local_day_number(zone, first);
    if (got == wanted)
        return first;
    const int offset = got > wanted ? -1 : 1;
    const std::optional<LunarDay>& other = days.day(offset);
    if (!other || !((*other).*kind))
        return std::nullopt;
    const EventMicros second = days.instant(offset, *((*other).*kind));
    if (local_day_number(zone, second) == wanted)
        return second;
    return std::nullopt;
}

} // namespace

MoonEvents moon_events_on(const QDate& d, double latitude, double longitude,
                          const EventZone& zone) {
    LunarDays days(d, latitude, longitude);
    const long long wanted = day_number(d);
    MoonEvents events;
    events.rise = moon_event_on(days, &LunarDay::rise_minute, wanted, zone);
    events.set = moon_event_on(days, &LunarDay::set_minute, wanted, zone);
    return events;
}

} // namespace orvane
