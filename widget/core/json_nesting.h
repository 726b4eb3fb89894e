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

// The index of the quote that ends the JSON text opened by the quote at open, or text.size()
// when it never ends. An escaped character cannot end it.
inline std::size_t json_text_end(std::string_view text, std::size_t open) {
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i;
    }
    return text.size();
}

} // namespace orvane
