#pragma once
// The configuration record and its file beside the executable.

#include "config_keys.h"
#include "config_rules.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvane {

// The 14 keys of CONFIG_KEYS with their defaults, in the order of the file.
Json default_config();

// The file's JSON object laid over the defaults; the defaults when the file is missing (then
// written), unreadable, not UTF-8, not JSON or not an object (then left alone, and a copy of its
// bytes kept by keep_unreadable_config, since the next write replaces it). Never fails.
Json load_or_create_config(const QString& cfg_path);

// The file's bytes, or nothing when it cannot be opened. An open that fails while the file
// exists is tried again for a moment: on Windows it fails while another widget process
// replaces the file.
std::optional<QByteArray> read_config_bytes(const QString& cfg_path);

// How many copies of broken configuration files one folder keeps at most.
inline constexpr int MAX_KEPT_COPIES = 100;

// The name of the n-th kept copy (from 1): "<file>.bad", then "<file>.bad.2", "<file>.bad.3", ...
QString kept_copy_path(const QString& cfg_path, int n);

// Keeps bytes of the configuration file at cfg_path beside it under the first free name of
// kept_copy_path, unless an earlier copy holds the same bytes. Never replaces a file; an empty
// file is not kept. A failure leaves nothing behind.
void keep_unreadable_config(const QString& cfg_path, const QByteArray& bytes);

// The record in the file's written form: two-space indentation, ASCII only with lower-case \u
// escapes, the platform's line ending, none after the closing brace.
std::string serialize_config(const Json& cfg);

// Replaces the file atomically with the whole record. Returns false on failure, which callers
// ignore: the record keeps its values for the next write. A replacement refused while another
// process has the file open (as Windows does) is tried again for a moment.
bool save_config(const QString& cfg_path, const Json& cfg);

// A stored refresh_minutes made a whole number and clamped to 1..60 however large it is; 5 when
// it is no whole number at all. The settings dialog shows this.
int clamped_refresh_minutes(const Json& stored);

// The refresh interval in minutes from refresh_minutes: 5 when it is false by the truth rule,
// else clamped_refresh_minutes.
int refresh_interval_minutes(const Json& cfg);

// The configuration file's path beside the given executable.
QString config_path_beside(const QString& executable_path);

} // namespace orvane
