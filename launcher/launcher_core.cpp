/*
 * Finds the newest widget release folder next to the launcher or one level up, then the executable
 * inside it, and starts it through a callback. `run` tries `_find_widget_folder` in the launcher's
 * folder and then its parent, passes the winner to `_find_widget_exe`, and then calls the start
 * callback. Each of the three failures becomes an `Outcome` with exit code 1 and a message text.
 * File names are first turned into code points by `_code_points`, so wildcard matching and digit
 * reading work the same on UTF-16 and byte paths. Version places stay digit strings, so
 * arbitrarily long numbers still compare by value.
 */
#include "launcher_core.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <system_error>

namespace launcher {

namespace {

// `decimal_digit_value` reads each entry as the first of ten consecutive digit code points and
// searches the table with `upper_bound`, so the entries must be in ascending order.
constexpr char32_t DIGIT_ZEROS[] = {
#include "unicode_digits.inc"
};

constexpr std::u32string_view FOLDER_PATTERN = U"de_ridero_rezuziz_adizov_Win_x64_v*";
constexpr std::u32string_view EXE_PATTERN = U"de_ridero_rezuziz_adizov*_Win_x64_v*.exe";

// Stands for every unit that does not decode: not a digit, not ASCII, matches no pattern letter.
constexpr char32_t UNDECODABLE = 0xFFFD;

// Widens each byte to one native unit, so only ASCII text comes through unchanged on UTF-16
// systems.
native_string native(const char* ascii) {
    return native_string(ascii, ascii + std::strlen(ascii));
}

// Only the overload of the system's path encoding is used.
[[maybe_unused]] std::u32string decode(const std::string& s) {
    // UTF-8 decoding. Any bad lead byte, truncated or overlong sequence, value above 0x10FFFF or
    // surrogate yields one U+FFFD and advances a single byte, so the next bytes are retried as
    // fresh starts. "\xC3\xA9" gives U+00E9; "\xC3A" gives U+FFFD then 'A'; "\xC0\x80" gives two
    // U+FFFD.
    std::u32string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        std::size_t len = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2, cp = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3, cp = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4, cp = b & 0x07, min = 0x10000;
        }
        // A length of 0 means a continuation byte or a byte from 0xF8 up, neither of which can
        // start a sequence.
        bool ok = len != 0 && i + len <= s.size();
        for (std::size_t k = 1; ok && k < len; ++k) {
            const unsigned char c = static_cast<unsigned char>(s[i + k]);
            ok = (c & 0xC0) == 0x80;
            cp = (cp << 6) | (c & 0x3F);
        }
        ok = ok && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (ok) {
            out.push_back(cp);
            i += len;
        } else {
            out.push_back(UNDECODABLE);
            ++i;
        }
    }
    return out;
}

[[maybe_unused]] std::u32string decode(const std::wstring& s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char32_t u = static_cast<char16_t>(s[i]);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size()) {
            const char32_t low = static_cast<char16_t>(s[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Combines a surrogate pair, for example D83D DE00 into 0x10000 + (0x3D << 10) +
                // 0x200 = 0x1F600.
                out.push_back(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        // A lone surrogate stays itself: it is neither a digit nor a pattern letter.
        out.push_back(u);
    }
    return out;
}

char32_t fold_ascii(char32_t c) {
    return (c >= U'A' && c <= U'Z') ? c + (U'a' - U'A') : c;
}

// One to four runs of decimal digits separated by single dots, and nothing else.
bool is_dotted_version(std::u32string_view text) {
    int runs = 0;
    std::size_t i = 0;
    while (true) {
        const std::size_t start = i;
        while (i < text.size() && decimal_digit_value(text[i]) >= 0)
            ++i;
        if (i == start)
            return false;
        ++runs;
        if (i == text.size())
            return runs <= 4;
        if (text[i] != U'.' || runs == 4)
            return false;
        ++i;
    }
}

// Entries of a folder in listing order; a folder that cannot be listed holds nothing, and a
// listing that breaks off keeps what it had.
template <typename Visit> void for_each_entry(const fs::path& dir, Visit visit) {
    // The error_code overloads keep listing failures from throwing. A visitor returning false
    // stops the listing early.
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec)
        return;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            return;
        if (!visit(it->path().filename()))
            return;
    }
}

} // namespace

VersionNumber::VersionNumber(std::string_view digits) {
    // Strips leading zeros, so "007" becomes "7". Empty or all-zero text keeps the default "0",
    // which makes "" and "000" equal to zero.
    const std::size_t first = digits.find_first_not_of('0');
    if (first != std::string_view::npos)
        _ascii.assign(digits.substr(first));
}

VersionNumber::VersionNumber(unsigned long long value)
    : _ascii(std::to_string(value)) {}

std::ostream& operator<<(std::ostream& out, const VersionNumber& n) {
    return out << n.str();
}

std::string to_string(const VersionKey& key) {
    return key[0].str() + "." + key[1].str() + "." + key[2].str() + "." + key[3].str();
}

int decimal_digit_value(char32_t c) {
    // `upper_bound` finds the first table entry above c, so the entry before it is the nearest
    // zero not above c. For such an entry z, z + 7 gives 7 and z + 12 gives -1. A c below the
    // first entry has no zero at all.
    const auto* after = std::upper_bound(std::begin(DIGIT_ZEROS), std::end(DIGIT_ZEROS), c);
    if (after == std::begin(DIGIT_ZEROS))
        return -1;
    const char32_t offset = c - *(after - 1);
    return offset < 10 ? static_cast<int>(offset) : -1;
}

std::u32string _code_points(const native_string& name) {
    // Overloads pick the decoder of the system's path encoding.
    return decode(name);
}

// Greedy matching that backtracks only to the latest star. `star` remembers where it is and
// `resume` the name position it was last tried from; on a mismatch the star takes one more
// character. For "ab.exe" against "*.exe", the '.' fails at 'a' and at 'b', then matches from
// position 2. Only ASCII letters fold; other code points must be equal.
bool _matches_wildcard(std::u32string_view name, std::u32string_view pattern) {
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t star = std::u32string_view::npos;
    std::size_t resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == U'*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && fold_ascii(pattern[p]) == fold_ascii(name[n])) {
            ++p;
            ++n;
        } else if (star != std::u32string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Trailing stars may match nothing, so an empty name matches "" or any all-star pattern.
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size();
}

fs::path _app_dir(const fs::path& executable) {
    return executable.parent_path();
}

VersionKey _parse_ver_tuple(std::u32string_view v) {
    VersionKey key;
    std::size_t place = 0;
    std::size_t start = 0;
    while (place < key.size()) {
        // `min` turns a missing dot (`npos`) into the end of the text, so the last piece runs to
        // the end.
        const std::size_t dot = std::min(v.find(U'.', start), v.size());
        const std::u32string_view piece = v.substr(start, dot - start);
        std::string ascii;
        for (const char32_t c : piece) {
            const int d = decimal_digit_value(c);
            if (d < 0) {
                ascii.clear();
                break;
            }
            ascii.push_back(static_cast<char>('0' + d));
        }
        key[place++] = VersionNumber(ascii);
        if (dot == v.size())
            break;
        start = dot + 1;
    }
    return key;
}

VersionKey _version_key(const fs::path& folder) {
    const std::u32string name = _code_points(folder.filename().native());
    // Only the last "_v" can start a match: everything after it must be digits and dots.
    const std::size_t at = name.rfind(U"_v");
    if (at == std::u32string::npos)
        return {};
    const std::u32string_view tail = std::u32string_view(name).substr(at + 2);
    return is_dotted_version(tail) ? _parse_ver_tuple(tail) : VersionKey{};
}

std::optional<fs::path> _find_widget_folder(const fs::path& search_dir) {
    std::optional<fs::path> best_name;
    VersionKey best_key;
    for_each_entry(search_dir, [&](const fs::path& name) {
        if (!_matches_wildcard(_code_points(name.native()), FOLDER_PATTERN))
            return true;
        std::error_code ec;
        // An entry whose type cannot be read counts as no directory and is skipped.
        if (!fs::is_directory(search_dir / name, ec))
            return true;
        const VersionKey key = _version_key(name);
        // The first match always wins; after that, a higher key or an equal key with a greater
        // native name replaces it, so the listing order never changes the result.
        if (!best_name || key > best_key ||
            (key == best_key && name.native() > best_name->native())) {
            best_name = name;
            best_key = key;
        }
        return true;
    });
    if (!best_name)
        return std::nullopt;
    return search_dir / *best_name;
}

std::optional<fs::path> _find_widget_exe(const fs::path& widget_dir) {
    std::error_code ec;
    // The preferred name is checked before any listing. The fallback keeps the first matching
    // regular file and stops the listing by returning false.
    const fs::path preferred = widget_dir / (widget_dir.filename().native() + native(".exe"));
    if (fs::is_regular_file(preferred, ec))
        return preferred;
    std::optional<fs::path> found;
    for_each_entry(widget_dir, [&](const fs::path& name) {
        if (!_matches_wildcard(_code_points(name.native()), EXE_PATTERN))
            return true;
        std::error_code file_ec;
        if (!fs::is_regular_file(widget_dir / name, file_ec))
            return true;
        found = widget_dir / name;
        return false;
    });
    return found;
}

native_string _message_no_folder(const fs::path& app_dir, const fs::path& parent_dir) {
    return native("Could not find the widget folder.\n"
                  "\n"
                  "Expected a folder like:\n"
                  "  de_ridero_rezuziz_adizov_Win_x64_v1.0.0.8\n"
                  "\n"
                  "Search locations:\n"
                  "  ") +
           app_dir.native() + native("\n  ") + parent_dir.native();
}

native_string _message_no_exe(const fs::path& widget_dir) {
    return native("Could not find the widget EXE inside:\n") + widget_dir.native();
}

native_string _message_launch_failed(const fs::path& exe, const native_string& error) {
    return native("Failed to launch:\n") + exe.native() + native("\n\n") + error;
}

Outcome run(const fs::path& app_dir, const StartWidget& start) {
    const fs::path parent_dir = app_dir.parent_path();
    std::optional<fs::path> folder = _find_widget_folder(app_dir);
    // The parent is searched only when the launcher's own folder has no release, so a release
    // there wins even over a higher version in the parent.
    if (!folder)
        folder = _find_widget_folder(parent_dir);
    if (!folder)
        return {1, Message::no_folder, _message_no_folder(app_dir, parent_dir)};

    const std::optional<fs::path> exe = _find_widget_exe(*folder);
    if (!exe)
        return {1, Message::no_exe, _message_no_exe(*folder)};

    // The start callback runs only after both searches succeed; any description it returns becomes
    // the launch-failed message.
    if (const std::optional<native_string> error = start(*exe))
        return {1, Message::launch_failed, _message_launch_failed(*exe, *error)};
    return {0, Message::none, {}};
}

} // namespace launcher
