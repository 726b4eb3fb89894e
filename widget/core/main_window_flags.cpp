/*
 * Builds the main window's flags from the configuration, adding stay-on-top when stays_on_top(cfg)
 * holds.
 */
#include "main_window_flags.h"

#include "config_keys.h"

namespace orvane {

Qt::WindowFlags main_window_flags(const Json& cfg) {
    Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::Tool;
    if (stays_on_top(cfg))
        flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

} // namespace orvane
