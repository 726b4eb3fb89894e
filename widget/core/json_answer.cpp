/*
 * Checks the nesting depth before parsing, so a deeply nested answer is refused without recursion,
 * and prefixes every failure with "invalid JSON: ".
 */
#include "json_answer.h"

#include "json_nesting.h"

namespace orvane {

bool read_json_answer(std::string_view text, Json& out, std::string& error) {
    if (!json_nesting_within(text)) {
        error = "invalid JSON: nested deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels";
        return false;
    }
    if (!read_json_text(text, out, error)) {
        error = "invalid JSON: " + error;
        return false;
    }
    return true;
}

} // namespace orvane
