/*
 * sun_state gives the sun's declination and equation of time for a time in Julian centuries.
 * event_minutes solves the hour angle at each event's refraction-corrected zenith in two passes,
 * and event_instant turns those minutes into microseconds. event_on keeps only an instant whose
 * local date in the zone is the wanted one, trying the UTC date on the other side once. SolarDates
 * computes each neighbouring date's midnight sun once, so the four events of solar_day share it.
 */
#include "solar_events.h"

#include "julian_day.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvane {

namespace {

constexpr double PI = 3.141592653589793;
constexpr double RAD = PI / 180.0;
constexpr double SUN_RADIUS_DEG = 0.26666666666666666;
constexpr double CIVIL_DEPRESSION_DEG = 6.0;
// Keeps cos(phi) in the hour-angle denominator away from zero.
constexpr double SOLAR_LATITUDE_LIMIT = 89.8;
constexpr double J2000 = 2451545.0;
constexpr double MINUTES_PER_DAY = 1440.0;
constexpr long long MICROS_PER_DAY = 86'400'000'000;

// Wraps into [0, 360): -30 gives -30 + 360 = 330.
double floor_mod_deg(double x) {
    return x - 360.0 * std::floor(x / 360.0);
}

struct SunState {
    double declination_rad;
    double equation_of_time_min;
};

// t is Julian centuries from J2000, as both callers compute it. The bracket is in radians; it is
// turned into degrees and then into minutes at four minutes per degree.
SunState sun_state(double t) {
    const double l0 = floor_mod_deg(280.46646 + t * (36000.76983 + 0.0003032 * t));
    const double m = 357.52911 + t * (35999.05029 - 0.0001537 * t);
    const double e = 0.016708634 - t * (0.000042037 + 0.0000001267 * t);
    const double c = std::sin(m * RAD) * (1.914602 - t * (0.004817 + 0.000014 * t)) +
                     std::sin(2.0 * m * RAD) * (0.019993 - 0.000101 * t) +
                     std::sin(3.0 * m * RAD) * 0.000289;
    const double omega = 125.04 - 1934.136 * t;
    const double lambda = l0 + c - 0.00569 - 0.00478 * std::sin(omega * RAD);
    const double eps0 =
        23.0 + (26.0 + (21.448 - t * (46.815 + t * (0.00059 - 0.001813 * t))) / 60.0) / 60.0;
    const double eps = eps0 + 0.00256 * std::cos(omega * RAD);

    const double declination = std::asin(std::sin(eps * RAD) * std::sin(lambda * RAD));
    const double tan_half = std::tan(eps * RAD / 2.0);
    const double y = tan_half * tan_half;
    const double sin_m = std::sin(m * RAD);
    const double bracket = y * std::sin(2.0 * l0 * RAD) - 2.0 * e * sin_m +
                           4.0 * e * y * sin_m * std::cos(2.0 * l0 * RAD) -
                           0.5 * y * y * std::sin(4.0 * l0 * RAD) -
                           1.25 * e * e * std::sin(2.0 * m * RAD);
    return {declination, 4.0 * (bracket / RAD)};
}

double event_zenith_deg(SolarEvent event) {
    // Each zenith is computed once, on the first call. For sunrise and sunset the altitude is
    // about -0.267, which falls in refraction_deg's polynomial branch and gives about 0.522
    // degrees, so the zenith is about 90.79. Civil twilight, at altitude -6, takes the last branch
    // and gives about 0.055 degrees.
    static const double rise_set = [] {
        const double z0 = 90.0 + SUN_RADIUS_DEG;
        return z0 + refraction_deg(z0);
    }();
    static const double civil = [] {
        const double z0 = 90.0 + CIVIL_DEPRESSION_DEG;
        return z0 + refraction_deg(z0);
    }();
    return (event == SolarEvent::Sunrise || event == SolarEvent::Sunset) ? rise_set : civil;
}

bool is_rising(SolarEvent event) {
    return event == SolarEvent::CivilDawn || event == SolarEvent::Sunrise;
}

// A UTC date and the sun at its 00:00, where the first pass of each of its events starts.
struct SolarDate {
    QDate date;
    double jd0;
    SunState at_midnight;
};

SolarDate solar_date(const QDate& utc_date) {
    const double jd0 = julian_day(utc_date.year(), utc_date.month(), utc_date.day());
    return {utc_date, jd0, sun_state((jd0 - J2000) / 36525.0)};
}

std::optional<double> event_minutes(const SolarDate& date, double latitude, double longitude,
                                    SolarEvent event) {
    const double phi = std::clamp(latitude, -SOLAR_LATITUDE_LIMIT, SOLAR_LATITUDE_LIMIT) * RAD;
    const double cos_zenith = std::cos(event_zenith_deg(event) * RAD);

    // The first pass finds the event near noon's sun; the second recomputes the sun at the
    // event's own time of day.
    double minutes = 0.0;
    for (int pass = 0; pass < 2; ++pass) {
        const SunState sun =
            pass == 0 ? date.at_midnight
                      : sun_state((date.jd0 + minutes / MINUTES_PER_DAY - J2000) / 36525.0);
        const double cos_h = (cos_zenith - std::sin(phi) * std::sin(sun.declination_rad)) /
                             (std::cos(phi) * std::cos(sun.declination_rad));
        // Outside [-1, 1] the sun never reaches the zenith that day. The negated test also turns a
        // NaN into no event.
        if (!(cos_h >= -1.0 && cos_h <= 1.0))
            return std::nullopt;
        double hour_angle = std::acos(cos_h) / RAD;
        // Setting events take the negative hour angle, so they fall after local noon.
        if (!is_rising(event))
            hour_angle = -hour_angle;
        // m is in minutes from 12:00 UTC. At longitude 0, with an hour angle of 90 and no equation
        // of time, a rising event gets m = -360, which is 06:00 UTC.
        double m = 4.0 * (-longitude - hour_angle) - sun.equation_of_time_min;
        // Only a result before 00:00 UTC of the date is moved a day later; a result past the day's
        // end is left as it is.
        if (m < -720.0)
            m += MINUTES_PER_DAY;
        minutes = 720.0 + m;
    }
    return minutes;
}

// The event instant: 00:00 UTC of the date plus the minutes, cut to whole microseconds.
std::optional<EventMicros> event_instant(const SolarDate& date, double latitude, double longitude,
                                         SolarEvent event) {
    const std::optional<double> minutes = event_minutes(date, latitude, longitude, event);
    // A finite coordinate keeps the minutes within a few days; anything else is no event.
    if (!minutes || !(std::fabs(*minutes) < 10.0 * MINUTES_PER_DAY))
        return std::nullopt;
    const auto micros = static_cast<EventMicros>(*minutes * 60'000'000.0);
    return day_number(date.date) * MICROS_PER_DAY + micros;
}

// The UTC dates around d, the sun at each one's midnight computed at most once: the four
// events of a day all start from it.
class SolarDates {
public:
    explicit SolarDates(const QDate& d)
        : d_(d) {}

    // offset must be -1, 0 or 1, since the slot index is offset + 1. The first request for an
    // offset computes its date, and later requests reuse it.
    const SolarDate& date(int offset) {
        std::optional<SolarDate>& slot = slots_[offset + 1];
        if (!slot)
            slot = solar_date(d_.addDays(offset));
        return *slot;
    }

private:
    QDate d_;
    std::array<std::optional<SolarDate>, 3> slots_{};
};

std::optional<EventMicros> event_on(SolarDates& dates, double latitude, double longitude,
                                    SolarEvent event, const EventZone& zone) {
    const SolarDate& own = dates.date(0);
    const std::optional<EventMicros> first = event_instant(own, latitude, longitude, event);
    if (!first)
        return std::nullopt;
    const long long wanted = day_number(own.date);
    const long long got = local_day_number(zone, *first);
    if (got == wanted)
        return first;
    // An instant that reads as the local day before d means d's event comes from the next UTC
    // date, and one after d means it comes from the previous UTC date. If that second instant also
    // misses d, the date has no such event.
    const SolarDate& other = dates.date(got < wanted ? 1 : -1);
    const std::optional<EventMicros> second = event_instant(other, latitude, longitude, event);
    if (second && local_day_number(zone, *second) == wanted)
        return second;
    return std::nullopt;
}

} // namespace

// a is the altitude, 90 minus the zenith. Each branch gives arcseconds, which are divided by 3600
// to make degrees: there is no correction from 85 up, a tangent series above 5, a polynomial down
// to -0.575, and a single tangent term below that.
double refraction_deg(double zenith_deg) {
    const double a = 90.0 - zenith_deg;
    if (a >= 85.0)
        return 0.0;
    const double t = std::tan(a * RAD);
    if (a > 5.0)
        return (58.1 / t - 0.07 / (t * t * t) + 0.000086 / (t * t * t * t * t)) / 3600.0;
    if (a > -0.575)
        return (1735.0 + a * (-518.2 + a * (103.4 + a * (-12.79 + a * 0.711)))) / 3600.0;
    return (-20.774 / t) / 3600.0;
}

std::optional<double> solar_event_minutes(const QDate& utc_date, double latitude, double longitude,
                                          SolarEvent event) {
    return event_minutes(solar_date(utc_date), latitude, longitude, event);
}

std::optional<EventMicros> solar_event_on(const QDate& d, double latitude, double longitude,
                                          SolarEvent event, const EventZone& zone) {
    SolarDates dates(d);
    return event_on(dates, latitude, longitude, event, zone);
}

std::optional<SolarDay> solar_day(const QDate& d, double latitude, double longitude,
                                  const EventZone& zone) {
    SolarDates dates(d);
    // Solar noon always exists and is never shown, so it is not computed.
    if (!event_on(dates, latitude, longitude, SolarEvent::CivilDawn, zone))
        return std::nullopt;
    const auto sunrise = event_on(dates, latitude, longitude, SolarEvent::Sunrise, zone);
    if (!sunrise)
        return std::nullopt;
    const auto sunset = event_on(dates, latitude, longitude, SolarEvent::Sunset, zone);
    if (!sunset)
        return std::nullopt;
    if (!event_on(dates, latitude, longitude, SolarEvent::CivilDusk, zone))
        return std::nullopt;
    return SolarDay{*sunrise, *sunset};
}

} // namespace orvane
