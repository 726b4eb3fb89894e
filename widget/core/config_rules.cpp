/*
 * Implements the reading rules that every reader of the record shares. Exact numbers are binary
 * values tagged with EXACT_NUMBER_SUBTYPE and are read back through their literal. truth_value and
 * whole_number give each JSON type one meaning without throwing. value_or, coordinate_text and
 * trimmed supply the copy, text form and trimming that the key readers build on.
 */
#include "config_rules.h"

#include "config_json.h"

#include <cctype>
#include <cmath>
#include <limits>

namespace orvane {

bool is_whole_number_literal(std::string_view literal) {
    // An empty literal and a lone "-" leave no digits and are refused; "-12" passes, while "1.0"
    // and "1e3" do not.
    const std::size_t first_digit = !literal.empty() && literal[0] == '-' ? 1 : 0;
    if (first_digit == literal.size())
        return false;
    for (std::size_t i = first_digit; i < literal.size(); ++i) {
        if (literal[i] < '0' || literal[i] > '9')
            return false;
    }
    return true;
}

Json exact_number(std::string_view literal) {
    return Json::binary(Json::binary_t::container_type(literal.begin(), literal.end()),
                        EXACT_NUMBER_SUBTYPE);
}

std::optional<std::string_view> exact_number_text(const Json& v) {
    if (!v.is_binary())
        return std::nullopt;
    const Json::binary_t& b = v.get_binary();
    // A binary value of another subtype, or of none, is not an exact number.
    if (!b.has_subtype() || b.subtype() != EXACT_NUMBER_SUBTYPE)
        return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(b.data()), b.size());
}

bool truth_value(const Json& v) {
    switch (v.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return false;
    case Json::value_t::boolean:
        return v.get<bool>();
    case Json::value_t::number_integer:
        return v.get<long long>() != 0;
    case Json::value_t::number_unsigned:
        return v.get<unsigned long long>() != 0;
    case Json::value_t::number_float:
        return v.get<double>() != 0.0;
    case Json::value_t::string:
        return !v.get_ref<const std::string&>().empty();
    case Json::value_t::array:
    case Json::value_t::object:
        return !v.empty();
    case Json::value_t::binary:
        return true; // an exact number lies beyond the 64-bit or the double range, never at 0
    }
    return true;
}

namespace {

constexpr long long LL_MAX = std::numeric_limits<long long>::max();
constexpr long long LL_MIN = std::numeric_limits<long long>::min();

bool is_space(char c) {
    // The cast keeps bytes above 127 from reaching isspace as negative values, which it does not
    // accept.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::optional<long long> whole_from_text(std::string_view s) {
    const std::string t = trimmed(s);
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    // Text that is empty after trimming, or a sign alone, gives no value.
    if (i == t.size())
        return std::nullopt;
    long long value = 0;
    bool saturated = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        const int digit = c - '0';
        if (!saturated) {
            // Accumulate negatively so that the full range down to LL_MIN fits.
            if (value < (LL_MIN + digit) / 10)
                saturated = true;
            else
                value = value * 10 - digit;
        }
    }
    // Once the next digit would pass LL_MIN, later digits are still checked but no longer added,
    // so "99999999999999999999" gives LL_MAX.
    if (saturated)
        return negative ? LL_MIN : LL_MAX;
    if (negative)
        return value;
    // "9223372036854775808" sums to exactly LL_MIN, which has no positive form, so without a '-'
    // it becomes LL_MAX.
    return value == LL_MIN ? LL_MAX : -value;
}

} // namespace

std::optional<long long> whole_number(const Json& v) {
    switch (v.type()) {
    case Json::value_t::boolean:
        return v.get<bool>() ? 1 : 0;
    case Json::value_t::number_integer:
        return v.get<long long>();
    case Json::value_t::number_unsigned: {
        const auto u = v.get<unsigned long long>();
        // 18446744073709551615, and every other unsigned value above LL_MAX, saturates to LL_MAX.
        return u > static_cast<unsigned long long>(LL_MAX) ? LL_MAX : static_cast<long long>(u);
    }
    case Json::value_t::number_float: {
        const double d = std::trunc(v.get<double>());
        if (std::isnan(d))
            return std::nullopt;
        // 9.2233720368547758e18 is 2^63 as a double, one above LL_MAX, so larger values and
        // +infinity saturate here before the cast; -2^63 is LL_MIN exactly. 2.7 and -2.7 arrive
        // here truncated to 2 and -2.
        if (d >= 9.2233720368547758e18)
            return LL_MAX;
        if (d <= -9.2233720368547758e18)
            return LL_MIN;
        return static_cast<long long>(d);
    }
    case Json::value_t::string:
        return whole_from_text(v.get_ref<const std::string&>());
    case Json::value_t::binary: {
        const auto literal = exact_number_text(v);
        if (!literal)
            return std::nullopt;
        if (is_whole_number_literal(*literal))
            return whole_from_text(*literal);
        // Beyond the double range: an infinity, truncated like any other number.
        return literal->front() == '-' ? LL_MIN : LL_MAX;
    }
    default:
        return std::nullopt;
    }
}

Json value_or(const Json& cfg, const char* key, const Json& fallback) {
    // A record that is not an object, such as a discarded parse, reads as if every key were
    // missing.
    if (!cfg.is_object())
        return fallback;
    const auto it = cfg.find(key);
    return it == cfg.end() ? fallback : *it;
}

std::string coordinate_text(const Json& v) {
    if (v.is_string())
        return v.get<std::string>();
    if (v.is_null())
        return {};
    return compact_json_text(v);
}

std::string trimmed(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && is_space(s[b]))
        ++b;
    while (e > b && is_space(s[e - 1]))
        --e;
    return std::string(s.substr(b, e - b));
}

} // namespace orvane
