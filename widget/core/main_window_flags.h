#pragma once

#include "config_rules.h"

#include <Qt>

namespace orvane {

// The main window's flags: a frameless tool window (no task-bar button), kept above other
// windows when always_on_top says so. Set at construction and again by a settings Save only, so
// a change of the file takes effect then.
Qt::WindowFlags main_window_flags(const Json& cfg);

} // namespace orvane
