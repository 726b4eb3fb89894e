#pragma once
// The tooltip of a row whose value does not fit. A service can send a value of megabytes; shown
// whole, the tooltip's layout takes seconds and its window grows past the screen. So it holds
// only the value's start, broken into lines by us rather than by the tooltip.

#include <QFontMetrics>
#include <QString>

namespace ui {

// At most this many characters of a value, the "…" that ends a cut included.
inline constexpr qsizetype MAX_TOOLTIP_CHARACTERS = 400;

// At most this many lines: a value of line breaks alone would otherwise stand taller than a
// screen even within the character bound.
inline constexpr int MAX_TOOLTIP_LINES = 12;

// No line wider than this many pixels, unless the screen is narrower.
inline constexpr int MAX_TOOLTIP_WIDTH = 400;

// The start of text as plain lines joined by '\n', each no wider than width as fm measures it:
// broken at spaces where a word fits, else inside the word (a character wider than width stands
// alone on its line). Line breaks in the text start a new line (blank lines are dropped), other
// control characters count as spaces, and runs of spaces as one. Ends in "…" when text is cut by
// the character or line bound. Every cut, whether at a bound, inside a word or before the "…",
// keeps whole characters as a reader sees them: a pair of surrogates, a letter with its accents,
// a flag's two regional indicators. Only the first MAX_TOOLTIP_CHARACTERS of text are looked at.
QString tooltip_text(const QString& text, const QFontMetrics& fm, int width);

} // namespace ui
