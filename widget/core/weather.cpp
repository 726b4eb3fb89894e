/*
 * Converts forecast JSON values of each type into doubles, passing texts to parse_number_text. It
 * maps the dew-point spread and the pressure change to labels by strict thresholds, and converts
 * units for display.
 */
#include "weather.h"

#include "number_text.h"

namespace orvane {

std::optional<double> safe_float(const Json& x) {
    switch (x.type()) {
    case Json::value_t::boolean:
        return x.get<bool>() ? 1.0 : 0.0;
    case Json::value_t::number_integer:
        return static_cast<double>(x.get<long long>());
    case Json::value_t::number_unsigned:
        // Values above 2^53 lose their lowest digits in this conversion.
        return static_cast<double>(x.get<unsigned long long>());
    case Json::value_t::number_float:
        return x.get<double>();
    case Json::value_t::string:
        return parse_number_text(x.get_ref<const std::string&>());
    case Json::value_t::null:
    case Json::value_t::discarded:
    case Json::value_t::array:
    case Json::value_t::object:
    case Json::value_t::binary:
        return std::nullopt;
    }
    // Reached only by a type value outside the listed enumerators.
    return std::nullopt;
}

double safe_float(const Json& x, double default_value) {
    return safe_float(x).value_or(default_value);
}

std::string dew_risk_label(double temp_c, double dew_c) {
    const double spread = temp_c - dew_c;
    // The bounds are strict: a spread of exactly 1.0 is HIGH, and so is 10 over 8.5, a spread of
    // 1.5.
    if (spread < 1.0)
        return "EXTREME";
    if (spread < 2.0)
        return "HIGH";
    if (spread < 4.0)
        return "MED";
    return "LOW";
}

std::string pressure_trend_arrow(double delta_hpa) {
    // A change of exactly 0.7 either way stays steady.
    if (delta_hpa > 0.7)
        return "\u2191";
    if (delta_hpa < -0.7)
        return "\u2193";
    return "\u2192";
}

double c_to_f(double c) {
    return c * 9.0 / 5.0 + 32.0;
}

double spread_c_to_f(double spread_c) {
    return spread_c * 9.0 / 5.0;
}

double kmh_to_mph(double kmh) {
    return kmh * 0.621371;
}

// 1013.25 hPa gives about 29.92 inHg.
double hpa_to_inhg(double hpa) {
    return hpa / 33.8638866667;
}

} // namespace orvane
