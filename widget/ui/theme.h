#pragma once
// The night theme: red on black, one application style sheet.

#include <QString>

class QFrame;

inline constexpr const char* RED = "#ff2b2b";
inline constexpr const char* RED_DARK = "#7a0000";
inline constexpr const char* BG = "#000000";
inline constexpr const char* BG2 = "#070707";
inline constexpr const char* FONT_FAMILY = "Calibri";

// The one application style sheet, built once from the colours.
extern const QString NIGHT_QSS;

// A new 1-pixel line between groups of rows.
QFrame* make_divider();
