#pragma once
// A bound on how deeply a JSON text nests its arrays and objects, checked before it is parsed.
// Copying, comparing and writing a parsed value recurse once per level, so a text nested a few
// ten thousand levels deep (a few ten kilobytes) would exhaust the stack long after the parser
// accepted it. Nothing this program reads nests beyond a handful of levels.

#include <cstddef>
#include <string_view>

namespace orvane {

inline constexpr std::size_t MAX_JSON_DEPTH = 128;

// True when no array or object in text lies more than max_depth levels deep (the top level is
// level 1). Brackets inside texts do not count. Exact for valid JSON; for other text the answer
// only has to be safe, since the parser refuses it anyway.
bool json_nesting_within(std::string_view text, std::size_t max_depth = MAX_JSON_DEPTH);

} // namespace orvane
