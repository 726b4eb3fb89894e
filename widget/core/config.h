#pragma once
// The configuration record and its file beside the executable.

#include "config_rules.h"

#include <QString>

namespace orvane {

// The 14 keys with their defaults, in the order of the file.
Json default_config();

// The file's JSON object laid over the defaults; the defaults when the file is missing (then
// written), unreadable, not UTF-8, not JSON or not an object (then left alone). Never fails.
Json load_or_create_config(const QString& cfg_path);

// The record in the file's written form: two-space indentation, ASCII only with lower-case \u
// escapes, the platform's line ending, none after the closing brace.
std::string serialize_config(const Json& cfg);

// Replaces the file atomically with the whole record. Returns false on failure, which callers
// ignore: the record keeps its values for the next write.
bool save_config(const QString& cfg_path, const Json& cfg);

// The refresh interval in minutes from refresh_minutes: 5 when it is false by the truth rule
// or not a whole number, else that number clamped to 1..60.
int refresh_interval_minutes(const Json& cfg);

// The configuration file's path beside the given executable.
QString config_path_beside(const QString& executable_path);

} // namespace orvane
