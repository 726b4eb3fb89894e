#include "config_json.h"

#include <utility>
#include <vector>

namespace orvane {

namespace {

// Builds the value from the library's reading events; only a whole number too large for 64 bits
// is taken differently from the library's own reader.
class ConfigReader {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    explicit ConfigReader(Json& root)
        : _root(root) {}

    bool null() { return _place(nullptr); }
    bool boolean(bool b) { return _place(b); }
    bool number_integer(number_integer_t v) { return _place(v); }
    bool number_unsigned(number_unsigned_t v) { return _place(v); }
    bool number_float(number_float_t v, const string_t& literal) {
        // The library hands a whole number over as a double only when 64 bits do not hold it.
        if (std::optional<Json> exact = exact_whole_number(literal))
            return _place(std::move(*exact));
        return _place(v);
    }
    bool string(string_t& s) { return _place(std::move(s)); }
    bool binary(binary_t&) { return false; } // JSON text holds none
    bool start_object(std::size_t) { return _open(Json::object()); }
    bool key(string_t& k) {
        _slot = &(*_open_values.back())[k];
        return true;
    }
    bool end_object() { return _close(); }
    bool start_array(std::size_t) { return _open(Json::array()); }
    bool end_array() { return _close(); }
    template <class Exception> bool parse_error(std::size_t, const std::string&, const Exception&) {
        return false;
    }

private:
    // The root, the end of the open array, or the open object's member named by the last key.
    Json* _slot_for_next() {
        if (_open_values.empty())
            return &_root;
        Json& parent = *_open_values.back();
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
        _open_values.push_back(_last);
        return true;
    }

    bool _close() {
        _open_values.pop_back();
        return true;
    }

    Json& _root;
    std::vector<Json*> _open_values; // the arrays and objects being filled, innermost last
    Json* _slot = nullptr;
    Json* _last = nullptr;
};

void append_indent(std::string& out, int level) {
    out.append(static_cast<std::size_t>(level) * 2, ' ');
}

std::string leaf_text(const Json& v) {
    if (const auto digits = exact_whole_number_text(v))
        return std::string(*digits);
    return v.dump(-1, ' ', true, Json::error_handler_t::replace);
}

// The library writes an empty array or object as [] or {}, and any other with one member or
// element a line, indented by level.
void append_value(std::string& out, const Json& v, int level) {
    if ((!v.is_object() && !v.is_array()) || v.empty()) {
        out += leaf_text(v);
        return;
    }
    const bool object = v.is_object();
    out += object ? "{\n" : "[\n";
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first)
            out += ",\n";
        first = false;
        append_indent(out, level + 1);
        if (object) {
            out += leaf_text(Json(it.key()));
            out += ": ";
        }
        append_value(out, it.value(), level + 1);
    }
    out += '\n';
    append_indent(out, level);
    out += object ? '}' : ']';
}

} // namespace

Json parse_config_json(std::string_view text) {
    Json parsed;
    ConfigReader reader(parsed);
    if (!Json::sax_parse(text.begin(), text.end(), &reader, Json::input_format_t::json,
                         /*strict=*/true, /*ignore_comments=*/false))
        return Json(Json::value_t::discarded);
    return parsed;
}

std::string config_json_text(const Json& v) {
    std::string out;
    append_value(out, v, 0);
    return out;
}

} // namespace orvane
