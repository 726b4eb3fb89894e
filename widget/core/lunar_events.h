#pragma once
// Moonrise and moonset: an hourly search for sign changes of the Moon's altitude over one UTC
// day, each change refined by a parabola through the hour's ends and middle.

#include "event_zone.h"

#include <QDate>

#include <optional>

namespace orvane {

// The rise and set of one UTC day as minutes after its 00:00 UTC, each absent when the day
// has none. The whole day gives no value when it cannot be computed, which includes an event
// that rounds into the last half minute of the day or lands outside it.
struct LunarDay {
    std::optional<int> rise_minute;
    std::optional<int> set_minute;
};

std::optional<LunarDay> lunar_day(const QDate& utc_day, double latitude, double longitude);

// Moonrise and moonset of the local date d in the zone, each absent when d has none (or when
// a UTC day it needs cannot be computed).
struct MoonEvents {
    std::optional<EventMicros> rise;
    std::optional<EventMicros> set;
};

MoonEvents moon_events_on(const QDate& d, double latitude, double longitude, const EventZone& zone);

} // namespace orvane
