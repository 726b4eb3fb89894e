/*
 * Gives the moon's age as a floor modulo of the days since a reference new moon over the mean
 * synodic month. It then derives the lit part of the disc from the cosine of that age taken as a
 * phase angle, and the name from fixed bands of the same fraction.
 */
#include "moon_phase.h"

#include <cmath>

namespace orvane {

namespace {

constexpr double SYNODIC = 29.530588853;
constexpr double REFERENCE_NEW_MOON_JD = 2451550.1; // 2000-01-06 14:24 UTC
constexpr double PI = 3.141592653589793;

} // namespace

std::string moon_phase_name(double phase_frac) {
    if (phase_frac < 0.03 || phase_frac > 0.97)
        return "New Moon";
    if (phase_frac < 0.22)
        return "Waxing Crescent";
    if (phase_frac < 0.28)
        return "First Quarter";
    if (phase_frac < 0.47)
        return "Waxing Gibbous";
    if (phase_frac < 0.53)
        return "Full Moon";
    if (phase_frac < 0.72)
        return "Waning Gibbous";
    if (phase_frac < 0.78)
        return "Last Quarter";
    return "Waning Crescent";
}

int round_percent(double pct) {
    if (!std::isfinite(pct))
        return 0;
    double whole = std::floor(pct);
    const double rest = pct - whole;
    // Ties go to the even neighbour: 2.5 stays 2 and 3.5 becomes 4.
    if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0))
        whole += 1.0;
    return static_cast<int>(whole);
}

MoonPhase moon_phase(const QDateTime& now_utc) {
    const double since_reference = julian_day(now_utc) - REFERENCE_NEW_MOON_JD;
    // A floor modulo: moments before the reference new moon still get a positive age.
    double age = std::fmod(since_reference, SYNODIC);
    if (age < 0.0)
        age += SYNODIC;
    if (!(age < SYNODIC)) // a tiny negative remainder can round up to a whole month
        age = 0.0;
    const double phase_frac = age / SYNODIC;
    // At a fraction of 0.25 the cosine term is zero, giving 0.5 and so 50 percent; at 0.5 it is
    // -1, giving 1 and 100 percent.
    const double illum = 0.5 * (1.0 - std::cos(2.0 * PI * phase_frac));
    return {age, round_percent(illum * 100.0), moon_phase_name(phase_frac)};
}

} // namespace orvane
