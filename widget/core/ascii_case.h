#pragma once
// Letter case as the program's own words and the protocols' names have it: ASCII only, and the
// same under every C library locale. Qt sets the locale from the environment on Linux, and a
// Turkish one leaves 'I' upper-case under std::tolower, which would make "IMPERIAL" in the file
// mean metric.

#include <string>
#include <string_view>

namespace orvane {

// s with A to Z made a to z; every other byte, UTF-8 sequences included, as it stands.
std::string lower_ascii(std::string_view s);

} // namespace orvane
