#pragma once
// The night theme: red on black, one application style sheet.

#include <QFont>
#include <QString>

class QFrame;

namespace ui {

inline constexpr const char* RED = "#ff2b2b";
inline constexpr const char* RED_DARK = "#7a0000";
inline constexpr const char* BG = "#000000";
inline constexpr const char* BG2 = "#070707";
inline constexpr const char* FONT_FAMILY = "Calibri";

// The rows' values are drawn in this font, and so is every tooltip: the style sheet's rules for
// both are written from FONT_FAMILY and these, and a cut row's tooltip lines are measured in
// row_value_font().
inline constexpr int VALUE_POINT_SIZE = 12;
inline constexpr QFont::Weight VALUE_WEIGHT = QFont::Medium;

QFont row_value_font();

// The one application style sheet, built once from the colours.
extern const QString NIGHT_QSS;

// A new 1-pixel line between groups of rows.
QFrame* make_divider();

} // namespace ui
