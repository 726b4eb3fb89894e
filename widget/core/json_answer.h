#pragma once
// Reading a web service's answer as JSON, the way every number and error text of it is meant to
// be read: a number beyond the double range is an infinity of its sign (as the number rules read
// such a text), not a failure of the whole answer; and what went wrong is said without the JSON
// library's internal tags.

#include "json_reader.h"

#include <string>
#include <string_view>

namespace orvane {

// Parses text into out. Returns false with an error text ("invalid JSON: ...") when the text is
// not JSON or nests deeper than MAX_JSON_DEPTH.
bool read_json_answer(std::string_view text, Json& out, std::string& error);

} // namespace orvane
