#pragma once
// The configuration file's JSON text, read and written so that every number in it is kept
// exactly (see exact_number): the file holds keys the widget does not own, and a rewrite must
// not change what the user stored under them. The one writer of stored values, for the file
// and for the text a stored value shows in.

#include "config_rules.h"

#include <string>
#include <string_view>

namespace orvane {

// The value text holds, or a discarded value when it is not JSON. A whole number beyond the
// 64-bit range, however long, and any number beyond the double range become exact numbers; a
// later duplicate key replaces the earlier value in its place, as the library's own reader does.
Json parse_config_json(std::string_view text);

// The text of v as dump with an indent of 2 and ASCII only lays it out, lines ended by '\n';
// each exact number as its literal and each other number with a fraction in the shortest form
// that reads back as the same double.
std::string config_json_text(const Json& v);

// The same values as dump without indent writes them (no white space, characters outside ASCII
// as they are): the text a stored value shows in.
std::string compact_json_text(const Json& v);

} // namespace orvane
