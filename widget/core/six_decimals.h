#pragma once

#include <string>

namespace orvane {

// A found coordinate in its stored form: fixed-point, exactly six digits after the point, the
// nearest such value, a minus sign only for a negative value, no grouping, no exponent, and the
// same in every locale.
std::string six_decimals(double value);

} // namespace orvane
