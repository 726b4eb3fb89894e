#include "six_decimals.h"

#include <array>
#include <charconv>

namespace orvane {

std::string six_decimals(double value) {
    // 309 integer digits, the point, six decimals and a sign fit with room to spare.
    std::array<char, 400> buf{};
    const auto res =
        std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, 6);
    return std::string(buf.data(), res.ptr);
}

} // namespace orvane
