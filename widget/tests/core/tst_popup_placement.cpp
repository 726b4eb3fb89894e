// Where the tray popup opens beside the pointer, for the screens and offsets users have.
#include "popup_placement.h"

#include <QtTest>

using orvane::Json;

// One table-driven slot: each row gives the pointer, the work area, the popup's size hint, the two
// stored offsets as JSON texts, and the expected top-left corner.
class TestPopupPlacement : public QObject {
    Q_OBJECT
private slots:
    void placement_data();
    void placement();
};

void TestPopupPlacement::placement_data() {
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QSize>("hint");
    // The offsets are JSON texts, parsed in placement(), so strings, numbers, booleans, lists and
    // objects all reach the function.
    QTest::addColumn<QByteArray>("dx");
    QTest::addColumn<QByteArray>("dy");
    QTest::addColumn<QPoint>("position");

    // A 1000 x 700 work area, (0, 0) to (999, 699) inclusive: the popup's corner may go from 6
    // to 843 across and from 6 to 533 down.
    const QRect area(0, 0, 1000, 700);
    // The lower bound is the area's left or top plus 6; the upper bound is right() or bottom()
    // less the size and 6, so 999 - 150 - 6 = 843 and 699 - 160 - 6 = 533.
    const QSize hint(150, 160);
    const QPoint corner(980, 720);
    // The same values as the defaults that apply when no offset is stored.
    const QByteArray dx("220"), dy("80");

    // The corner is pointer.x - dx and pointer.y - dy - height: 980 - 220 = 760 and 720 - 80 - 160
    // = 480.
    QTest::newRow("pointer by a bottom-right tray, nothing clamped")
        << corner << area << hint << dx << dy << QPoint(760, 480);
    // 880 + 40 = 920 is beyond 843, so it is clamped.
    QTest::newRow("a negative dx pushes the popup against the right bound")
        << QPoint(880, 720) << area << hint << QByteArray("-40") << dy << QPoint(843, 480);
    // 20 - 80 - 160 = -220 is clamped to the area's top, 40, plus 6.
    QTest::newRow("taskbar at the top: the popup would open above the work area")
        << QPoint(980, 20) << QRect(0, 40, 1000, 660) << hint << dx << dy << QPoint(760, 46);
    // The bounds follow the area's own coordinates: -100 - 220 = -320 lies between -1274 and -157,
    // so it stays.
    QTest::newRow("a secondary screen left of the primary, at negative coordinates")
        << QPoint(-100, 1000) << QRect(-1280, 0, 1280, 1024) << hint << dx << dy
        << QPoint(-320, 760);
    // null stands for no stored offset and gives the defaults 220 and 80.
    QTest::newRow("no offsets stored: the defaults")
        << corner << area << hint << QByteArray("null") << QByteArray("null") << QPoint(760, 480);

    // Up to 13 spare pixels the upper bound lies below the lower one, which wins.
    QTest::newRow("work area 13 px wider and higher than the popup, pointer far right")
        << QPoint(5000, 5000) << QRect(0, 0, 163, 173) << hint << dx << dy << QPoint(6, 6);
    // Here both bounds work out to 6, from 162 - 150 - 6 on the upper side, so any pointer gives
    // 6.
    QTest::newRow("work area 13 px wider and higher than the popup, pointer far left")
        << QPoint(-5000, -5000) << QRect(0, 0, 163, 173) << hint << dx << dy << QPoint(6, 6);
    // With right() at 163 the upper bound is 163 - 150 - 6 = 7; dx 0 puts the corner at 5000,
    // which is clamped to 7, and dy -5000 likewise gives 7.
    QTest::newRow("work area 14 px wider and higher: one pixel of play")
        << QPoint(5000, 5000) << QRect(0, 0, 164, 174) << hint << QByteArray("0")
        << QByteArray("-5000") << QPoint(7, 7);
    // The upper bound, 199 - 156 = 43, lies below the lower bound of 106, and the lower bound is
    // the one kept.
    QTest::newRow("work area smaller than the popup: the left and top bounds win")
        << QPoint(50, 50) << QRect(100, 200, 100, 100) << hint << dx << dy << QPoint(106, 206);

    // However large, an offset only ever pushes the popup to one side of the work area.
    QTest::newRow("huge positive offsets as numbers")
        << corner << area << hint << QByteArray("1e300") << QByteArray("1e300") << QPoint(6, 6);
    // -9e18 and -1e300 push the corner past the right and bottom bounds, to 843 and 533.
    QTest::newRow("huge negative offsets as numbers")
        << corner << area << hint << QByteArray("-9e18") << QByteArray("-1e300")
        << QPoint(843, 533);
    // The extreme values keep their direction: the smallest int64 as dx still gives the right
    // bound, and the largest as dy gives the top.
    QTest::newRow("the smallest and largest 64-bit integers")
        << corner << area << hint << QByteArray("-9223372036854775808")
        << QByteArray("9223372036854775807") << QPoint(843, 6);
    // This dx is read as its unsigned value and gives 6; read as -1 it would give 981, clamped to
    // 843.
    QTest::newRow("an unsigned integer beyond the signed range")
        << corner << area << hint << QByteArray("18446744073709551615") << dy << QPoint(6, 480);
    // Numbers in texts that go beyond 64 bits keep their direction, like the numeric rows.
    QTest::newRow("texts holding numbers beyond the 64-bit range")
        << corner << area << hint << QByteArray("\"99999999999999999999\"")
        << QByteArray("\"-99999999999999999999\"") << QPoint(6, 533);
    // The upper bounds are 2147482999 - 156 and 2147482999 - 166, close to the int maximum
    // 2147483647, and the expected corner shows no wraparound.
    QTest::newRow("a huge offset on a work area at the far end of the coordinate range")
        << QPoint(2147483000, 2147483000) << QRect(2147482000, 2147482000, 1000, 1000) << hint
        << QByteArray("-9e18") << QByteArray("-9e18") << QPoint(2147482843, 2147482833);

    // Whole numbers the reading rules make of other values.
    QTest::newRow("fractions are truncated toward zero")
        << QPoint(500, 500) << area << hint << QByteArray("220.9") << QByteArray("-0.5")
        << QPoint(280, 340);
    // The texts hold a blank, or a tab and a newline, around the digits; trimmed, they read as 220
    // and +80.
    QTest::newRow("texts with blanks around a whole number")
        << corner << area << hint << QByteArray("\" 220 \"") << QByteArray("\"\\t+80\\n\"")
        << QPoint(760, 480);
    // true is 1 and false is 0: 500 - 1 = 499 and 500 - 0 - 160 = 340.
    QTest::newRow("true and false count as 1 and 0")
        << QPoint(500, 500) << area << hint << QByteArray("true") << QByteArray("false")
        << QPoint(499, 340);

    // Values that make no whole number fall back to the default of their offset.
    QTest::newRow("a word and a list fall back to 220 and 80")
        << corner << area << hint << QByteArray("\"left\"") << QByteArray("[1]")
        << QPoint(760, 480);
    // A fraction given as a number is truncated, as 220.9 gave 280 above, but inside a text 220.5
    // is not accepted and falls back to 220.
    QTest::newRow("a fraction in a text and an object fall back to 220 and 80")
        << corner << area << hint << QByteArray("\"220.5\"") << QByteArray("{}")
        << QPoint(760, 480);
    // A text with no digits, empty or a lone sign, falls back as well.
    QTest::newRow("an empty text and a lone sign fall back to 220 and 80")
        << corner << area << hint << QByteArray("\"\"") << QByteArray("\"-\"") << QPoint(760, 480);
}

void TestPopupPlacement::placement() {
    QFETCH(QPoint, pointer);
    QFETCH(QRect, area);
    QFETCH(QSize, hint);
    QFETCH(QByteArray, dx);
    QFETCH(QByteArray, dy);
    QFETCH(QPoint, position);
    // Json::parse turns each column's bytes into a value before the call.
    QCOMPARE(orvane::tray_popup_position(pointer, area, hint, Json::parse(dx.toStdString()),
                                         Json::parse(dy.toStdString())),
             position);
}

QTEST_GUILESS_MAIN(TestPopupPlacement)
#include "tst_popup_placement.moc"
