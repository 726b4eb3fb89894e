#pragma once
// The zone in which sun and moon events are dated and shown: the place's IANA zone when the
// forecast names one we know, otherwise the computer's offset at the moment of the refresh,
// held fixed.

#include "config_rules.h"

#include <absl/time/time.h>

#include <QDate>
#include <QDateTime>

namespace orvane {

// Instants are counted in microseconds since 1970-01-01 00:00 UTC throughout the event code.
using EventMicros = long long;

struct EventZone {
    bool has_rules = false; // true: iana holds the zone; false: fixed_offset applies
    absl::TimeZone iana;
    int fixed_offset = 0; // seconds ahead of UTC
};

EventZone event_zone(const Json& tz_name, const QDateTime& now_utc);

// Only names built like IANA ids ("Area/Location", letters, digits, '_', '-', '+') are looked
// up in the zone database.
bool looks_like_iana_id(const std::string& name);

int utc_offset_at(const EventZone& zone, EventMicros instant);

// The local calendar date of an instant, as days since 1970-01-01.
long long local_day_number(const EventZone& zone, EventMicros instant);

// Days since 1970-01-01 of a date, and the date of such a day number.
long long day_number(const QDate& date);
QDate date_of_day_number(long long days);

// Whole-number division and remainder that round toward minus infinity.
long long floor_div(long long a, long long b);
long long floor_mod(long long a, long long b);

} // namespace orvane
