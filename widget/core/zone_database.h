#pragma once
// The IANA time-zone database that the program carries inside it: the zone files of the build
// machine's tzdata, read by Abseil's time library. Both builds use it, so a zone name gives the
// same rules on Windows as elsewhere, whatever the computer's own zone data knows.

#include <absl/time/time.h>

#include <optional>
#include <string>

namespace orvane {

// The zone of an IANA Zone or Link name ("Asia/Kolkata", "Asia/Calcutta"), or nothing when the
// database holds no such name. Names are matched exactly, letter case included.
std::optional<absl::TimeZone> iana_zone(const std::string& name);

} // namespace orvane
