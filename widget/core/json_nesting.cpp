/*
 * Tracks bracket depth in one pass, jumping over quoted texts with json_text_end; a closer at
 * depth zero is ignored rather than underflowing.
 */
#include "json_nesting.h"

namespace orvane {

bool json_nesting_within(std::string_view text, std::size_t max_depth) {
    std::size_t depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            i = json_text_end(text, i);
        } else if (c == '[' || c == '{') {
            if (++depth > max_depth)
                return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

} // namespace orvane
