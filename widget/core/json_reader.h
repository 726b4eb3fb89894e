#pragma once
// How this program builds a value from JSON text: strict JSON without comments, a later
// duplicate key replacing the earlier value in its place (as the library's own reader does), and
// a number beyond the double range read as an infinity of its sign instead of failing the whole
// text. The reader of each kind of text says how it takes a number; the rest is the same for all.

#include "config_rules.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// A number of the text, as it reaches the rule that places it.
struct JsonNumber {
    // As the library reads it, a double rounded correctly from the literal; an infinity of its
    // sign beyond the double range.
    Json value;
    // What the text holds for it, while the rule runs; empty for a whole number within 64 bits,
    // which the library hands over without it.
    std::string_view literal;
};

// The value to place for a number, or nothing to refuse the whole text.
using JsonNumberRule = std::function<std::optional<Json>(const JsonNumber&)>;

// Parses text into out, each number as rule gives it, or as read when there is no rule. Returns
// false with the reason (the library's, without its tag) when the text is not JSON (a NUL byte
// anywhere in it included) or the rule refuses a number; out is left alone then. Nesting is not
// bounded here: a caller checks it first (see json_nesting.h).
bool read_json_text(std::string_view text, Json& out, std::string& error,
                    const JsonNumberRule& rule = {});

// An exception's text without a leading "[json.exception.<kind>.<id>] " tag.
std::string json_error_text(const std::exception& e);

} // namespace orvane
