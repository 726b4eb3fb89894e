#include "config_json.h"

#include "json_reader.h"
#include "number_text.h"

#include <cmath>
#include <optional>

namespace orvane {

namespace {

// The library hands a whole number over as a double only when 64 bits do not hold it, and the
// reader gives an infinity only for a number beyond the double range. Neither has a value that
// would be written back as the file held it, so both are kept as their literals.
std::optional<Json> config_number(const JsonNumber& n) {
    if (!n.value.is_number_float())
        return n.value;
    if (is_whole_number_literal(n.literal) || std::isinf(n.value.get<double>()))
        return exact_number(n.literal);
    return n.value;
}

// How a value is laid out: the file's form, or the compact one a stored value shows in.
struct Layout {
    bool spread; // one member a line, indented by two spaces a level
    bool ascii;  // every character outside ASCII as a \u escape
};

void append_indent(std::string& out, int level) {
    out.append(static_cast<std::size_t>(level) * 2, ' ');
}

std::string leaf_text(const Json& v, Layout layout) {
    if (const auto literal = exact_number_text(v))
        return std::string(*literal);
    if (v.is_number_float())
        return shortest_number_text(v.get<double>());
    return v.dump(-1, ' ', layout.ascii, Json::error_handler_t::replace);
}

// As the library lays values out: an empty array or object as [] or {}; any other spread with
// one member or element a line, indented by level, or compact with no white space at all.
void append_value(std::string& out, const Json& v, int level, Layout layout) {
    if ((!v.is_object() && !v.is_array()) || v.empty()) {
        out += leaf_text(v, layout);
        return;
    }
    const bool object = v.is_object();
    out += object ? '{' : '[';
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first)
            out += ',';
        first = false;
        if (layout.spread) {
            out += '\n';
            append_indent(out, level + 1);
        }
        if (object) {
            out += leaf_text(Json(it.key()), layout);
            out += layout.spread ? ": " : ":";
        }
        append_value(out, it.value(), level + 1, layout);
    }
    if (layout.spread) {
        out += '\n';
        append_indent(out, level);
    }
    out += object ? '}' : ']';
}

} // namespace

Json parse_config_json(std::string_view text) {
    Json parsed;
    std::string error; // a file that cannot be read is kept as it is; the reason is not shown
    if (!read_json_text(text, parsed, error, config_number))
        return Json(Json::value_t::discarded);
    return parsed;
}

std::string config_json_text(const Json& v) {
    std::string out;
    append_value(out, v, 0, Layout{true, true});
    return out;
}

std::string compact_json_text(const Json& v) {
    std::string out;
    append_value(out, v, 0, Layout{false, false});
    return out;
}

} // namespace orvane
