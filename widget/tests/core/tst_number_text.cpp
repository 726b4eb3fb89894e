// Number texts as every reader takes them, and a double's shortest form as the file shows it.
#include "number_text.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace {

// Positive infinity, negated for the rows that expect -inf.
constexpr double INF = std::numeric_limits<double>::infinity();

// Equal as bits: the sign of a zero counts, and a NaN equals a NaN.
bool same(double a, double b) {
    // Any two NaNs match whatever their sign or payload, so "-NaN" passes against a positive quiet
    // NaN.
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    // memcmp compares the bytes, so 0.0 and -0.0 differ where == would call them equal; this is
    // what makes the -0.0 rows catch a lost sign.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

QString shown(std::optional<double> v) {
    // The sign is added apart from the text because infinities and NaN are written as null, which
    // would hide it in a failure message.
    return v ? QString::fromStdString(orvane::shortest_number_text(*v)) +
                   (std::signbit(*v) ? QStringLiteral(" (negative)") : QString())
             : QStringLiteral("no number");
}

} // namespace

// Registers std::optional<double> so it can be a data column and be fetched with QFETCH; the macro
// has to stand at global scope.
Q_DECLARE_METATYPE(std::optional<double>)

class TestNumberText : public QObject {
    Q_OBJECT
private slots:
    void reading_data();
    void reading();
    void shortest_form_data();
    void shortest_form();
};

void TestNumberText::reading_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<std::optional<double>>("value");
    // An empty optional marks a text that must give no number.
    const std::optional<double> none;
    QTest::newRow("a whole number") << QByteArray("42") << std::optional(42.0);
    QTest::newRow("white space around and a plus sign")
        << QByteArray(" \t+12.5\n") << std::optional(12.5);
    QTest::newRow("a fraction without digits before the point")
        << QByteArray("-.5") << std::optional(-0.5);
    QTest::newRow("digits before a point and none after") << QByteArray("5.") << std::optional(5.0);
    // Single underscores between digits are dropped in all three parts of the number, so
    // 1_000.2_5e1_0 reads as 1000.25e10.
    QTest::newRow("underscores between digits")
        << QByteArray("1_000.2_5e1_0") << std::optional(1000.25e10);
    QTest::newRow("an exponent in capitals with its sign")
        << QByteArray("2E-2") << std::optional(0.02);
    QTest::newRow("nan in any letter case, with a sign")
        << QByteArray("-NaN") << std::optional(std::numeric_limits<double>::quiet_NaN());
    QTest::newRow("infinity spelled out") << QByteArray("Infinity") << std::optional(INF);
    QTest::newRow("inf with a minus sign") << QByteArray("-inf") << std::optional(-INF);
    QTest::newRow("the largest double") << QByteArray("1.7976931348623157e308")
                                        << std::optional(std::numeric_limits<double>::max());
    QTest::newRow("the smallest subnormal double") << QByteArray("5e-324") << std::optional(5e-324);

    // Beyond the double range, by the number's size however it is written.
    QTest::newRow("too large by its exponent") << QByteArray("1e400") << std::optional(INF);
    QTest::newRow("too large, negative") << QByteArray("-1e400") << std::optional(-INF);
    // A 1 followed by 400 zeros and then e-1 is 10^399, still out of range although the exponent
    // is negative.
    QTest::newRow("too large by its digits, with a negative exponent")
        << "1" + QByteArray(400, '0') + "e-1" << std::optional(INF);
    // Values below the smallest subnormal become zero and keep the text's sign, as the negative
    // row expects -0.0.
    QTest::newRow("too small by its exponent") << QByteArray("1e-400") << std::optional(0.0);
    QTest::newRow("too small, negative") << QByteArray("-1e-400") << std::optional(-0.0);
    // A point, 400 zeros and then a 1 is 10^-401, too small by its digits alone.
    QTest::newRow("too small by its zeros")
        << "0." + QByteArray(400, '0') + "1" << std::optional(0.0);

    // Every row from here must give no number; for these rows only has_value is compared.
    QTest::newRow("an empty text") << QByteArray("") << none;
    QTest::newRow("white space alone") << QByteArray(" \t") << none;
    QTest::newRow("a sign alone") << QByteArray("-") << none;
    QTest::newRow("a point alone") << QByteArray(".") << none;
    QTest::newRow("an underscore before the digits") << QByteArray("_1") << none;
    QTest::newRow("two underscores in a row") << QByteArray("1__0") << none;
    QTest::newRow("an underscore after the digits") << QByteArray("1_") << none;
    QTest::newRow("an exponent without digits") << QByteArray("1e+") << none;
    QTest::newRow("letters after the number") << QByteArray("12abc") << none;
    QTest::newRow("two points") << QByteArray("1.2.3") << none;
    // Only a point is accepted as the decimal mark, independent of the locale.
    QTest::newRow("a decimal comma, whatever the locale") << QByteArray("1,5") << none;
    QTest::newRow("a hexadecimal number") << QByteArray("0x10") << none;
    // Only one sign is taken before the digits.
    QTest::newRow("a sign twice") << QByteArray("+-1") << none;
}

void TestNumberText::reading() {
    QFETCH(QByteArray, text);
    QFETCH(std::optional<double>, value);
    const std::optional<double> read = orvane::parse_number_text(text.toStdString());
    // On a mismatch the message shows both values, marked negative where the sign bit is set.
    QVERIFY2(read.has_value() == value.has_value() && (!read || same(*read, *value)),
             qPrintable(shown(read) + QStringLiteral(" instead of ") + shown(value)));
}

void TestNumberText::shortest_form_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Whole values keep a .0, so the text still reads as a floating value.
    QTest::newRow("a whole number keeps a point") << 100000.0 << QStringLiteral("100000.0");
    // 1e14, with fifteen digits before the point, is written out; 1e15, with sixteen, switches to
    // an exponent.
    QTest::newRow("fifteen places before the point, still written out")
        << 1e14 << QStringLiteral("100000000000000.0");
    QTest::newRow("sixteen places before the point, with an exponent")
        << 1e15 << QStringLiteral("1e+15");
    // On the small side 0.0001 is written out and 0.00001 takes an exponent, which has at least
    // two digits, as in 1e-05 and 1.5e-07.
    QTest::newRow("four places after the point, still written out")
        << 0.0001 << QStringLiteral("0.0001");
    QTest::newRow("five places after the point, with an exponent")
        << 0.00001 << QStringLiteral("1e-05");
    QTest::newRow("a fraction in its fewest digits") << 0.1 << QStringLiteral("0.1");
    QTest::newRow("digits on both sides of the point") << -123.456 << QStringLiteral("-123.456");
    // The fewest digits that read back to the same double are written, here a single 1.
    QTest::newRow("1e23, which the JSON library alone writes as 9.999999999999999e+22")
        << 1e23 << QStringLiteral("1e+23");
    QTest::newRow("several digits with an exponent") << 1.5e-7 << QStringLiteral("1.5e-07");
    QTest::newRow("the largest double")
        << std::numeric_limits<double>::max() << QStringLiteral("1.7976931348623157e+308");
    QTest::newRow("the smallest subnormal double") << 5e-324 << QStringLiteral("5e-324");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0.0");
    QTest::newRow("negative zero keeps its sign") << -0.0 << QStringLiteral("-0.0");
    // Both infinities and NaN become null.
    QTest::newRow("an infinity is written as null") << -INF << QStringLiteral("null");
    QTest::newRow("nan is written as null")
        << std::numeric_limits<double>::quiet_NaN() << QStringLiteral("null");
}

void TestNumberText::shortest_form() {
    QFETCH(double, value);
    QFETCH(QString, text);
    const std::string written = orvane::shortest_number_text(value);
    QCOMPARE(QString::fromStdString(written), text);
    // What is written reads back as the same double.
    if (std::isfinite(value)) {
        const std::optional<double> back = orvane::parse_number_text(written);
        QVERIFY2(back && same(*back, value), qPrintable(shown(back)));
    }
}

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_number_text.moc"
