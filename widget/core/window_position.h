#pragma once

#include "config_rules.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>
#include <vector>

namespace orvane {

// Where the main window goes at start from the stored window_x and window_y: unchanged when
// the corner lies in a screen's work area, else pulled into the primary work area with a
// margin. No value when nothing is stored, a value is not a whole 32-bit coordinate, or there
// is no screen (then the window stays where the system puts it).
std::optional<QPoint> restored_window_position(const Json& stored_x, const Json& stored_y,
                                               const std::vector<QRect>& work_areas,
                                               const QRect& primary_work_area, QSize window);

} // namespace orvane
