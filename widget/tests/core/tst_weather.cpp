// Reading forecast measurements as numbers, the dew and trend labels and the display units.
#include "weather.h"

#include <QtTest>

#include <cmath>
#include <limits>

using orvane::Json;

// Qt Test runs each private slot in turn; a slot ending in _data fills a table, and the slot of
// the same name without that ending then runs once per row, reading its columns with QFETCH.
class TestWeather : public QObject {
    Q_OBJECT

private slots:
    void safe_float_reads_measurements_data();
    void safe_float_reads_measurements();
    void safe_float_gives_missing_key_its_default();
    void dew_risk_label_bounds_data();
    void dew_risk_label_bounds();
    void pressure_trend_arrow_bounds_data();
    void pressure_trend_arrow_bounds();
    void conversions_data();
    void conversions();
};

namespace {

// NaN is never equal to itself, so rows that expect it are checked with std::isnan rather than
// QCOMPARE.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
// An odd fraction that no row expects, so a fallback to it cannot pass by matching a real reading.
constexpr double DEFAULT = -12345.5;

} // namespace

// Each row gives JSON text, whether safe_float should find a number in it, and that number; the
// number is 0.0 and unused when none is expected.
void TestWeather::safe_float_reads_measurements_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("has_value");
    QTest::addColumn<double>("expected");

    QTest::newRow("null is no value") << QByteArray("null") << false << 0.0;
    QTest::newRow("a whole number") << QByteArray("12") << true << 12.0;
    QTest::newRow("a negative fraction") << QByteArray("-3.25") << true << -3.25;
    // 2^64−1 has no exact double; the parsed value and this literal both round to 2^64, so the
    // exact comparison holds.
    QTest::newRow("the largest unsigned number")
        << QByteArray("18446744073709551615") << true << 18446744073709551615.0;
    QTest::newRow("true") << QByteArray("true") << true << 1.0;
    QTest::newRow("false") << QByteArray("false") << true << 0.0;
    QTest::newRow("a text with white space around a number")
        << QByteArray("\" 1013.2\\t\"") << true << 1013.2;
    QTest::newRow("a text with an exponent and a sign")
        << QByteArray("\"+2.5e2\"") << true << 250.0;
    QTest::newRow("a text with an underscore between digits")
        << QByteArray("\"1_000.5\"") << true << 1000.5;
    QTest::newRow("a text beyond the double range reads as infinity")
        << QByteArray("\"1e400\"") << true << INF;
    // Too large or too small by the number's size, not by its exponent's sign.
    QTest::newRow("1e399 written with a negative exponent reads as infinity")
        << "\"1" + QByteArray(400, '0') + "e-1\"" << true << INF;
    // A 1 after 400 zeros is 1e-401, below the smallest double, so it is expected to become 0.0.
    QTest::newRow("a number too small written without an exponent reads as zero")
        << "\"0." + QByteArray(400, '0') + "1\"" << true << 0.0;
    QTest::newRow("the text NaN") << QByteArray("\"NaN\"") << true << NaN;
    QTest::newRow("the text -Infinity") << QByteArray("\"-Infinity\"") << true << -INF;
    QTest::newRow("a text without a number") << QByteArray("\"n/a\"") << false << 0.0;
    QTest::newRow("an empty text") << QByteArray("\"\"") << false << 0.0;
    QTest::newRow("a decimal comma") << QByteArray("\"12,5\"") << false << 0.0;
    QTest::newRow("a misplaced underscore") << QByteArray("\"_12\"") << false << 0.0;
    QTest::newRow("a list") << QByteArray("[1.5]") << false << 0.0;
    QTest::newRow("an object") << QByteArray("{\"value\": 1.5}") << false << 0.0;
}

void TestWeather::safe_float_reads_measurements() {
    QFETCH(QByteArray, json);
    QFETCH(bool, has_value);
    QFETCH(double, expected);

    // Both forms of safe_float read the same value, so one row checks the optional result and the
    // fallback together.
    const Json value = Json::parse(json.toStdString());
    const std::optional<double> read = orvane::safe_float(value);
    const double with_default = orvane::safe_float(value, DEFAULT);

    QCOMPARE(read.has_value(), has_value);
    // With no number, only the form with a default has anything to check: it must give DEFAULT
    // exactly.
    if (!has_value) {
        QCOMPARE(with_default, DEFAULT);
        return;
    }
    if (std::isnan(expected)) {
        QVERIFY(std::isnan(*read));
        QVERIFY(std::isnan(with_default));
    } else {
        QCOMPARE(*read, expected);
        QCOMPARE(with_default, expected);
    }
}

// Json::value with a Json() fallback makes a missing key null, so it reads like a stored null: no
// value, or the given default 7.0.
void TestWeather::safe_float_gives_missing_key_its_default() {
    const Json current = Json::parse(R"({"temperature_2m": 4.5})");
    QCOMPARE(orvane::safe_float(current.value("dew_point_2m", Json())), std::nullopt);
    QCOMPARE(orvane::safe_float(current.value("dew_point_2m", Json()), 7.0), 7.0);
    QCOMPARE(orvane::safe_float(current.value("temperature_2m", Json())), 4.5);
}

void TestWeather::dew_risk_label_bounds_data() {
    QTest::addColumn<double>("temp_c");
    QTest::addColumn<double>("dew_c");
    QTest::addColumn<QString>("expected");

    // Rows bracket each bound of temperature minus dew point: under 1 is EXTREME, 1 is HIGH, 2 up
    // to just under 4 is MED, 4 is LOW; a negative spread counts as EXTREME and NaN in either
    // input gives LOW.
    QTest::newRow("a spread just under one degree") << 10.99 << 10.0 << "EXTREME";
    QTest::newRow("a spread of exactly one degree") << 11.0 << 10.0 << "HIGH";
    QTest::newRow("a spread of exactly two degrees") << 12.0 << 10.0 << "MED";
    QTest::newRow("a spread just under four degrees") << 13.99 << 10.0 << "MED";
    QTest::newRow("a spread of exactly four degrees") << 14.0 << 10.0 << "LOW";
    QTest::newRow("dew point above the temperature") << 5.0 << 7.0 << "EXTREME";
    QTest::newRow("a not-a-number temperature") << NaN << 3.0 << "LOW";
    QTest::newRow("a not-a-number dew point") << 3.0 << NaN << "LOW";
}

void TestWeather::dew_risk_label_bounds() {
    QFETCH(double, temp_c);
    QFETCH(double, dew_c);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(orvane::dew_risk_label(temp_c, dew_c)), expected);
}

void TestWeather::pressure_trend_arrow_bounds_data() {
    QTest::addColumn<double>("delta_hpa");
    QTest::addColumn<QString>("expected");

    // A change of exactly 0.7 hPa either way stays steady while 0.71 moves, so only a change past
    // 0.7 turns the arrow.
    QTest::newRow("a rise of exactly the threshold is steady") << 0.7 << QString::fromUtf8("→");
    QTest::newRow("a fall of exactly the threshold is steady") << -0.7 << QString::fromUtf8("→");
    QTest::newRow("a rise past the threshold") << 0.71 << QString::fromUtf8("↑");
    QTest::newRow("a fall past the threshold") << -0.71 << QString::fromUtf8("↓");
    QTest::newRow("no change") << 0.0 << QString::fromUtf8("→");
    QTest::newRow("not a number") << NaN << QString::fromUtf8("→");
}

void TestWeather::pressure_trend_arrow_bounds() {
    QFETCH(double, delta_hpa);
    QFETCH(QString, expected);
    const std::string arrow = orvane::pressure_trend_arrow(delta_hpa);
    // The arrow comes back as UTF-8 bytes and is read with its explicit length.
    QCOMPARE(QString::fromUtf8(arrow.data(), static_cast<qsizetype>(arrow.size())), expected);
}

void TestWeather::conversions_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<double>("input");
    QTest::addColumn<double>("expected");

    // The order must match the convert array below, since which indexes it directly.
    enum { CToF, SpreadCToF, KmhToMph, HpaToInhg };
    QTest::newRow("20 degC in degF") << int(CToF) << 20.0 << 68.0;
    QTest::newRow("-40 degC is -40 degF") << int(CToF) << -40.0 << -40.0;
    // A difference of temperatures takes only the 9/5 factor, not the 32 offset: 2.5 × 1.8 = 4.5.
    QTest::newRow("a spread of 2.5 degC has no offset") << int(SpreadCToF) << 2.5 << 4.5;
    QTest::newRow("100 km/h") << int(KmhToMph) << 100.0 << 62.1371;
    QTest::newRow("standard pressure") << int(HpaToInhg) << 1013.25 << 29.9213;
    // 1 inHg is about 33.8638867 hPa, so this fall of 3.3863886667 hPa is 0.1 inHg.
    QTest::newRow("a three-hour fall") << int(HpaToInhg) << -3.3863886667 << -0.1;
}

void TestWeather::conversions() {
    QFETCH(int, which);
    QFETCH(double, input);
    QFETCH(double, expected);

    double (*const convert[])(double) = {orvane::c_to_f, orvane::spread_c_to_f, orvane::kmh_to_mph,
                                         orvane::hpa_to_inhg};
    // The tolerance of 0.00005 is half a unit in the fourth decimal, so the result shown to four
    // decimals matches; 100 km/h gives about 62.13712, which shows as 62.1371.
    const double result = convert[which](input);
    // The figures are shown to at most four decimals.
    QVERIFY2(std::fabs(result - expected) < 0.00005, qPrintable(QString::number(result, 'f', 8)));
    // Each conversion must carry NaN through, not turn it into a number.
    QVERIFY(std::isnan(convert[which](NaN)));
}

// Builds a main with a console application object; the moc include is needed because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(TestWeather)
#include "tst_weather.moc"
