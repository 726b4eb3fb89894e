/*
 * Converts calendar fields to a Julian day, with the Gregorian correction applied to every date;
 * the QDateTime overload passes its date and time fields to the field-based one.
 */
#include "julian_day.h"

namespace orvane {

namespace {

// Rounds toward negative infinity, unlike plain division: floor_div(-5, 100) gives -1, where -5 /
// 100 gives 0.
long long floor_div(long long a, long long b) {
    const long long q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

double julian_day(int year, int month, int day, int hour, int minute, int second) {
    // Evaluated in exactly this order so that a moment gives the same digits everywhere.
    const double d = day + (hour + (minute + second / 60.0) / 60.0) / 24.0;
    long long y = year;
    long long m = month;
    // January and February count as months 13 and 14 of the year before.
    if (m <= 2) {
        y -= 1;
        m += 12;
    }
    const long long a = floor_div(y, 100);
    const long long b = 2 - a + floor_div(a, 4);
    const auto whole_a = static_cast<long long>(365.25 * static_cast<double>(y + 4716));
    const auto whole_b = static_cast<long long>(30.6001 * static_cast<double>(m + 1));
    return static_cast<double>(whole_a + whole_b) + d + static_cast<double>(b) - 1524.5;
}

double julian_day(const QDateTime& dt_utc) {
    const QDate date = dt_utc.date();
    const QTime time = dt_utc.time();
    return julian_day(date.year(), date.month(), date.day(), time.hour(), time.minute(),
                      time.second());
}

} // namespace orvane
