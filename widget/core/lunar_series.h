#pragma once
// The Moon's place from the low-precision series of Van Flandern & Pulkkinen (1979): good to a
// few minutes of arc, which is all that rise and set times to the minute need.

#include "lunar_series_table.h"

namespace orvane {

// The three series sums at a moment given as days since 2000-01-01 12:00 UTC.
struct LunarSums {
    double v;
    double u;
    double w;
};

// Right ascension and declination in radians (the right ascension not reduced to one turn) and
// the distance in Earth radii.
struct MoonPosition {
    double right_ascension;
    double declination;
    double distance;
};

LunarSums lunar_sums(double days_since_j2000);
MoonPosition moon_position(double days_since_j2000);

} // namespace orvane
