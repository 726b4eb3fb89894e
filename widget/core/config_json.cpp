#include "config_json.h"

#include "json_reader.h"

#include <cmath>
#include <optional>

namespace orvane {

namespace {

// The library hands a whole number over as a double only when 64 bits do not hold it, and the
// reader gives an infinity only for a number beyond the double range: a whole number is kept as
// its digits either way. Any other number beyond the double range has no value that would be
// written back as the file held it, so the file is refused rather than changed.
std::optional<Json> config_number(const JsonNumber& n) {
    if (!n.value.is_number_float())
        return n.value;
    if (std::optional<Json> exact = exact_whole_number(n.literal))
        return exact;
    if (std::isinf(n.value.get<double>()))
        return std::nullopt;
    return n.value;
}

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
    std::string error; // a file that cannot be read is kept as it is; the reason is not shown
    if (!read_json_text(text, parsed, error, config_number))
        return Json(Json::value_t::discarded);
    return parsed;
}

std::string config_json_text(const Json& v) {
    std::string out;
    append_value(out, v, 0);
    return out;
}

} // namespace orvane
