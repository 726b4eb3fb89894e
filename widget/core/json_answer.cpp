#include "json_answer.h"

#include "json_nesting.h"
#include "number_text.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace orvane {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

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

// A number of the text, counted in document order, that lies beyond the double range.
struct Overflow {
    std::size_t ordinal;
    bool negative;
};

// Finds the numbers beyond the double range and puts a plain 0 in their place, which the
// library reads; the reader then sets the infinities back by their places in the order. Only
// a valid number is replaced, so no broken text becomes valid JSON. Returns the rewritten text,
// or leaves it empty when nothing needed replacing.
std::vector<Overflow> replace_overflowing_numbers(std::string_view text, std::string& rewritten) {
    std::vector<Overflow> found;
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
        while (end < text.size() && (is_digit(text[end]) || text[end] == '.' || text[end] == 'e' ||
                                     text[end] == 'E' || text[end] == '+' || text[end] == '-'))
            ++end;
        const std::string_view token = text.substr(i, end - i);
        if (is_json_number(token)) {
            const auto value = parse_number_text(token);
            if (value && std::isinf(*value)) {
                found.push_back({ordinal, *value < 0});
                rewritten.append(text.substr(copied, i - copied));
                rewritten += '0';
                copied = end;
            }
        }
        ++ordinal;
        i = end - 1;
    }
    if (!found.empty())
        rewritten.append(text.substr(copied));
    return found;
}

// Builds the value from the library's reading events, with each number it was given as 0 in
// place of an overflow set back to its infinity. Duplicate keys keep the last value, as the
// library's own reader does.
class AnswerReader {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    AnswerReader(Json& root, const std::vector<Overflow>& overflows)
        : _root(root)
        , _overflows(overflows) {}

    bool null() { return _place(nullptr) != nullptr; }
    bool boolean(bool b) { return _place(b) != nullptr; }
    bool number_integer(number_integer_t v) { return _number(v); }
    bool number_unsigned(number_unsigned_t v) { return _number(v); }
    bool number_float(number_float_t v, const string_t&) { return _number(v); }
    bool string(string_t& s) { return _place(std::move(s)) != nullptr; }
    bool binary(binary_t&) { return false; } // JSON text holds none
    bool start_object(std::size_t) { return _open(Json::object()); }
    bool key(string_t& k) {
        _slot = &(*_open_values.back())[k];
        return true;
    }
    bool end_object() { return _close(); }
    bool start_array(std::size_t) { return _open(Json::array()); }
    bool end_array() { return _close(); }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& ex) {
        _error = json_error_text(ex);
        return false;
    }

    const std::string& error() const { return _error; }

private:
    // Where the next value goes: the root, the end of the open array, or the open object's
    // member named by the last key.
    template <class V> Json* _place(V&& value) {
        if (_open_values.empty()) {
            _root = Json(std::forward<V>(value));
            return &_root;
        }
        Json& parent = *_open_values.back();
        if (parent.is_array()) {
            parent.push_back(Json(std::forward<V>(value)));
            return &parent.back();
        }
        *_slot = Json(std::forward<V>(value));
        return _slot;
    }

    bool _open(Json container) {
        _open_values.push_back(_place(std::move(container)));
        return true;
    }

    bool _close() {
        _open_values.pop_back();
        return true;
    }

    template <class N> bool _number(N value) {
        const std::size_t ordinal = _numbers++;
        if (_next < _overflows.size() && _overflows[_next].ordinal == ordinal) {
            const double inf = std::numeric_limits<double>::infinity();
            return _place(_overflows[_next++].negative ? -inf : inf) != nullptr;
        }
        return _place(value) != nullptr;
    }

    Json& _root;
    const std::vector<Overflow>& _overflows;
    std::vector<Json*> _open_values; // the arrays and objects being filled, innermost last
    Json* _slot = nullptr;
    std::size_t _numbers = 0;
    std::size_t _next = 0;
    std::string _error;
};

} // namespace

bool read_json_answer(std::string_view text, Json& out, std::string& error) {
    if (!json_nesting_within(text)) {
        error = "invalid JSON: nested deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels";
        return false;
    }
    std::string rewritten;
    const std::vector<Overflow> overflows = replace_overflowing_numbers(text, rewritten);
    const std::string_view input = overflows.empty() ? text : std::string_view(rewritten);
    Json parsed;
    AnswerReader reader(parsed, overflows);
    if (!Json::sax_parse(input.begin(), input.end(), &reader)) {
        error = "invalid JSON: " + reader.error();
        return false;
    }
    out = std::move(parsed);
    return true;
}

std::string json_error_text(const std::exception& e) {
    std::string what = e.what();
    const auto tag_end = what.find("] ");
    if (what.rfind("[json.exception.", 0) == 0 && tag_end != std::string::npos)
        what.erase(0, tag_end + 2);
    return what;
}

} // namespace orvane
