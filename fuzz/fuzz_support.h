#pragma once
// What the fuzz targets share: reading JSON the way the program does, a UTF-8 check and a
// check that stops the run with a message libFuzzer keeps beside the crashing input.

#include "config_rules.h"
#include "json_answer.h"
#include "json_nesting.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace fuzz {

inline std::string_view bytes(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline void check(bool ok, const char* what);

// As the HTTP client reads a body: too deep a nesting or anything that is not JSON gives no
// value. Wherever the JSON library reads the text on its own, the answer reader must read it
// the same way; it differs only by reading numbers beyond the double range as infinities, and
// by reading no text with a NUL byte, which the library takes for the end of the text.
inline std::optional<orvane::Json> read_json(std::string_view text) {
    orvane::Json j;
    std::string error;
    const bool ok = orvane::read_json_answer(text, j, error);
    if (text.find('\0') != std::string_view::npos) {
        check(!ok, "a text with a NUL byte is not read");
    } else if (orvane::json_nesting_within(text)) {
        const orvane::Json plain = orvane::Json::parse(text.begin(), text.end(), nullptr, false);
        if (!plain.is_discarded())
            check(ok && j == plain, "the answer reader differs from the JSON library");
    }
    if (!ok) {
        // The text may quote the input, which may hold anything; the tag would come first.
        check(error.rfind("invalid JSON: ", 0) == 0 && error.size() > 14 &&
                  error.rfind("invalid JSON: [json.exception.", 0) != 0,
              "a failed reading says why, without the library's tag");
        return std::nullopt;
    }
    return j;
}

inline bool valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t len = b < 0x80           ? 1
                          : (b >> 5) == 0x6  ? 2
                          : (b >> 4) == 0xE  ? 3
                          : (b >> 3) == 0x1E ? 4
                                             : 0;
        if (len == 0 || i + len > s.size())
            return false;
        std::uint32_t cp = len == 1 ? b : b & (0x7F >> len);
        for (std::size_t k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        const std::uint32_t min = len == 1 ? 0 : len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

inline void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

} // namespace fuzz
