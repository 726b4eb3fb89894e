// A cut row's tooltip lines, measured in the rows' font: where they break, how paragraphs fold,
// and how little of a long value is looked at.
#include "theme.h"
#include "tooltip_text.h"

#include <QFontMetrics>
#include <QtTest>

using namespace ui;

class TestTooltipText : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void what_lies_past_the_bound_changes_nothing_data();
    void what_lies_past_the_bound_changes_nothing();
};

void TestTooltipText::lines_data() {
    QTest::addColumn<QString>("text");
    // The width is this line's and two pixels more: it fits, and no word more would.
    QTest::addColumn<QString>("widest");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a short text stays as it is, on one line")
        << QStringLiteral("Partly cloudy | Temp 17.4°C")
        << QStringLiteral("Partly cloudy | Temp 17.4°C")
        << QStringLiteral("Partly cloudy | Temp 17.4°C");
    QTest::newRow("a long text breaks between words")
        << QStringLiteral("Thunderstorm with hail over the hills tonight")
        << QStringLiteral("Thunderstorm with hail")
        << QStringLiteral("Thunderstorm with hail\nover the hills tonight");
    QTest::newRow("each line break starts a line, blank lines and CR LF folded away")
        << QStringLiteral("first line\r\n\r\n\nsecond line\n") << QStringLiteral("second line")
        << QStringLiteral("first line\nsecond line");
    // Were the no-break space a place to break, "Temp 17" would fit the first line.
    QTest::newRow("a no-break space stays, and holds its two words together")
        << QStringLiteral("Temp 17\u00A0degrees") << QStringLiteral("17\u00A0degrees")
        << QStringLiteral("Temp\n17\u00A0degrees");
}

void TestTooltipText::lines() {
    QFETCH(QString, text);
    QFETCH(QString, widest);
    QFETCH(QString, expected);
    const QFontMetrics fm(row_value_font());
    QCOMPARE(tooltip_text(text, fm, fm.horizontalAdvance(widest) + 2), expected);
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
    const QFontMetrics fm(row_value_font());
    const QString tip = tooltip_text(start, fm, MAX_TOOLTIP_WIDTH);
    QVERIFY2(tip.endsWith(QChar(0x2026)), qPrintable(tip.right(40)));
    QVERIFY2(tip.size() <= MAX_TOOLTIP_CHARACTERS + MAX_TOOLTIP_LINES, qPrintable(tip.right(40)));
    QVERIFY(tip.count(QLatin1Char('\n')) < MAX_TOOLTIP_LINES);
    // Four mebibytes more, of one word or of line breaks, give the same tooltip.
    for (const QString& tail : {QString(4 * 1024 * 1024, QLatin1Char('Z')),
                                QStringLiteral("\n").repeated(4 * 1024 * 1024)})
        QCOMPARE(tooltip_text(start + tail, fm, MAX_TOOLTIP_WIDTH), tip);
}

QTEST_MAIN(TestTooltipText)
#include "tst_tooltip_text.moc"
