#pragma once
// The numbers of a JSON text that lie beyond the double range. The JSON library refuses the
// whole text over one of them, so they are found first and put out of its way; what they were
// is then set back into the value the library built.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// A number of the text, counted among all its numbers in document order, beyond the double
// range.
struct OverflowingNumber {
    std::size_t ordinal;
    bool negative;
    std::string_view literal; // within the text it was found in
};

// Finds the numbers beyond the double range outside texts and puts a plain 0 in each one's
// place, which the library reads. Only a number of valid JSON form is replaced, so no broken
// text becomes valid JSON. Fills rewritten only when something was replaced.
std::vector<OverflowingNumber> replace_overflowing_numbers(std::string_view text,
                                                           std::string& rewritten);

} // namespace orvane
