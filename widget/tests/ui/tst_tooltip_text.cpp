// Where a cut row's tooltip breaks its lines, and how it ends at the line bound. Widths are
// taken from the lines expected, as the rows' font measures them, so that the cases hold in any
// font that draws the characters at some width.
#include "theme.h"
#include "tooltip_text.h"

#include <QFontMetricsF>
#include <QtTest>

#include <cmath>

using namespace ui;

class TestTooltipText : public QObject {
    Q_OBJECT
private slots:
    void lines_break_where_unicode_allows_data();
    void lines_break_where_unicode_allows();
    void the_last_line_shows_that_the_text_goes_on_data();
    void the_last_line_shows_that_the_text_goes_on();
    void what_lies_past_the_bound_changes_nothing_data();
    void what_lies_past_the_bound_changes_nothing();
};

namespace {

// Room for room and a pixel or two more, which no character of these cases is narrow enough to
// take.
int width_for(const QString& room) {
    return static_cast<int>(std::ceil(QFontMetricsF(row_value_font()).horizontalAdvance(room))) + 2;
}

} // namespace

void TestTooltipText::lines_break_where_unicode_allows_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("room"); // the widest text a line has room for
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("a short text stays as it is, on one line")
        << QStringLiteral("Partly cloudy | Temp 17.4°C")
        << QStringLiteral("Partly cloudy | Temp 17.4°C")
        << QStringList{QStringLiteral("Partly cloudy | Temp 17.4°C")};
    QTest::newRow("each line break starts a line, blank lines and CR LF folded away")
        << QStringLiteral("first line\r\n\r\n\nsecond line\n") << QStringLiteral("second line")
        << QStringList{"first line", "second line"};
    QTest::newRow("at spaces, runs of spaces and control characters folded into one")
        << QStringLiteral("wind \t from  the\r\n\r\nnorth-west") << QStringLiteral("wind from the")
        << QStringList{"wind from the", "north-west"};
    // Where a word is too long for the line's room, a cut at whatever fits would take more.
    QTest::newRow("after a hyphen")
        << QStringLiteral("north-northwesterly") << QStringLiteral("northwesterly")
        << QStringList{"north-", "northwesterly"};
    QTest::newRow("after a slash")
        << QStringLiteral("rain/snowshowers") << QStringLiteral("snowshowers")
        << QStringList{"rain/", "snowshowers"};
    QTest::newRow("after a question mark")
        << QStringLiteral("Rain?Thunderstorms") << QStringLiteral("Thunderstorms")
        << QStringList{"Rain?", "Thunderstorms"};
    QTest::newRow("inside a word too long for a line")
        << QStringLiteral("ZZZZZZZZZZ") << QStringLiteral("ZZZZ")
        << QStringList{"ZZZZ", "ZZZZ", "ZZ"};
    // Between ideographs a line may break anywhere, but a closing bracket does not start a line
    // and an opening one does not end it, and a small kana stays with what it follows.
    QTest::newRow("a Japanese bracket's pair kept from a line's edge")
        << QStringLiteral("\u5929\u6c17\u306f\u300c\u96e8\u300d\u3067\u3059")
        << QStringLiteral("\u5929\u6c17\u306f\u300c\u96e8")
        << QStringList{QStringLiteral("\u5929\u6c17\u306f"),
                       QStringLiteral("\u300c\u96e8\u300d\u3067\u3059")};
    QTest::newRow("a Japanese small kana not starting a line")
        << QStringLiteral("\u96e8\u306f\u5348\u5f8c\u3067\u3057\u3087\u3046")
        << QStringLiteral("\u96e8\u306f\u5348\u5f8c\u3067\u3057")
        << QStringList{QStringLiteral("\u96e8\u306f\u5348\u5f8c\u3067"),
                       QStringLiteral("\u3057\u3087\u3046")};
    QTest::newRow("an ideographic space where a line breaks, not hanging past its end")
        << QStringLiteral("\u6674\u308c\u3000\u66c7\u308a\u3000\u96e8")
        << QStringLiteral("\u6674\u308c\u3000\u66c7\u308a")
        << QStringList{QStringLiteral("\u6674\u308c\u3000\u66c7\u308a"), QStringLiteral("\u96e8")};
    QTest::newRow("no-break spaces kept, unfolded, holding their words together")
        << QStringLiteral("a 12\u00a0\u00a0hPa") << QStringLiteral("12\u00a0\u00a0hPa")
        << QStringList{"a", QStringLiteral("12\u00a0\u00a0hPa")};
}

void TestTooltipText::lines_break_where_unicode_allows() {
    QFETCH(QString, text);
    QFETCH(QString, room);
    QFETCH(QStringList, lines);
    QCOMPARE(tooltip_text(text, row_value_font(), width_for(room)).split(QLatin1Char('\n')), lines);
}

void TestTooltipText::the_last_line_shows_that_the_text_goes_on_data() {
    const QString bound_lines = QStringLiteral("x\n").repeated(MAX_TOOLTIP_LINES - 1);
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("last");
    QTest::newRow("a short line with room for the \"…\"")
        << bound_lines + QStringLiteral("x\ny") << 100 << QStringLiteral("x\u2026");
    // The line's end gives way to the "…" it has no room for, a character at a time, as little
    // as it must.
    QTest::newRow("a full line giving its end to the \"…\"")
        << bound_lines + QString(300, QLatin1Char('Z')) << 100 << QString();
    QTest::newRow("a width too narrow for the \"…\" itself")
        << bound_lines + QStringLiteral("xy") << 1 << QStringLiteral("\u2026");
}

void TestTooltipText::the_last_line_shows_that_the_text_goes_on() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, last);
    const QStringList lines = tooltip_text(text, row_value_font(), width).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), MAX_TOOLTIP_LINES);
    QCOMPARE(lines.front(), QStringLiteral("x"));
    if (!last.isEmpty()) {
        QCOMPARE(lines.back(), last);
        return;
    }
    const QFontMetricsF fm(row_value_font());
    const qsizetype kept = lines.back().size() - 1;
    QVERIFY2(kept > 0, qPrintable(lines.back()));
    QCOMPARE(lines.back(), QString(kept, QLatin1Char('Z')) + QChar(0x2026));
    QVERIFY(fm.horizontalAdvance(lines.back()) <= width);
    QVERIFY(fm.horizontalAdvance(QLatin1Char('Z') + lines.back()) > width);
}

void TestTooltipText::what_lies_past_the_bound_changes_nothing_data() {
    QTest::addColumn<QString>("start");
    QTest::newRow("words up to the bound and beyond it")
        << QStringLiteral("word ").repeated(MAX_TOOLTIP_CHARACTERS / 5 + 20);
    QTest::newRow("more short lines than a tooltip holds")
        << QStringLiteral("line\n").repeated(MAX_TOOLTIP_LINES * 3);
}

void TestTooltipText::what_lies_past_the_bound_changes_nothing() {
    QFETCH(QString, start);
    const QFont font = row_value_font();
    const QString tip = tooltip_text(start, font, MAX_TOOLTIP_WIDTH);
    QVERIFY2(tip.endsWith(QChar(0x2026)), qPrintable(tip.right(40)));
    QVERIFY2(tip.size() <= MAX_TOOLTIP_CHARACTERS + MAX_TOOLTIP_LINES, qPrintable(tip.right(40)));
    QVERIFY(tip.count(QLatin1Char('\n')) < MAX_TOOLTIP_LINES);
    // Four mebibytes more, of one word or of line breaks, give the same tooltip.
    for (const QString& tail : {QString(4 * 1024 * 1024, QLatin1Char('Z')),
                                QStringLiteral("\n").repeated(4 * 1024 * 1024)})
        QCOMPARE(tooltip_text(start + tail, font, MAX_TOOLTIP_WIDTH), tip);
}

QTEST_MAIN(TestTooltipText)
#include "tst_tooltip_text.moc"
