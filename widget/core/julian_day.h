#pragma once

#include <QDateTime>

namespace orvane {

// The Julian day of a moment from its calendar fields as they stand (pass a UTC moment); the
// Gregorian correction applies to every date and the sub-second part is ignored.
double julian_day(const QDateTime& dt_utc);

// The same from bare calendar fields, for callers that count whole days.
double julian_day(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

} // namespace orvane
