#pragma once

#include "config_rules.h"
#include "temp_folder.h"

// The configuration file "cfg.json" in dir with the given members laid over the defaults,
// written before a window starts.
QString write_config(const TempFolder& dir, const orvane::Json& members);

// A file of the tests' data folder, byte for byte.
QByteArray golden(const char* name);

// A configuration file of the tests' data folder, with the line ends this system writes.
QByteArray golden_config(const char* name);

// A file's JSON, discarded when it does not parse.
orvane::Json read_json(const QString& path);
