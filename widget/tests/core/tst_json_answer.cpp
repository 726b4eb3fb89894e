// Reading a service's answer: numbers beyond the double range as infinities of their sign,
// everything else exactly as the JSON library reads it, and failures without its tags.
#include "json_answer.h"
#include "qtest_json.h"

#include <QtTest>

#include <limits>

using orvane::Json;

// Qt test case for read_json_answer. Each *_data slot feeds rows to the slot of the same name
// without the suffix.
class TestJsonAnswer : public QObject {
    Q_OBJECT
private slots:
    void number_beyond_the_double_range_is_an_infinity_data();
    void number_beyond_the_double_range_is_an_infinity();
    void other_answers_read_as_the_library_reads_them_data();
    void other_answers_read_as_the_library_reads_them();
    void large_answers_are_read_whole_and_in_order_data();
    void large_answers_are_read_whole_and_in_order();
    void broken_answer_fails_without_the_library_tag_data();
    void broken_answer_fails_without_the_library_tag();
};

namespace {

// Positive infinity, the value expected wherever a number overflows the double range; -INF is used
// for negative numbers.
constexpr double INF = std::numeric_limits<double>::infinity();

// A quoted key: key(12) gives "k12" with its quotes.
QByteArray key(int i) {
    return "\"k" + QByteArray::number(i) + "\"";
}

// An object of n members, each key given once, as the text holds it and as it reads.
std::pair<QByteArray, QByteArray> many_keys(int n) {
    // The text has a newline and indent before each member, while the expected read is the compact
    // form the dump writes. For n = 2 they are {\n  "k0": 0,\n  "k1": 1\n} and {"k0":0,"k1":1}.
    QByteArray text = "{", read = "{";
    for (int i = 0; i < n; ++i) {
        const QByteArray sep = i ? "," : "";
        text += sep + "\n  " + key(i) + ": " + QByteArray::number(i);
        read += sep + key(i) + ":" + QByteArray::number(i);
    }
    return {text + "\n}", read + "}"};
}

// n members over `distinct` keys given again and again, the values alternately numbers and
// lists: each key stays where it first stood and holds its last value.
std::pair<QByteArray, QByteArray> many_duplicate_keys(int n, int distinct) {
    // Odd positions get a one-element list and even positions a plain number, so a duplicate can
    // swap a number for a list and back.
    const auto value = [](int i) {
        return i % 2 ? "[" + QByteArray::number(i) + "]" : QByteArray::number(i);
    };
    QByteArray text = "{", read = "{";
    // Key k appears at positions k, k + distinct, k + 2·distinct and so on, below n.
    for (int i = 0; i < n; ++i)
        text += (i ? ", " : "") + key(i % distinct) + ": " + value(i);
    for (int k = 0; k < distinct; ++k)
        read += (k ? "," : "") + key(k) + ":" + value(k + (n - 1 - k) / distinct * distinct);
    return {text + "}", read + "}"};
}

// A list of objects of 0 to 39 members; each object gives its first and last key once more,
// so a duplicate is met at every size, on either side of the size from which keys are hashed.
std::pair<QByteArray, QByteArray> many_small_objects() {
    QByteArray text = "[", read = "[";
    // m is the number of distinct keys in the m-th object, from 0 to 39; object 0 is empty and
    // gets no duplicates.
    for (int m = 0; m < 40; ++m) {
        const QByteArray sep = m ? ", " : "";
        text += sep + "{";
        read += (m ? "," : "") + QByteArray("{");
        for (int i = 0; i < m; ++i)
            text += (i ? ", " : "") + key(i) + ": " + QByteArray::number(i);
        // The first key is repeated with -1 and the last with -2. With m = 1 both are "k0", so
        // "k0" ends at -2.
        if (m > 0)
            text += ", " + key(0) + ": -1, " + key(m - 1) + ": -2";
        for (int i = 0; i < m; ++i) {
            // The last-key test comes first, so with m = 1 key 0 reads -2, not -1.
            const int last = i == m - 1 ? -2 : i == 0 ? -1 : i;
            read += (i ? "," : "") + key(i) + ":" + QByteArray::number(last);
        }
        text += "}";
        read += "}";
    }
    return {text + "]", read + "]"};
}

} // namespace

// Each row gives an answer, a JSON pointer to the overflowing number, its expected infinity, and
// the whole answer as dump writes it.
void TestJsonAnswer::number_beyond_the_double_range_is_an_infinity_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("pointer");
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("written"); // the whole answer written out; an infinity as null
    QTest::newRow("in a field that is never shown")
        << QByteArray(R"({"elevation": 1e400, "timezone": "Europe/Berlin"})")
        << QByteArray("/elevation") << INF
        << QByteArray(R"({"elevation":null,"timezone":"Europe/Berlin"})");
    QTest::newRow("a negative one, with a capital E and a signed exponent")
        << QByteArray(R"({"current": {"temperature_2m": -2.5E+99999, "cloud_cover": 40}})")
        << QByteArray("/current/temperature_2m") << -INF
        << QByteArray(R"({"current":{"temperature_2m":null,"cloud_cover":40}})");
    // A whole number of 400 digits overflows as well and must come back as a floating-point
    // infinity, not as an integer.
    QTest::newRow("a whole number of four hundred digits")
        << "[7, " + QByteArray(400, '9') + ", 8]" << QByteArray("/1") << INF
        << QByteArray("[7,null,8]");
    // Texts such as "1e400" and an escaped quote before "-1e400" must stay texts. Only number
    // tokens are replaced.
    QTest::newRow("one of several, between ordinary numbers and texts that look like numbers")
        << QByteArray(R"({"a": [1, "1e400", -1e400, 2.5, 1e999], "b": "\"-1e400"})")
        << QByteArray("/a/2") << -INF
        << QByteArray(R"({"a":[1,"1e400",null,2.5,null],"b":"\"-1e400"})");
    // Same answer, but pointing at the second overflowing number, so each replacement must land at
    // its own place.
    QTest::newRow("the last of several, found by its place in the text")
        << QByteArray(R"({"a": [1, "1e400", -1e400, 2.5, 1e999]})") << QByteArray("/a/4") << INF
        << QByteArray(R"({"a":[1,"1e400",null,2.5,null]})");
    // Blanks around a bare number at the top level. The empty pointer names the whole document.
    QTest::newRow("the top level itself")
        << QByteArray(" -1e309 ") << QByteArray("") << -INF << QByteArray("null");
}

// Reading must succeed. The value at the pointer must be stored as a floating-point number equal
// to the expected infinity, and the whole dump must match.
void TestJsonAnswer::number_beyond_the_double_range_is_an_infinity() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, pointer);
    QFETCH(double, value);
    QFETCH(QByteArray, written);
    Json j;
    std::string error;
    QVERIFY2(orvane::read_json_answer(text.toStdString(), j, error), error.c_str());
    const Json& number = j.at(Json::json_pointer(pointer.toStdString()));
    QVERIFY(number.is_number_float());
    QCOMPARE(number.get<double>(), value);
    QCOMPARE(QByteArray::fromStdString(j.dump()), written);
}

// Answers with no overflowing number. Here the reader must agree with the library's own parse.
void TestJsonAnswer::other_answers_read_as_the_library_reads_them_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("a forecast answer")
        << QByteArray(R"({"timezone": "Europe/Berlin", "current": {"time": "2024-06-01T14:00",
            "temperature_2m": 17.44, "weather_code": 2},
            "hourly": {"pressure_msl": [1012.0, 1012.5, null, 1013.9]}})");
    // 1e-400 underflows to zero and is accepted. Only overflow is treated differently from the
    // library.
    QTest::newRow("numbers of every kind, the smallest below the range read as zero")
        << QByteArray(R"([0, -0, -0.0, 18446744073709551615, -9223372036854775808, 1e-400,
            1.7976931348623157e308, 5e-324])");
    QTest::newRow("duplicate keys keep the last value, in the first place")
        << QByteArray(R"({"a": 1, "b": 2, "a": {"c": [3]}})");
    // Keys and texts that hold digits, escapes and "-1e400" must come through unchanged.
    QTest::newRow("escapes, a surrogate pair and texts with digits and quotes")
        << QByteArray(R"({"k\"1e400": "x\\\"", "m": "\u00e4\ud83c\udf19 -1e400 \\"})");
    QTest::newRow("empty containers, literals and white space")
        << QByteArray(" {\"a\": [], \"b\": {}, \"c\": [true, false, null]}\n");
}

// Compares by value and by dump. The dump also covers key order and how each number is written,
// for example -0 against -0.0.
void TestJsonAnswer::other_answers_read_as_the_library_reads_them() {
    QFETCH(QByteArray, text);
    Json j;
    std::string error;
    QVERIFY2(orvane::read_json_answer(text.toStdString(), j, error), error.c_str());
    QCOMPARE(j, Json::parse(text.toStdString()));
    QCOMPARE(j.dump(), Json::parse(text.toStdString()).dump());
}

void TestJsonAnswer::large_answers_are_read_whole_and_in_order_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("read"); // the value written out compactly
    const auto add = [](const char* name, const std::pair<QByteArray, QByteArray>& shape) {
        QTest::newRow(name) << shape.first << shape.second;
    };
    add("twenty thousand keys, each once", many_keys(20000));
    add("twenty thousand members over seven hundred keys", many_duplicate_keys(20000, 700));
    add("many small objects, each with duplicates", many_small_objects());
    // Each 3000-key object is read separately, so "k0" in the third object holds 7 and does not
    // mix with the earlier objects.
    const auto [inner_text, inner_read] = many_keys(3000);
    QTest::newRow("objects of many keys inside a list, each read on its own")
        << "[" + inner_text + ", " + inner_text + ", {\"k0\": 7}]"
        << "[" + inner_read + "," + inner_read + ",{\"k0\":7}]";
}

// Reading must succeed and the compact dump must equal the expected text exactly, order included.
void TestJsonAnswer::large_answers_are_read_whole_and_in_order() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, read);
    Json j;
    std::string error;
    QVERIFY2(orvane::read_json_answer(text.toStdString(), j, error), error.c_str());
    QCOMPARE(QByteArray::fromStdString(j.dump()), read);
}

void TestJsonAnswer::broken_answer_fails_without_the_library_tag_data() {
    QTest::addColumn<QByteArray>("text");
    // Cut short right after an overflowing number: the overflow handling must still report the
    // missing end.
    QTest::newRow("cut short after an overflowing number") << QByteArray(R"({"a": 1e400)");
    // A leading zero is invalid JSON, so the number must not be accepted just because it
    // overflows.
    QTest::newRow("an overflowing number with a leading zero is not mended")
        << QByteArray(R"([01e400])");
    QTest::newRow("an overflowing number without digits after the point")
        << QByteArray(R"([1.e400])");
    QTest::newRow("a trailing comma") << QByteArray(R"([1e400,])");
    QTest::newRow("a bad escape in a text") << QByteArray(R"({"zone": "Europe\xBerlin"})");
    QTest::newRow("a lone surrogate escape") << QByteArray(R"(["\ud800"])");
    QTest::newRow("two values") << QByteArray("{} {}");
    // Bytes after the NUL still count as part of the answer, so this fails as two values.
    QTest::newRow("bytes after a NUL byte") << QByteArray("{\"timezone\": \"UTC\"}") + '\0' + "{}";
    QTest::newRow("an empty answer") << QByteArray();
    // One thousand unclosed brackets must fail with the same kind of error as any other broken
    // answer.
    QTest::newRow("nesting deeper than any answer") << QByteArray(1000, '[');
}

// On failure the output keeps its earlier value. The error starts with "invalid JSON: ", has a
// reason after that prefix, and carries no "json.exception" tag.
void TestJsonAnswer::broken_answer_fails_without_the_library_tag() {
    QFETCH(QByteArray, text);
    Json j = Json("untouched");
    std::string error;
    QVERIFY(!orvane::read_json_answer(text.toStdString(), j, error));
    QVERIFY2(error.rfind("invalid JSON: ", 0) == 0, error.c_str());
    QVERIFY2(error.size() > std::string("invalid JSON: ").size(), error.c_str());
    QVERIFY2(error.find("json.exception") == std::string::npos, error.c_str());
    QCOMPARE(j, Json("untouched"));
}

QTEST_GUILESS_MAIN(TestJsonAnswer)
#include "tst_json_answer.moc"
