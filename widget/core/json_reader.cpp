#include "json_reader.h"

#include "json_overflow.h"
#include "member_places.h"

#include <charconv>
#include <limits>
#include <utility>
#include <vector>

namespace orvane {

namespace {

// The double nearest to a number's literal, ties to even, as the same in every build: the
// library takes it from strtod, and mingw-w64's strtod reads some exact decimal ties between two
// subnormal doubles as the smallest normal one. A number too small for a double is zero of its
// sign; none beyond the double range comes here (see json_overflow.h).
double literal_double(std::string_view literal) {
    double value = 0.0;
    const auto read = std::from_chars(literal.data(), literal.data() + literal.size(), value);
    if (read.ec == std::errc::result_out_of_range)
        return literal.front() == '-' ? -0.0 : 0.0;
    return value;
}

// Builds the value from the library's reading events. Each number the library was given as 0 in
// place of an overflowing one is taken as that number again, found by its place in the order.
class JsonBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    JsonBuilder(Json& root, const std::vector<OverflowingNumber>& overflows,
                const JsonNumberRule& rule)
        : _root(root)
        , _overflows(overflows)
        , _rule(rule) {}

    bool null() { return _place(nullptr); }
    bool boolean(bool b) { return _place(b); }
    bool number_integer(number_integer_t v) { return _number(v, {}); }
    bool number_unsigned(number_unsigned_t v) { return _number(v, {}); }
    bool number_float(number_float_t, const string_t& literal) {
        return _number(literal_double(literal), literal);
    }
    bool string(string_t& s) { return _place(std::move(s)); }
    bool binary(binary_t&) { return false; } // JSON text holds none
    bool start_object(std::size_t) { return _open(Json::object()); }
    // A new key is appended; a duplicate's value will replace the earlier one in its place.
    bool key(string_t& k) {
        Open& open = _filling.back();
        JsonMembers& members = open.value->get_ref<JsonMembers&>();
        _slot = &member_at(members, open.places.place_of(members, std::move(k))).second;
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
    // The root, the end of the open array, or the open object's member named by the last key.
    Json* _slot_for_next() {
        if (_filling.empty())
            return &_root;
        Json& parent = *_filling.back().value;
        if (parent.is_array()) {
            parent.push_back(nullptr);
            return &parent.back();
        }
        return _slot;
    }

    template <class V> bool _place(V&& value) {
        _last = _slot_for_next();
        *_last = Json(std::forward<V>(value));
        return true;
    }

    bool _open(Json container) {
        _place(std::move(container));
        _filling.push_back({_last, {}});
        return true;
    }

    bool _close() {
        _filling.pop_back();
        return true;
    }

    template <class N> bool _number(N value, std::string_view literal) {
        JsonNumber number{value, literal};
        const std::size_t ordinal = _numbers++;
        if (_next < _overflows.size() && _overflows[_next].ordinal == ordinal) {
            const OverflowingNumber& overflow = _overflows[_next++];
            const double inf = std::numeric_limits<double>::infinity();
            number = {overflow.negative ? -inf : inf, overflow.literal};
        }
        if (!_rule)
            return _place(std::move(number.value));
        std::optional<Json> placed = _rule(number);
        if (!placed) {
            _error = "number not taken: " +
                     (number.literal.empty() ? number.value.dump() : std::string(number.literal));
            return false;
        }
        return _place(std::move(*placed));
    }

    Json& _root;
    const std::vector<OverflowingNumber>& _overflows;
    const JsonNumberRule& _rule;
    // An array or object being filled, with the places of its keys when it is an object.
    struct Open {
        Json* value;
        MemberPlaces<> places;
    };
    std::vector<Open> _filling; // innermost last
    Json* _slot = nullptr;
    Json* _last = nullptr;
    std::size_t _numbers = 0;
    std::size_t _next = 0; // the first overflow not yet reached
    std::string _error;
};

} // namespace

bool read_json_text(std::string_view text, Json& out, std::string& error,
                    const JsonNumberRule& rule) {
    // The library takes a NUL byte as the end of its input and would read a text with a value
    // before one as that value alone, dropping the rest. JSON text never holds one: outside
    // texts it is no white space, inside them a control character to be escaped.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        error = "syntax error at byte " + std::to_string(nul + 1) + ": a NUL byte is not JSON";
        return false;
    }
    std::string rewritten;
    const std::vector<OverflowingNumber> overflows = replace_overflowing_numbers(text, rewritten);
    const std::string_view input = overflows.empty() ? text : std::string_view(rewritten);
    Json parsed;
    JsonBuilder builder(parsed, overflows, rule);
    if (!Json::sax_parse(input.begin(), input.end(), &builder, Json::input_format_t::json,
                         /*strict=*/true, /*ignore_comments=*/false)) {
        error = builder.error();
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
