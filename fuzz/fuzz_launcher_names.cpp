// The launcher's reading of file names from any bytes: the version key, the decoding and the
// wildcard match. The input is a name, optionally followed by a line break and a pattern.
#include "launcher_core.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Stops at the first failed condition and prints its description to standard error, so libFuzzer
// keeps the input that caused it.
void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

// Lowers only ASCII capitals, the same rule the matcher uses, so both sides agree that other
// letters match only themselves.
char32_t fold(char32_t c) {
    return (c >= U'A' && c <= U'Z') ? c + (U'a' - U'A') : c;
}

// The plain table form of the same match, to hold the fast one to.
bool reference_match(std::u32string_view name, std::u32string_view pattern) {
    // `row[n]` tells whether the pattern read so far matches the first n name characters. `row[0]`
    // starts true because an empty pattern matches the empty prefix.
    std::vector<char> row(name.size() + 1, 0), next(name.size() + 1, 0);
    row[0] = 1;
    for (const char32_t p : pattern) {
        next.assign(name.size() + 1, 0);
        for (std::size_t n = 0; n <= name.size(); ++n) {
            // A star either matches nothing (`row[n]`) or takes one more character (`next[n -
            // 1]`). With name "ab" and pattern "*", every entry becomes true.
            if (p == U'*')
                next[n] = row[n] || (n > 0 && next[n - 1]);
            else
                next[n] = n > 0 && row[n - 1] && fold(p) == fold(name[n - 1]);
        }
        row.swap(next);
    }
    return row[name.size()] != 0;
}

std::u32string ascii32(const std::string& s) {
    return std::u32string(s.begin(), s.end());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    // Without a line break the whole input is the name and the pattern stays empty.
    const std::size_t brk = input.find('\n');
    const std::string name = input.substr(0, brk);
    const std::string pattern = brk == std::string::npos ? std::string() : input.substr(brk + 1);

    const std::u32string cps = launcher::_code_points(name);
    // Each decoded code point consumes at least one byte, invalid bytes included.
    check(cps.size() <= name.size(), "no more code points than bytes");
    for (const char32_t c : cps) {
        const int d = launcher::decimal_digit_value(c);
        check(d >= -1 && d <= 9, "a digit value is 0..9 or none");
    }

    const launcher::VersionKey key = launcher::_version_key(launcher::fs::path(name));
    check(!(key < key) && key == key, "a key equals itself");
    // `to_string` writes no leading zeros, so reading its text back must give the same four
    // places.
    check(launcher::_parse_ver_tuple(ascii32(launcher::to_string(key))) == key,
          "a key's text reads back to the key");
    check(launcher::_parse_ver_tuple(cps).size() == 4, "four places");

    check(launcher::_matches_wildcard(cps, U"*"), "a lone star matches every name");
    check(launcher::_matches_wildcard(cps, cps), "a name matches itself");
    const std::u32string pat = launcher::_code_points(pattern);
    // The bound keeps the table form, whose cost grows with name length times pattern length, fast
    // per input.
    if (cps.size() <= 256 && pat.size() <= 256)
        check(launcher::_matches_wildcard(cps, pat) == reference_match(cps, pat),
              "the match agrees with the table form");
    (void)launcher::_matches_wildcard(cps, U"de_ridero_rezuziz_adizov_Win_x64_v*");
    (void)launcher::_matches_wildcard(cps, U"de_ridero_rezuziz_adizov*_Win_x64_v*.exe");
    return 0;
}
