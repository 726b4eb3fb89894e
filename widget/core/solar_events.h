#pragma once
// Sunrise, sunset and civil twilight after the NOAA solar equations, with a refraction model
// applied to the zenith of each event.

#include "event_zone.h"

#include <QDate>

#include <optional>

namespace orvane {

enum class SolarEvent { CivilDawn, Sunrise, Sunset, CivilDusk };

// Atmospheric refraction in degrees for a zenith distance in degrees.
double refraction_deg(double zenith_deg);

// Minutes after 00:00 UTC of the UTC date at which the event happens (it may fall outside that
// day), or no value when the sun does not reach the event's zenith. The latitude is held within
// 89.8 degrees of the equator, where the equations stay usable.
std::optional<double> solar_event_minutes(const QDate& utc_date, double latitude, double longitude,
                                          SolarEvent event);

// The event of the local date d in the zone: the one computed for d's calendar fields, or when
// that falls on a neighbouring local date, the one computed for the UTC date on the other side.
std::optional<EventMicros> solar_event_on(const QDate& d, double latitude, double longitude,
                                          SolarEvent event, const EventZone& zone);

struct SolarDay {
    EventMicros sunrise;
    EventMicros sunset;
};

// Sunrise and sunset of the local date d, or no value when any of civil dawn, sunrise, sunset
// or civil dusk does not happen on d (so both are absent on a white night, too).
std::optional<SolarDay> solar_day(const QDate& d, double latitude, double longitude,
                                  const EventZone& zone);

} // namespace orvane
