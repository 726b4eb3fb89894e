#pragma once
// The configuration file's JSON text, read and written so that a whole number of any size in it
// is kept exactly (see exact_whole_number): the file holds keys the widget does not own, and a
// rewrite must not change what the user stored under them.

#include "config_rules.h"

#include <string>
#include <string_view>

namespace orvane {

// The value text holds, or a discarded value when it is not JSON or holds a number beyond the
// double range that is not a whole number. A whole number beyond the 64-bit range, however long,
// becomes an exact whole number; a later duplicate key replaces the earlier value in its place,
// as the library's own reader does.
Json parse_config_json(std::string_view text);

// The text of v as dump with an indent of 2 and ASCII only writes it, lines ended by '\n', and
// each exact whole number as its digits.
std::string config_json_text(const Json& v);

} // namespace orvane
