#pragma once
// How every reader of the configuration record (and of the services' answers) takes a value.
// The record is never validated on load, so each reader applies these rules at the point of use.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

using Json = nlohmann::ordered_json;

// A number of the file that no 64-bit integer or double holds as written, kept as the literal
// the file held: a whole number beyond the 64-bit range (read as a double it would be written
// back changed) or any number beyond the double range (which the library refuses). It is a
// binary value of a subtype of its own, so that the record stays one Json; the rules below take
// a whole number as the number it is and any other such literal as an infinity of its sign.
inline constexpr std::uint64_t EXACT_NUMBER_SUBTYPE = 0x7768;

// The literal kept exactly, as it stands. The caller has checked that it is a JSON number.
Json exact_number(std::string_view literal);

// Whether a JSON number literal is a whole number: an optional '-' and digits only.
bool is_whole_number_literal(std::string_view literal);

// The literal of an exact number, its '-' included; nothing for any other value.
std::optional<std::string_view> exact_number_text(const Json& v);

// null, false, 0, "", [] and {} are false; every other value is true (the text "false" too).
bool truth_value(const Json& v);

// A number truncated toward zero, true/false as 1/0, or a text holding a whole decimal number
// (optional sign, white space around it), or an exact number. Anything else gives no value.
// Values beyond the 64-bit range saturate by their sign instead of overflowing.
std::optional<long long> whole_number(const Json& v);

// A copy of the value of key in cfg, or fallback when the key is missing (a null value is
// kept). A copy, so that a temporary fallback never leaves a dangling reference.
Json value_or(const Json& cfg, const char* key, const Json& fallback);

// The text form of a stored coordinate: a text as it stands, null as "", anything else as its
// compact JSON text (see compact_json_text), so a number is in its shortest decimal form and an
// exact number is its literal. Not trimmed.
std::string coordinate_text(const Json& v);

// White space trimmed from both ends.
std::string trimmed(std::string_view s);

} // namespace orvane
