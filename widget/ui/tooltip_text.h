#pragma once
// The tooltip of a row whose value does not fit. A service can send a value of megabytes; shown
// whole, the tooltip's layout takes seconds and its window grows past the screen. So it holds
// only the value's start, broken into lines by us rather than by the tooltip.

#include <QFont>
#include <QString>

namespace ui {

// At most this many characters of a value, the "…" that ends a cut included.
inline constexpr qsizetype MAX_TOOLTIP_CHARACTERS = 400;

// At most this many lines: a value of line breaks alone would otherwise stand taller than a
// screen even within the character bound.
inline constexpr int MAX_TOOLTIP_LINES = 12;

// No line wider than this many pixels, unless the screen is narrower.
inline constexpr int MAX_TOOLTIP_WIDTH = 400;

// The start of text as plain lines joined by '\n', each no wider than width in font as Qt lays
// it out: broken where Unicode's line-breaking rules allow (at spaces, after a hyphen or a slash,
// between ideographs but not before a closing bracket or a small kana) where a word fits, else
// inside the word (a character wider than width stands alone on its line). Line breaks in the
// text start a new line (blank lines are dropped), other control characters count as spaces, and
// runs of spaces as one; a no-break space is kept as it is. Ends in "…" when text is cut by the
// character or line bound. Every cut, whether at a bound, inside a word or before the "…", keeps
// whole characters as a reader sees them: a pair of surrogates, a letter with its accents, a
// flag's two regional indicators. Only the first MAX_TOOLTIP_CHARACTERS of text are looked at.
QString tooltip_text(const QString& text, const QFont& font, int width);

} // namespace ui
