#pragma once
// Finding the newest widget release and its executable: plain logic over the file system, so it
// builds and is tested on every system. Only the message box and the process creation are left
// to the system-specific entry files.

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace launcher {

namespace fs = std::filesystem;

// Text in the system's own path encoding (UTF-16 on Windows, bytes elsewhere), so that every
// path reaches the message box and the process creation unchanged.
using native_string = fs::path::string_type;

inline constexpr const char* LAUNCHER_VERSION = "1.0.0.8";

// One place of a version number. Kept as its decimal digits without leading zeros so that a
// run longer than any machine integer still compares by value.
class VersionNumber {
public:
    VersionNumber() = default;
    // digits: one run of ASCII decimal digits, most significant first, leading zeros allowed.
    explicit VersionNumber(std::string_view digits);
    explicit VersionNumber(unsigned long long value);

    // The value in ASCII decimal ("0" for zero).
    const std::string& str() const { return _ascii; }

    friend bool operator==(const VersionNumber& a, const VersionNumber& b) {
        return a._ascii == b._ascii;
    }
    friend bool operator!=(const VersionNumber& a, const VersionNumber& b) { return !(a == b); }
    friend bool operator<(const VersionNumber& a, const VersionNumber& b) {
        if (a._ascii.size() != b._ascii.size())
            return a._ascii.size() < b._ascii.size();
        return a._ascii < b._ascii;
    }
    friend bool operator>(const VersionNumber& a, const VersionNumber& b) { return b < a; }
    friend bool operator<=(const VersionNumber& a, const VersionNumber& b) { return !(b < a); }
    friend bool operator>=(const VersionNumber& a, const VersionNumber& b) { return !(a < b); }

private:
    std::string _ascii = "0";
};

std::ostream& operator<<(std::ostream& out, const VersionNumber& n);

// A release's version: four places, compared from the first.
using VersionKey = std::array<VersionNumber, 4>;

std::string to_string(const VersionKey& key);

// The value 0..9 of a Unicode decimal digit (any script), or -1 for any other code point.
int decimal_digit_value(char32_t c);

// A file name as Unicode code points. Undecodable units become code points that are neither
// digits nor ASCII, so they never match a pattern letter or count as a digit.
std::u32string _code_points(const native_string& name);

// Matches a name against a pattern whose "*" stands for any run of characters (also an empty
// one); ASCII letters match regardless of case.
bool _matches_wildcard(std::u32string_view name, std::u32string_view pattern);

// The folder of the launcher's own executable, given that executable's full path.
fs::path _app_dir(const fs::path& executable);

// Four numbers from a dotted text: each piece of decimal digits only gives its value, any other
// piece 0; missing places are 0 and places after the fourth are dropped.
VersionKey _parse_ver_tuple(std::u32string_view v);

// The version key of a release folder from its own name: the one to four dot-separated digit
// runs that end the name after its last "_v" (lower-case v), or 0.0.0.0 when there are none.
VersionKey _version_key(const fs::path& folder);

// The release folder with the highest version key among the entries of search_dir (or no
// value). Equal keys are decided by the greater name, so the choice does not depend on the
// listing order. A folder that cannot be listed holds nothing.
std::optional<fs::path> _find_widget_folder(const fs::path& search_dir);

// The widget executable in a release folder: the file named like the folder plus ".exe", else
// the first file in listing order that matches the executable wildcard.
std::optional<fs::path> _find_widget_exe(const fs::path& widget_dir);

// The three failure messages, lines joined by "\n".
native_string _message_no_folder(const fs::path& app_dir, const fs::path& parent_dir);
native_string _message_no_exe(const fs::path& widget_dir);
native_string _message_launch_failed(const fs::path& exe, const native_string& error);

enum class Message { none, no_folder, no_exe, launch_failed };

struct Outcome {
    int exit_code = 0;
    Message message = Message::none;
    native_string text; // what the message box shows; empty when there is none
};

// Starts the widget executable detached, in its own folder and without arguments. Returns no
// value on success, else the system's description of the failure.
using StartWidget = std::function<std::optional<native_string>(const fs::path& exe)>;

// One run of the launcher from its own folder: find the release, start it, or say why not.
Outcome run(const fs::path& app_dir, const StartWidget& start);

} // namespace launcher
