/*
 * Lowers ASCII letters byte by byte, leaving every other byte unchanged whatever the locale.
 */
#include "ascii_case.h"

namespace orvane {

std::string lower_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

} // namespace orvane
