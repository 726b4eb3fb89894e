#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// An ASCII digit, whatever the locale says of other characters.
constexpr bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// A text read as a decimal number: white space around it, an optional sign, digits with an
// optional fraction and exponent, an underscore allowed between two digits; or nan, inf and
// infinity in any letter case with an optional sign. The reading never depends on the locale.
// A number too large for a double (its size at least 1, however it is written: 1e400 and
// 1 followed by 400 zeros and e-1 alike) reads as an infinity of its sign, one too small for it
// (0.0...01 as well as 1e-400) as zero of its sign.
std::optional<double> parse_number_text(std::string_view text);

// A finite double in the fewest significant digits that read back as the same double, laid out
// as the JSON library writes numbers: "100000.0" and "0.001" up to 15 places before or 4 after
// the point, else "1e+20", "1.5e-07"; "-0.0" for negative zero. "null" for a value that is not
// finite, as the library writes it.
std::string shortest_number_text(double value);

} // namespace orvane
