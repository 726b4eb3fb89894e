#include "tooltip_text.h"

#include <QFontMetrics>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>

namespace ui {

namespace {

const QChar ELLIPSIS(0x2026);

bool breaks_line(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\v') ||
           c == QLatin1Char('\f') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// Where the last character of text as a reader sees it begins: a pair of surrogates, a letter
// with its accents and a flag's two regional indicators are each one character.
qsizetype last_character_start(const QString& text) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.toEnd();
    return std::max<qsizetype>(graphemes.toPreviousBoundary(), 0);
}

// The start of text within the character bound, its "…" included. Whether a place parts two
// characters depends on what follows it, so the bound's last place is judged with the
// character after it in view, and that character itself is left for the "…".
QString bounded(const QString& text) {
    if (text.size() <= MAX_TOOLTIP_CHARACTERS)
        return text;
    const QString start = text.left(MAX_TOOLTIP_CHARACTERS);
    return start.left(last_character_start(start)) + ELLIPSIS;
}

// The text's lines, each with its words parted by one space: a tab or another control character
// separates words like a space does. Only the ASCII space folds; a no-break space is part of a
// word.
QStringList paragraphs(const QString& text) {
    QStringList out;
    QString line;
    const auto end_line = [&] {
        const QString folded =
            line.split(QLatin1Char(' '), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        if (!folded.isEmpty())
            out.append(folded);
        line.clear();
    };
    for (const QChar c : text) {
        if (breaks_line(c))
            end_line();
        else if (c.category() == QChar::Other_Control)
            line += QLatin1Char(' ');
        else
            line += c;
    }
    end_line();
    return out;
}

// A space that the layout lets hang past a line's end where it breaks the line there, an
// ideographic space or an em space as much as the ASCII one. Dropped, so that it cannot widen
// the tooltip; the no-break spaces never break a line, and stay.
bool hangs(QChar c) {
    return c.isSpace() && c != QChar::Nbsp && c != QChar(0x2007) && c != QChar(0x202F);
}

// Adds paragraph's lines as Qt lays it out in width, until lines holds one more than the bound,
// which tells that the text goes on past it.
void wrap_into(QStringList& lines, const QString& paragraph, const QFont& font, int width) {
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid() && lines.size() <= MAX_TOOLTIP_LINES;
         line = layout.createLine()) {
        line.setLineWidth(width);
        QString text = paragraph.mid(line.textStart(), line.textLength());
        while (!text.isEmpty() && hangs(text.back()))
            text.chop(1);
        lines.append(text);
    }
    layout.endLayout();
}

} // namespace

QString tooltip_text(const QString& text, const QFont& font, int width) {
    width = std::max(width, 1);
    QStringList lines;
    for (const QString& paragraph : paragraphs(bounded(text))) {
        wrap_into(lines, paragraph, font, width);
        if (lines.size() > MAX_TOOLTIP_LINES)
            break;
    }
    if (lines.size() > MAX_TOOLTIP_LINES) {
        lines.resize(MAX_TOOLTIP_LINES);
        QString& last = lines.back();
        // The line with its "…" when that fits, else its start that leaves room for one: the
        // eliding gives back whole characters.
        if (!last.endsWith(ELLIPSIS))
            last = QFontMetrics(font).elidedText(last + ELLIPSIS, Qt::ElideRight, width);
        // A width too narrow for the "…" itself still shows that the text goes on.
        if (!last.endsWith(ELLIPSIS))
            last = ELLIPSIS;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace ui
