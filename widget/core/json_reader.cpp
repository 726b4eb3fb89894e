#include "json_reader.h"

#include "json_overflow.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace orvane {

namespace {

using Members = Json::object_t;

// The member at a place; the object's own operator[] takes a key.
template <class M> auto& member_at(M& members, std::size_t place) {
    return *(members.begin() + static_cast<std::ptrdiff_t>(place));
}

// Where each key of one object being read stands among its members, so that a later duplicate
// is found without walking every key before it. A few members are compared from the start,
// which costs less than hashing; from SMALL_OBJECT members on the keys are hashed into an open
// table of places, so an object of any number of keys is read in time proportional to its size.
class MemberPlaces {
public:
    // The place of key among members, or members.size() when it is not there.
    std::size_t find(const Members& members, const std::string& key) const {
        if (_slots.empty()) {
            const auto it = std::find_if(members.begin(), members.end(),
                                         [&](const auto& m) { return m.first == key; });
            return static_cast<std::size_t>(it - members.begin());
        }
        const std::size_t mask = _slots.size() - 1;
        for (std::size_t s = _hash(key) & mask;; s = (s + 1) & mask) {
            if (_slots[s] == 0)
                return members.size();
            if (member_at(members, _slots[s] - 1).first == key)
                return _slots[s] - 1;
        }
    }

    // Takes in the member just appended.
    void appended(const Members& members) {
        const std::size_t n = members.size();
        if (n < SMALL_OBJECT)
            return;
        if (2 * n <= _slots.size()) {
            _insert(members, n - 1);
            return;
        }
        // At most half full: a search then meets a free slot within a few steps.
        std::size_t size = 1;
        while (size < 4 * n)
            size *= 2;
        _slots.assign(size, 0);
        for (std::size_t place = 0; place < n; ++place)
            _insert(members, place);
    }

private:
    static constexpr std::size_t SMALL_OBJECT = 8;

    static std::size_t _hash(const std::string& key) { return std::hash<std::string>{}(key); }

    void _insert(const Members& members, std::size_t place) {
        const std::size_t mask = _slots.size() - 1;
        std::size_t s = _hash(member_at(members, place).first) & mask;
        while (_slots[s] != 0)
            s = (s + 1) & mask;
        _slots[s] = place + 1;
    }

    std::vector<std::size_t> _slots; // a member's place + 1, or 0 for a free slot
};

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
    bool number_float(number_float_t v, const string_t& literal) { return _number(v, literal); }
    bool string(string_t& s) { return _place(std::move(s)); }
    bool binary(binary_t&) { return false; } // JSON text holds none
    bool start_object(std::size_t) { return _open(Json::object()); }
    // A new key is appended; a duplicate's value will replace the earlier one in its place.
    bool key(string_t& k) {
        Open& open = _filling.back();
        Members& members = open.value->get_ref<Members&>();
        const std::size_t place = open.places.find(members, k);
        if (place < members.size()) {
            _slot = &member_at(members, place).second;
            return true;
        }
        members.emplace_back(std::move(k), nullptr);
        open.places.appended(members);
        _slot = &members.back().second;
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
        MemberPlaces places;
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
