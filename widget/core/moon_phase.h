#pragma once
// The moon's age, illumination and phase name from the mean synodic month: a display figure,
// not an ephemeris.

#include "julian_day.h"

#include <QDateTime>

#include <string>

namespace orvane {

struct MoonPhase {
    double age;    // days since the last mean new moon, 0 <= age < one synodic month
    int illum_pct; // illuminated part of the disc, 0..100
    std::string name;
};

MoonPhase moon_phase(const QDateTime& now_utc);

// The phase name of a fraction of the synodic month (every bound strict).
std::string moon_phase_name(double phase_frac);

// A percentage rounded to the nearest whole number, a tie to the even one.
int round_percent(double pct);

} // namespace orvane
