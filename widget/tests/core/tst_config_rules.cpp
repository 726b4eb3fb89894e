// The reading rules every reader of the configuration record applies.
#include "config_json.h"
#include "config_rules.h"

#include <QtTest>

#include <limits>

using orvane::Json;

// This registration lets QTest keep std::optional<long long> in a data column, which addColumn and
// QFETCH need for the whole_number rows.
Q_DECLARE_METATYPE(std::optional<long long>)

class TestConfigRules : public QObject {
    Q_OBJECT
private slots:
    void truth_value_data();
    void truth_value();
    void whole_number_data();
    void whole_number();
    void coordinate_text_data();
    void coordinate_text();
};

// The rows show the truth rule: null, false, zero, an empty text, an empty array and an empty
// object are false, and any other value is true, even the text "false" or a number no 64-bit
// integer or double can hold.
void TestConfigRules::truth_value_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("truth");
    QTest::newRow("null") << QByteArray("null") << false;
    QTest::newRow("false") << QByteArray("false") << false;
    QTest::newRow("zero") << QByteArray("0") << false;
    QTest::newRow("zero as a fraction") << QByteArray("0.0") << false;
    QTest::newRow("empty text") << QByteArray("\"\"") << false;
    QTest::newRow("empty array") << QByteArray("[]") << false;
    QTest::newRow("empty object") << QByteArray("{}") << false;
    QTest::newRow("true") << QByteArray("true") << true;
    QTest::newRow("the text false is a non-empty text") << QByteArray("\"false\"") << true;
    QTest::newRow("a negative number") << QByteArray("-1") << true;
    QTest::newRow("a list holding false") << QByteArray("[false]") << true;
    QTest::newRow("a whole number beyond 64 bits")
        << QByteArray("-123456789012345678901234567890") << true;
    QTest::newRow("a number beyond the double range") << QByteArray("-1e400") << true;
}

void TestConfigRules::truth_value() {
    QFETCH(QByteArray, json);
    QFETCH(bool, truth);
    // Each row goes through parse_config_json first, so the numbers beyond the library's integer
    // and double types reach truth_value as the configuration reader keeps them.
    QCOMPARE(orvane::truth_value(orvane::parse_config_json(json.toStdString())), truth);
}

// The rows give the rules: a fraction is cut toward zero, true and false become 1 and 0, a text is
// trimmed and may carry one sign but no point or other character, any value beyond the long long
// range saturates at max or min, and null, arrays and objects give no number.
void TestConfigRules::whole_number_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<std::optional<long long>>("number");
    const std::optional<long long> none;
    constexpr long long max = std::numeric_limits<long long>::max();
    constexpr long long min = std::numeric_limits<long long>::min();
    QTest::newRow("a whole number") << QByteArray("42") << std::optional<long long>(42);
    QTest::newRow("a fraction cut toward zero") << QByteArray("100.7") << std::optional(100LL);
    QTest::newRow("a negative fraction cut toward zero")
        << QByteArray("-0.5") << std::optional(0LL);
    QTest::newRow("true") << QByteArray("true") << std::optional(1LL);
    QTest::newRow("false") << QByteArray("false") << std::optional(0LL);
    QTest::newRow("a text with sign and blanks")
        << QByteArray("\"  -200 \"") << std::optional(-200LL);
    QTest::newRow("a text with a plus sign") << QByteArray("\"+7\"") << std::optional(7LL);
    QTest::newRow("a text with a fraction") << QByteArray("\"1.5\"") << none;
    QTest::newRow("a text with other characters") << QByteArray("\"12px\"") << none;
    QTest::newRow("a sign alone") << QByteArray("\"-\"") << none;
    QTest::newRow("an empty text") << QByteArray("\"\"") << none;
    QTest::newRow("null") << QByteArray("null") << none;
    QTest::newRow("an array") << QByteArray("[1]") << none;
    QTest::newRow("an object") << QByteArray("{}") << none;
    QTest::newRow("a text beyond 64 bits saturates")
        << QByteArray("\"123456789012345678901234567890\"") << std::optional(max);
    QTest::newRow("a negative text beyond 64 bits saturates")
        << QByteArray("\"-123456789012345678901234567890\"") << std::optional(min);
    // The digits here exceed max by one, yet with the sign they are exactly min, the one negative
    // text at the edge that fits without saturating.
    QTest::newRow("the lowest 64-bit value")
        << QByteArray("\"-9223372036854775808\"") << std::optional(min);
    QTest::newRow("a huge number saturates") << QByteArray("1e300") << std::optional(max);
    // 18446744073709551615 is 2^64 - 1, which fits an unsigned 64-bit integer but not a signed
    // one, so it saturates to max.
    QTest::newRow("an unsigned number beyond the signed range")
        << QByteArray("18446744073709551615") << std::optional(max);
    QTest::newRow("a whole number beyond 64 bits saturates")
        << QByteArray("123456789012345678901234567890") << std::optional(max);
    QTest::newRow("a negative whole number beyond 64 bits saturates")
        << QByteArray("-123456789012345678901234567890") << std::optional(min);
    // 1e400 lies beyond the largest double, about 1.8e308, so it is taken as an infinity and
    // saturates to max.
    QTest::newRow("a number beyond the double range is an infinity")
        << QByteArray("1e400") << std::optional(max);
    // The sign decides the side: -2.5e999 is beyond the range and negative, so it saturates to min
    // whatever its fraction.
    QTest::newRow("a negative one with a fraction") << QByteArray("-2.5e999") << std::optional(min);
}

void TestConfigRules::whole_number() {
    QFETCH(QByteArray, json);
    QFETCH(std::optional<long long>, number);
    QCOMPARE(orvane::whole_number(orvane::parse_config_json(json.toStdString())), number);
}

// The rows show the rule: a text is returned as stored, blanks included, null gives an empty text,
// and any other value gives its compact JSON text, each number in its shortest form or, where no
// double or 64-bit integer holds it, as it was written.
void TestConfigRules::coordinate_text_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("text");
    QTest::newRow("a text stays as stored")
        << QByteArray("\" 52.52 \"") << QStringLiteral(" 52.52 ");
    QTest::newRow("a number in its shortest form")
        << QByteArray("52.52") << QStringLiteral("52.52");
    QTest::newRow("a whole number") << QByteArray("13") << QStringLiteral("13");
    QTest::newRow("null counts as empty") << QByteArray("null") << QString();
    QTest::newRow("true as its JSON text") << QByteArray("true") << QStringLiteral("true");
    QTest::newRow("a whole number beyond 64 bits as its digits")
        << QByteArray("-123456789012345678901234567890")
        << QStringLiteral("-123456789012345678901234567890");
    QTest::newRow("a number beyond the double range as it was written")
        << QByteArray("1E+400") << QStringLiteral("1E+400");
    // 1e23 has no exact double; the shortest text that reads back to the same double is written
    // with a plus in the exponent.
    QTest::newRow("a fraction in the shortest form that reads back the same")
        << QByteArray("1e23") << QStringLiteral("1e+23");
    QTest::newRow("a list holding a whole number beyond 64 bits")
        << QByteArray("[123456789012345678901234567890]")
        << QStringLiteral("[123456789012345678901234567890]");
    QTest::newRow("an object, compact, its characters as they are")
        << QByteArray(R"({"a": [-1e400, "\u00e9", 2.5], "b": {}})")
        << QStringLiteral("{\"a\":[-1e400,\"\u00e9\",2.5],\"b\":{}}");
}

void TestConfigRules::coordinate_text() {
    QFETCH(QByteArray, json);
    QFETCH(QString, text);
    // fromStdString reads the result as UTF-8, so the é in the returned text compares equal to the
    // literal's character.
    QCOMPARE(QString::fromStdString(
                 orvane::coordinate_text(orvane::parse_config_json(json.toStdString()))),
             text);
}

QTEST_GUILESS_MAIN(TestConfigRules)
#include "tst_config_rules.moc"
