/*
 * Scans a JSON text once, skipping quoted texts, and treats each run beginning with a minus or a
 * digit as a candidate number. A run that fits the JSON number grammar and parses to infinity is
 * recorded with its ordinal and sign, and 0 replaces it in rewritten. Ordinals count every
 * candidate run, so for valid JSON they follow the order in which the parser reports numbers.
 */
#include "json_overflow.h"

#include "json_nesting.h"
#include "number_text.h"

#include <cmath>

namespace orvane {

namespace {

// The number grammar of JSON: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool is_json_number(std::string_view t) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < t.size() && is_digit(t[i]))
            ++i;
        return i - from;
    };
    if (i < t.size() && t[i] == '-')
        ++i;
    // A leading zero takes exactly one digit, so "01" fails at the final length check because "1"
    // is left over.
    if (i < t.size() && t[i] == '0')
        ++i;
    else if (digits() == 0)
        return false;
    if (i < t.size() && t[i] == '.') {
        ++i;
        if (digits() == 0)
            return false;
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == t.size();
}

// A run may hold more than one number, such as "1-2". It then fails the grammar and is left
// unchanged.
bool may_be_in_number(char c) {
    return is_digit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

} // namespace

std::vector<OverflowingNumber> replace_overflowing_numbers(std::string_view text,
                                                           std::string& rewritten) {
    std::vector<OverflowingNumber> found;
    std::size_t ordinal = 0;
    std::size_t copied = 0; // text before this is already in rewritten
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            i = json_text_end(text, i);
            continue;
        }
        if (c != '-' && !is_digit(c))
            continue;
        std::size_t end = i;
        while (end < text.size() && may_be_in_number(text[end]))
            ++end;
        const std::string_view token = text.substr(i, end - i);
        if (is_json_number(token)) {
            const auto value = parse_number_text(token);
            // Only infinities are replaced; every finite value is left for the parser to read.
            if (value && std::isinf(*value)) {
                found.push_back({ordinal, *value < 0, token});
                rewritten.append(text.substr(copied, i - copied));
                rewritten += '0';
                copied = end;
            }
        }
        ++ordinal;
        // Setting i to end - 1 makes the loop's increment resume just past the run, so "12" is
        // never read again as "2".
        i = end - 1;
    }
    // The tail after the last replacement is appended, so "[1e999,2]" yields "[0,2]" with one
    // entry {0, false, "1e999"}.
    if (!found.empty())
        rewritten.append(text.substr(copied));
    return found;
}

} // namespace orvane
