// Where a cut row's tooltip breaks its lines, and how it ends at the line bound. Widths are
// taken from the lines expected, as the rows' font measures them, so that the cases hold in any
// font that draws the characters at some width.
#include "theme.h"
#include "tooltip_text.h"

#include <QFontMetricsF>
#include <QtTest>

#include <cmath>

class TestTooltipText : public QObject {
    Q_OBJECT
private slots:
    void lines_break_where_unicode_allows_data();
    void lines_break_where_unicode_allows();
    void the_last_line_shows_that_the_text_goes_on_data();
    void the_last_line_shows_that_the_text_goes_on();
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

QTEST_MAIN(TestTooltipText)
#include "tst_tooltip_text.moc"
