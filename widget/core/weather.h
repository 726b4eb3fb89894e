#pragma once
// Small calculations on forecast measurements. They work in the service's units (degC, hPa,
// km/h); the imperial conversions are for display only, so labels never depend on the units.

#include "config_rules.h"

#include <optional>
#include <string>

namespace orvane {

// A measurement as a number: a number as it is, true/false as 1.0/0.0, a text holding a decimal
// number (or nan/inf/infinity). Null, a list, an object or any other text gives no value (or
// default_value). Never throws.
std::optional<double> safe_float(const Json& x);
double safe_float(const Json& x, double default_value);

// "EXTREME", "HIGH", "MED" or "LOW" from the dew-point spread; a NaN spread gives "LOW".
std::string dew_risk_label(double temp_c, double dew_c);

// The arrow for a three-hour pressure change in hPa; NaN gives the steady arrow.
std::string pressure_trend_arrow(double delta_hpa);

double c_to_f(double c);
double spread_c_to_f(double spread_c); // a difference, so no offset
double kmh_to_mph(double kmh);
double hpa_to_inhg(double hpa);

} // namespace orvane
