#include "tooltip_text.h"

#include <QStringList>
#include <QTextBoundaryFinder>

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

// The text's lines, each as its words: a tab or another control character separates words
// like a space does.
QList<QStringList> paragraphs(const QString& text) {
    QList<QStringList> out;
    QString line;
    const auto end_line = [&] {
        QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!words.isEmpty())
            out.append(std::move(words));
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

// How many of word's first characters fit width: whole characters as the reader sees them
// (a pair of surrogates or a letter with its accents), and at least one, so that a line always
// takes something.
qsizetype fitting_length(const QString& word, const QFontMetrics& fm, int width) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word);
    qsizetype fit = graphemes.toNextBoundary();
    for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary()) {
        if (fm.horizontalAdvance(word.left(next)) > width)
            break;
        fit = next;
    }
    return std::max<qsizetype>(fit, 1);
}

void wrap_into(QStringList& lines, const QStringList& words, const QFontMetrics& fm, int width) {
    QString line;
    for (const QString& word : words) {
        const QString joined = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (fm.horizontalAdvance(joined) <= width) {
            line = joined;
            continue;
        }
        if (!line.isEmpty())
            lines.append(line);
        line = word;
        while (line.size() > 1 && fm.horizontalAdvance(line) > width) {
            const qsizetype n = fitting_length(line, fm, width);
            if (n >= line.size())
                break;
            lines.append(line.left(n));
            line.remove(0, n);
        }
    }
    if (!line.isEmpty())
        lines.append(line);
}

// Gives back whole characters from the line's end until its "…" fits.
void end_with_ellipsis(QString& line, const QFontMetrics& fm, int width) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
    graphemes.toEnd();
    qsizetype keep = line.size();
    while (keep > 0 && fm.horizontalAdvance(line.left(keep) + ELLIPSIS) > width)
        keep = std::max<qsizetype>(graphemes.toPreviousBoundary(), 0);
    line.truncate(keep);
    line += ELLIPSIS;
}

} // namespace

QString tooltip_text(const QString& text, const QFontMetrics& fm, int width) {
    width = std::max(width, 1);
    QStringList lines;
    for (const QStringList& words : paragraphs(bounded(text))) {
        wrap_into(lines, words, fm, width);
        if (lines.size() > MAX_TOOLTIP_LINES)
            break;
    }
    if (lines.size() > MAX_TOOLTIP_LINES) {
        lines.resize(MAX_TOOLTIP_LINES);
        if (!lines.back().endsWith(ELLIPSIS))
            end_with_ellipsis(lines.back(), fm, width);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace ui
