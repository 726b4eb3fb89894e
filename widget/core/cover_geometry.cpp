/*
 * Derives one rectangle spanning every screen's geometry.
 */
#include "cover_geometry.h"

#include <algorithm>

namespace orvane {

QRect virtual_cover_geometry(const std::vector<QRect>& screens) {
    long long left = 1000000000, top = 1000000000;
    long long right = -1000000000, bottom = -1000000000;
    for (const QRect& g : screens) {
        left = std::min<long long>(left, g.left());
        top = std::min<long long>(top, g.top());
        right = std::max<long long>(right, g.right());
        bottom = std::max<long long>(bottom, g.bottom());
    }
    // The sentinels lie beyond any screen, so only an empty list leaves right below left.
    if (right < left || bottom < top)
        return QRect(0, 0, 800, 600);
    // right() and bottom() are inclusive, hence the +1: screens 0..1919 and 1920..3839 give a
    // width of 3840.
    return QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left + 1),
                 static_cast<int>(bottom - top + 1));
}

} // namespace orvane
