#pragma once

#include <optional>
#include <string_view>

namespace orvane {

// A text read as a decimal number: white space around it, an optional sign, digits with an
// optional fraction and exponent, an underscore allowed between two digits; or nan, inf and
// infinity in any letter case with an optional sign. The reading never depends on the locale.
// A number beyond the double range reads as an infinity, one below it as zero.
std::optional<double> parse_number_text(std::string_view text);

} // namespace orvane
