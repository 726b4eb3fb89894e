#include "popup_placement.h"

#include <algorithm>
#include <limits>

namespace orvane {

namespace {

// Far beyond any screen, yet small enough that every sum below stays well inside 64 bits.
// Limiting an offset to it never changes the clamped result: the unclamped position is then
// outside the 32-bit range either way.
constexpr long long OFFSET_LIMIT = 1LL << 40;

long long clamp_axis(long long want, long long low_edge, long long high_edge, long long extent) {
    const long long upper = high_edge - extent - 6;
    return std::max(low_edge + 6, std::min(want, upper));
}

int to_int(long long v) {
    return static_cast<int>(
        std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

long long tray_popup_offset(const Json& stored, long long fallback) {
    const auto n = whole_number(stored);
    return n ? *n : fallback;
}

QPoint tray_popup_position(QPoint pointer, const QRect& work_area, QSize hint,
                           const Json& stored_dx, const Json& stored_dy) {
    const long long dx = std::clamp(tray_popup_offset(stored_dx, DEFAULT_TRAY_POPUP_DX),
                                    -OFFSET_LIMIT, OFFSET_LIMIT);
    const long long dy = std::clamp(tray_popup_offset(stored_dy, DEFAULT_TRAY_POPUP_DY),
                                    -OFFSET_LIMIT, OFFSET_LIMIT);
    const long long w = hint.width();
    const long long h = hint.height();
    const long long x = clamp_axis(pointer.x() - dx, work_area.left(), work_area.right(), w);
    const long long y = clamp_axis(pointer.y() - dy - h, work_area.top(), work_area.bottom(), h);
    return QPoint(to_int(x), to_int(y));
}

} // namespace orvane
