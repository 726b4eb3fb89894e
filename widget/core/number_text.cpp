#include "number_text.h"

#include "ascii_case.h"
#include "config_rules.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace orvane {

namespace {

// Copies a run of digits with single underscores between digits into out; returns the count
// of digits, or -1 when an underscore is misplaced.
int digit_run(std::string_view s, std::size_t& i, std::string& out) {
    int digits = 0;
    while (i < s.size()) {
        if (is_digit(s[i])) {
            out += s[i++];
            ++digits;
        } else if (s[i] == '_' && digits > 0 && i + 1 < s.size() && is_digit(s[i + 1])) {
            ++i;
        } else {
            break;
        }
    }
    return digits;
}

// Whether a number too large or too small for a double is too large: its size is at least 1
// exactly when its first significant digit stands at or left of the units place, the written
// exponent included. digits are the number's digits without the point, the first int_digits of
// them before it; exponent is the exponent's digits with an optional sign.
bool too_large_for_a_double(std::string_view digits, std::size_t int_digits,
                            std::string_view exponent) {
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string_view::npos)
        return false; // zero
    // How many places left of the units place the first significant digit stands.
    const long long place = static_cast<long long>(int_digits) - 1 - static_cast<long long>(first);
    // No text is long enough for its digits to outweigh an exponent of this size, so a larger
    // one counts as this one.
    constexpr long long EXPONENT_BOUND = 1'000'000'000'000'000LL;
    bool negative = false;
    std::size_t i = 0;
    if (i < exponent.size() && (exponent[i] == '+' || exponent[i] == '-'))
        negative = exponent[i++] == '-';
    long long e = 0;
    for (; i < exponent.size() && e < EXPONENT_BOUND; ++i)
        e = e * 10 + (exponent[i] - '0');
    return place + (negative ? -e : e) >= 0;
}

} // namespace

std::optional<double> parse_number_text(std::string_view text) {
    const std::string t = trimmed(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    const std::string word = lower_ascii(std::string_view(t).substr(i));
    if (word == "nan")
        return std::numeric_limits<double>::quiet_NaN();
    if (word == "inf" || word == "infinity")
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();

    // The number without underscores: its digits, where the point stands, and the exponent.
    std::string digits;
    const int int_digits = digit_run(t, i, digits);
    const bool point = i < t.size() && t[i] == '.';
    if (point)
        ++i;
    const int frac_digits = point ? digit_run(t, i, digits) : 0;
    if (int_digits + frac_digits == 0)
        return std::nullopt;
    std::string exponent;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            exponent += t[i++];
        if (digit_run(t, i, exponent) == 0)
            return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;
    const auto int_end = static_cast<std::size_t>(int_digits);
    const std::string plain = digits.substr(0, int_end) + (point ? "." : "") +
                              digits.substr(int_end) + (exponent.empty() ? "" : "e" + exponent);

    double value = 0.0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (end != plain.data() + plain.size())
        return std::nullopt;
    if (ec == std::errc::result_out_of_range)
        value = too_large_for_a_double(digits, int_end, exponent)
                    ? std::numeric_limits<double>::infinity()
                    : 0.0;
    else if (ec != std::errc())
        return std::nullopt;
    return negative ? -value : value;
}

std::string shortest_number_text(double value) {
    if (!std::isfinite(value))
        return "null";
    std::string out = std::signbit(value) ? "-" : "";
    value = std::fabs(value);
    if (value == 0.0)
        return out + "0.0";
    // The shortest digits that read back exactly, as d.ddde±x.
    char buf[64];
    const auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    if (ec != std::errc())
        return "null";
    const std::string_view sci(buf, static_cast<std::size_t>(end - buf));
    const std::size_t e = sci.find('e');
    std::string digits(sci.substr(0, e));
    if (digits.size() > 1)
        digits.erase(1, 1); // the point
    int exponent = 0;
    std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(),
                    exponent);
    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1; // where the point goes, counted from the first digit
    constexpr int MIN_EXP = -4;
    constexpr int MAX_EXP = 15;
    if (k <= n && n <= MAX_EXP)
        return out + digits + std::string(static_cast<std::size_t>(n - k), '0') + ".0";
    if (0 < n && n <= MAX_EXP)
        return out + digits.substr(0, static_cast<std::size_t>(n)) + "." +
               digits.substr(static_cast<std::size_t>(n));
    if (MIN_EXP < n && n <= 0)
        return out + "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
    out += digits.substr(0, 1);
    if (k > 1)
        out += "." + digits.substr(1);
    const int shown = n - 1;
    const std::string magnitude = std::to_string(shown < 0 ? -shown : shown);
    return out + (shown < 0 ? "e-" : "e+") + (magnitude.size() < 2 ? "0" : "") + magnitude;
}

} // namespace orvane
