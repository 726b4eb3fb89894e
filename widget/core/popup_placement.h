#pragma once

#include "config_keys.h"

#include <QPoint>
#include <QRect>
#include <QSize>

namespace orvane {

inline constexpr long long DEFAULT_TRAY_POPUP_DX = TRAY_POPUP_DX.fallback.whole();
inline constexpr long long DEFAULT_TRAY_POPUP_DY = TRAY_POPUP_DY.fallback.whole();

// A stored popup offset as a whole number of pixels; the default when the stored value cannot
// be made one (null, a list, an object, a word or a fraction in a text), so a hand-edited
// configuration still gets a usable popup.
long long tray_popup_offset(const Json& stored, long long fallback);

// Where the tray popup's top-left corner goes: its left edge dx pixels left of the pointer and
// its bottom edge dy pixels above it, then kept 6 pixels inside the left and top edges and 6
// pixels inside QRect's inclusive right and bottom edges of the work area. The left and top
// bounds win when the work area is too small. Any offset, however large, gives a position
// inside the 32-bit range.
QPoint tray_popup_position(QPoint pointer, const QRect& work_area, QSize hint,
                           const Json& stored_dx, const Json& stored_dy);

} // namespace orvane
