/*
 * Restores a saved window corner. Each stored coordinate must be a whole number within int range.
 * A point inside any work area is used as it is; otherwise it is clamped into the primary work
 * area with a 10-pixel margin.
 */
#include "window_position.h"

#include <algorithm>
#include <limits>

namespace orvane {

namespace {

std::optional<int> coordinate(const Json& v) {
    if (v.is_null())
        return std::nullopt;
    const auto n = whole_number(v);
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*n);
}

} // namespace

std::optional<QPoint> restored_window_position(const Json& stored_x, const Json& stored_y,
                                               const std::vector<QRect>& work_areas,
                                               const QRect& primary_work_area, QSize window) {
    const auto x = coordinate(stored_x);
    const auto y = coordinate(stored_y);
    if (!x || !y || work_areas.empty())
        return std::nullopt;
    // Only the top-left corner is tested, so a restored window can still run past a work area's
    // right or bottom edge.
    for (const QRect& g : work_areas) {
        if (g.left() <= *x && *x <= g.right() && g.top() <= *y && *y <= g.bottom())
            return QPoint(*x, *y);
    }
    const QRect& g = primary_work_area;
    // The sums run in long long, so edges near the int limits cannot overflow. In a
    // (0,0)-(1919,1079) area with a 400-wide window, x = 5000 becomes 1509; the left bound wins
    // when the area is too small.
    const long long cx = std::max<long long>(
        g.left() + 10LL,
        std::min<long long>(*x, g.right() - static_cast<long long>(window.width()) - 10));
    const long long cy = std::max<long long>(
        g.top() + 10LL,
        std::min<long long>(*y, g.bottom() - static_cast<long long>(window.height()) - 10));
    return QPoint(static_cast<int>(cx), static_cast<int>(cy));
}

} // namespace orvane
