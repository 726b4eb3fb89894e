// The refresh cycle in a real main window against a loopback forecast service: the eight rows,
// units, failures that keep the old weather, the missing-coordinate notice, and what the TIME
// row says while the request runs.
#include "config.h"
#include "config_json.h"
#include "https_server.h"
#include "key_value_row.h"
#include "orvane_widget.h"
#include "services.h"
#include "temp_folder.h"
#include "widget_test_access.h"
#include "widget_test_options.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include <memory>

using orvane::Json;
using namespace ui;

namespace {

// The canned forecast every Fixture serves. It sets the expected rows. 17.44 − 12.1 gives the
// 5.3°C spread, which is 9.6°F after multiplying by 1.8. The hourly pressures run from 1012.0 to
// 1013.9, the +1.9 in the pressure row.
const char* const ANSWER = R"({
    "latitude": 52.52, "longitude": 13.42, "timezone": "Europe/Berlin",
    "current": {"time": "2024-06-01T14:00", "temperature_2m": 17.44, "relative_humidity_2m": 71,
        "dew_point_2m": 12.1, "pressure_msl": 1013.25, "surface_pressure": 1001.3,
        "cloud_cover": 40, "wind_speed_10m": 12.4, "wind_direction_10m": 250,
        "weather_code": 2},
    "hourly": {"pressure_msl": [1012.0, 1012.5, 1013.0, 1013.9]}})";

// Reads the displayed value of each row in ROW_NAMES order. Index 0 is TIME and index 1 is the row
// with the coordinates, which after a failure carries the message; the tests index into this list.
QStringList texts(const OrvaneWidget& w) {
    QStringList out;
    for (const char* name : ROW_NAMES)
        out << value_text(w, name);
    return out;
}

// A window whose stored place and settings are written before it starts, so that its
// construction already makes the first refresh against `server`.
struct Fixture {
    // Members are destroyed in reverse order, so the widget goes first, before the server it talks
    // to and the folder holding its file.
    TempFolder dir;
    HttpsServer server;
    std::unique_ptr<OrvaneWidget> w;

    // Keys in members are written after the fixed ones, so a test can replace any of them. The
    // exchange timeout keeps the widget's own constant unless a test passes a shorter one.
    explicit Fixture(const Json& members = Json::object(),
                     long exchange_timeout_ms = orvane::FORECAST_EXCHANGE_TIMEOUT_MS) {
        // The route must exist before the widget is made, because construction already sends the
        // first request.
        server.answer("/v1/forecast", 200, ANSWER);
        Json cfg = orvane::default_config();
        // Automatic location is off and both coordinates are present, so construction goes
        // straight to the forecast. The blanks around the latitude check that the query trims
        // them.
        cfg["auto_location"] = false;
        cfg["latitude"] = " 52.52 ";
        cfg["longitude"] = "13.405";
        // This source shows in brackets at the end of the TIME row, as "[IP]".
        cfg["last_loc_source"] = "IP";
        for (const auto& [k, v] : members.items())
            cfg[k] = v;
        const QString path = dir.file(QStringLiteral("cfg.json"));
        orvane::save_config(path, cfg);
        WidgetOptions o = test_options(path);
        // Points the widget at the loopback server and its certificate authority, so the HTTPS
        // exchange is accepted against the local certificate.
        o.services.forecast_base = server.base_url();
        o.services.ca_file = HttpsServer::ca_file();
        o.services.forecast_exchange_timeout_ms = exchange_timeout_ms;
        w = std::make_unique<OrvaneWidget>(o);
    }
};

} // namespace

class TestRefresh : public QObject {
    Q_OBJECT
private slots:
    void construction_fills_all_eight_rows_data();
    void construction_fills_all_eight_rows();
    void stored_values_reach_the_query_and_the_time_row_as_written();
    void failure_keeps_the_old_weather_data();
    void failure_keeps_the_old_weather();
    void long_message_is_cut_at_80_characters();
    void empty_coordinate_shows_the_notice_without_a_request_data();
    void empty_coordinate_shows_the_notice_without_a_request();
    void refreshing_is_shown_before_the_request_and_a_nested_trigger_is_dropped();
    void trickling_server_ends_in_fetch_failed();
    void number_beyond_the_double_range_reads_as_infinity_data();
    void number_beyond_the_double_range_reads_as_infinity();
};

void TestRefresh::construction_fills_all_eight_rows_data() {
    QTest::addColumn<QByteArray>("units");
    QTest::addColumn<QStringList>("expected"); // TIME to WIND
    // Row 1 repeats the stored coordinates, 52.52 and 13.405, not the 13.42 longitude the service
    // answers.
    QTest::newRow("metric") << QByteArray(R"("metric")")
                            << QStringList{"2024-06-01T14:00 (Europe/Berlin) [IP]",
                                           "52.52, 13.405",
                                           "Partly cloudy | Temp 17.4°C | Cloud 40%",
                                           "Dew 12.1°C | RH 71% | Spread 5.3°C | LOW",
                                           "1013.2 hPa ↑ (+1.9/3h) | Sfc 1001.3 hPa",
                                           "12 km/h @ 250°"};
    // The same answer in imperial units. 17.44°C is 63.39°F, 12.4 km/h is about 7.7 mph shown as
    // 8, and 1013.25 hPa is 29.92 inHg.
    QTest::newRow("imperial") << QByteArray(R"("imperial")")
                              << QStringList{"2024-06-01T14:00 (Europe/Berlin) [IP]",
                                             "52.52, 13.405",
                                             "Partly cloudy | Temp 63.4°F | Cloud 40%",
                                             "Dew 53.8°F | RH 71% | Spread 9.6°F | LOW",
                                             "29.92 inHg ↑ (+0.06/3h) | Sfc 29.57 inHg",
                                             "8 mph @ 250°"};
}

void TestRefresh::construction_fills_all_eight_rows() {
    QFETCH(QByteArray, units);
    QFETCH(QStringList, expected);
    Fixture f(Json{{"units", Json::parse(units.toStdString())}});
    const QStringList rows = texts(*f.w);
    // Only the first six rows have fixed text. Rows 6 and 7 are checked by pattern, with an em
    // dash allowed in place of either time.
    QCOMPARE(rows.mid(0, 6), expected);
    QVERIFY2(QRegularExpression("^Rise (\\d\\d:\\d\\d|—) \\| Set (\\d\\d:\\d\\d|—)$")
                 .match(rows[6])
                 .hasMatch(),
             qPrintable(rows[6]));
    QVERIFY2(QRegularExpression("^[A-Za-z ]+ \\| \\d{1,3}% \\| \\d+\\.\\dd \\| "
                                "Rise (\\d\\d:\\d\\d|—) \\| Set (\\d\\d:\\d\\d|—)$")
                 .match(rows[7])
                 .hasMatch(),
             qPrintable(rows[7]));
    // One request, with the stored coordinates trimmed.
    QCOMPARE(f.server.request_count(), 1);
    // rfind at position 0 tests the query's prefix: the latitude stripped of its blanks, then the
    // longitude, then further parameters.
    QVERIFY(f.server.requests()[0].query.rfind("latitude=52.52&longitude=13.405&", 0) == 0);
}

void TestRefresh::stored_values_reach_the_query_and_the_time_row_as_written() {
    // Values the file held that no 64-bit integer or double holds, as the file reads them.
    Fixture f(Json{{"latitude", orvane::parse_config_json("[123456789012345678901234567890]")},
                   {"last_loc_source", orvane::parse_config_json("{\"from\": -1e400}")}});
    QCOMPARE(f.server.request_count(), 1);
    const std::string query = f.server.requests()[0].query;
    // The latitude, an array, reaches the query as its JSON text, with the brackets
    // percent-encoded.
    QVERIFY2(query.rfind("latitude=%5B123456789012345678901234567890%5D&", 0) == 0, query.c_str());
    const QString time = value_text(*f.w, "r_time");
    // The source, an object, shows in the TIME row's brackets as compact JSON, its exponent kept
    // as written.
    QVERIFY2(time.endsWith(QStringLiteral(R"( [{"from":-1e400}])")), qPrintable(time));
}

// Each row pairs a failing answer with the text row 1 must then show. A reason is taken only from
// a JSON object body; any other failure reads as the status and the full URL.
void TestRefresh::failure_keeps_the_old_weather_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message"); // %1: the server's address
    QTest::newRow("service unavailable")
        << 503 << QByteArray("{}") << QStringLiteral("HTTP 503 for %1/v1/forecast");
    // What the service answers a coordinate it cannot read.
    QTest::newRow("a refused coordinate, with the service's reason")
        << 400
        << QByteArray(R"({"error": true, "reason": "Latitude must be in range of -90 to 90°. )"
                      R"(Given: 91.0."})")
        << QStringLiteral("Latitude must be in range of -90 to 90°. Given: 91.0. (HTTP 400)");
    // A reason of 100 characters comes back as its first 80.
    QTest::newRow("a long reason, cut like any message")
        << 400 << QByteArray(R"({"reason": ")") + QByteArray(100, 'r') + "\"}"
        << QString(80, QLatin1Char('r'));
    QTest::newRow("a reason in a body that is a list")
        << 400 << QByteArray(R"([{"reason": "refused"}])")
        << QStringLiteral("HTTP 400 for %1/v1/forecast");
    QTest::newRow("a reason in a body that is not JSON")
        << 500 << QByteArray(R"({"reason": "refused",})")
        << QStringLiteral("HTTP 500 for %1/v1/forecast");
    QTest::newRow("answer is a list, not an object")
        << 200 << QByteArray("[1, 2]") << QStringLiteral("response is not a JSON object");
    // A 200 answer still fails when a field has the wrong type. 1e400 does not fit a double, so it
    // counts as no whole number either.
    QTest::newRow("weather code is a word")
        << 200 << QByteArray(R"({"current": {"weather_code": "rain"}})")
        << QStringLiteral("weather_code is not a whole number");
    QTest::newRow("weather code beyond the double range")
        << 200 << QByteArray(R"({"current": {"weather_code": 1e400}})")
        << QStringLiteral("weather_code is not a whole number");
}

void TestRefresh::failure_keeps_the_old_weather() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    Fixture f;
    // The first refresh ran at construction with ANSWER, so these are the good rows the failure
    // must keep.
    const QStringList before = texts(*f.w);
    QVERIFY(before[2].startsWith("Partly cloudy"));

    // The route is replaced after construction, so only the explicit refresh meets the failing
    // answer.
    f.server.answer("/v1/forecast", status, body.toStdString());
    f.w->refresh();
    const QStringList after = texts(*f.w);
    QCOMPARE(after[0], QStringLiteral("Fetch failed"));
    QCOMPARE(after[1], message.replace("%1", QString::fromStdString(f.server.base_url())));
    // Rows from index 2 on keep the previous forecast; only TIME and the message row change.
    QCOMPARE(after.mid(2), before.mid(2));
    QCOMPARE(f.server.request_count(), 2); // no retry
}

void TestRefresh::long_message_is_cut_at_80_characters() {
    Fixture f;
    // An endpoint path that is not ASCII, with a character outside the BMP as the 80th of the
    // message: the cut counts characters, not bytes or UTF-16 units.
    const QString prefix = QStringLiteral("HTTP 404 for ") +
                           QString::fromStdString(f.server.base_url()) + QStringLiteral("/");
    // 79 characters of prefix and ä, plus the moon, make 80. The 404 message goes on with
    // "/v1/forecast", so an 80-character cut leaves exactly prefix plus path. The moon is two
    // UTF-16 units and each ä two UTF-8 bytes, so a cut by units or by bytes would end elsewhere.
    const QString path = QString(79 - prefix.size(), QChar(0x00E4)) + QStringLiteral("🌙");
    const QString base = QString::fromStdString(f.server.base_url()) + "/" + path;
    // A second widget with its own file, a copy of the first one's settings. Only its base URL,
    // extended by the path, differs; the server answers that path with 404.
    TempFolder dir;
    const QString cfg_path = dir.file("cfg.json");
    orvane::save_config(cfg_path, f.w->config());
    WidgetOptions o = test_options(cfg_path);
    o.services.forecast_base = base.toStdString();
    o.services.ca_file = HttpsServer::ca_file();
    OrvaneWidget other(o);
    other.refresh();
    QCOMPARE(value_text(other, "r_time"), QStringLiteral("Fetch failed"));
    QCOMPARE(value_text(other, "r_loc"), prefix + path);
    // toStdU32String yields one element per code point, so this counts characters.
    QCOMPARE(value_text(other, "r_loc").toStdU32String().size(), std::size_t(80));
}

// Three ways a coordinate counts as empty: blanks only, the empty string, and null.
void TestRefresh::empty_coordinate_shows_the_notice_without_a_request_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("blank longitude") << "longitude" << QByteArray(R"("   ")");
    QTest::newRow("empty latitude") << "latitude" << QByteArray(R"("")");
    QTest::newRow("null latitude") << "latitude" << QByteArray("null");
}

void TestRefresh::empty_coordinate_shows_the_notice_without_a_request() {
    QFETCH(QString, key);
    QFETCH(QByteArray, value);
    Fixture f;
    // The live record is changed after construction. The first request has already gone, and only
    // the refresh meets the empty coordinate.
    TestAccess::cfg(*f.w)[key.toStdString()] = Json::parse(value.toStdString());
    f.w->refresh();
    const QStringList rows = texts(*f.w);
    QCOMPARE(rows[0], QStringLiteral("No location set"));
    // Every row after TIME is cleared to an em dash.
    for (int i = 1; i < 8; ++i)
        QCOMPARE(rows[i], QStringLiteral("—"));
    QCOMPARE(f.server.request_count(), 1); // only the one made at construction
}

void TestRefresh::refreshing_is_shown_before_the_request_and_a_nested_trigger_is_dropped() {
    Fixture f;
    OrvaneWidget& w = *f.w;
    QCOMPARE(f.server.request_count(), 1);
    // Runs in the refresh's pending-events step, like a timer tick or click already queued.
    QString seen;
    int requests_then = -1;
    // The callback records the TIME text and the request count at that moment, then tries a
    // refresh of its own while the outer one is still running.
    QTimer::singleShot(0, &w, [&] {
        seen = value_text(w, "r_time");
        requests_then = f.server.request_count();
        w.refresh();
    });
    w.refresh();
    QCOMPARE(seen, QStringLiteral("Refreshing…"));
    // A count still at 1 means the notice was on screen before the request went out.
    QCOMPARE(requests_then, 1);
    // The nested trigger made no request of its own; the running refresh made one.
    QCOMPARE(f.server.request_count(), 2);
    QCOMPARE(value_text(w, "r_time"), QStringLiteral("2024-06-01T14:00 (Europe/Berlin) [IP]"));
    // And the next trigger after it runs normally.
    w.refresh();
    QCOMPARE(f.server.request_count(), 3);
}

void TestRefresh::trickling_server_ends_in_fetch_failed() {
    // A 1500 ms exchange timeout. With a byte every 100 ms, only a limit on the whole exchange can
    // end the request, which is what the message must report.
    Fixture f(Json::object(), 1500);
    const QStringList before = texts(*f.w);
    QVERIFY(before[2].startsWith("Partly cloudy"));

    // A byte every 100 ms never lets a wait for data time out; the whole answer would take
    // about 40 s, all of it with the GUI thread blocked.
    HttpsServer::Route trickle;
    trickle.headers = {{"Content-Type", "application/json"}};
    trickle.body = ANSWER;
    trickle.trickle_ms = 100;
    // Replaces the canned answer with the same body sent one byte at a time.
    f.server.route("/v1/forecast", trickle);
    f.w->refresh();
    const QStringList after = texts(*f.w);
    QCOMPARE(after[0], QStringLiteral("Fetch failed"));
    QVERIFY2(after[1].contains(QStringLiteral("timed out")), qPrintable(after[1]));
    QCOMPARE(after.mid(2), before.mid(2));
}

// -1e400 reads as negative infinity and 1E+99999 as infinity. In the second row, "0." with 400
// zeros and a 1 is 1e-401, below the smallest double, so it reads as 0 and shows 0.0°C. A 1 with
// 400 zeros times 10^-1 is 1e399, still past the range, so inf.
void TestRefresh::number_beyond_the_double_range_reads_as_infinity_data() {
    QTest::addColumn<QByteArray>("temperature");
    QTest::addColumn<QByteArray>("wind");
    QTest::addColumn<QString>("sky");
    QTest::addColumn<QString>("wind_row");
    QTest::newRow("with positive exponents")
        << QByteArray("-1e400") << QByteArray("1E+99999")
        << QStringLiteral("Partly cloudy | Temp -inf°C | Cloud 40%")
        << QStringLiteral("inf km/h @ 250°");
    // By their size: 1e399 with a negative exponent is too large, a spelled-out number below
    // the range is zero.
    QTest::newRow("1e399 with a negative exponent, a number too small spelled out")
        << "0." + QByteArray(400, '0') + "1"
        << "1" + QByteArray(400, '0') + "e-1"
        << QStringLiteral("Partly cloudy | Temp 0.0°C | Cloud 40%")
        << QStringLiteral("inf km/h @ 250°");
}

void TestRefresh::number_beyond_the_double_range_reads_as_infinity() {
    QFETCH(QByteArray, temperature);
    QFETCH(QByteArray, wind);
    QFETCH(QString, sky);
    QFETCH(QString, wind_row);
    Fixture f;
    // Beyond the double range, in shown fields and in one the rows never read.
    const QByteArray answer = R"({"timezone": "Europe/Berlin",
        "elevation": 1e400,
        "current": {"time": "2024-06-01T14:00", "temperature_2m": )" +
                              temperature + R"(,
            "relative_humidity_2m": 71, "dew_point_2m": 12.1, "pressure_msl": 1013.25,
            "surface_pressure": 1001.3, "cloud_cover": 40, "wind_speed_10m": )" +
                              wind + R"(,
            "wind_direction_10m": 250, "weather_code": 2},
        "hourly": {"pressure_msl": [1012.0, 1012.5, 1013.0, 1013.9]}})";
    f.server.answer("/v1/forecast", 200, answer.toStdString());
    f.w->refresh();
    const QStringList rows = texts(*f.w);
    // The TIME text shows the answer was accepted, not reported as a failure.
    QCOMPARE(rows[0], QStringLiteral("2024-06-01T14:00 (Europe/Berlin) [IP]"));
    QCOMPARE(rows[2], sky);
    QCOMPARE(rows[5], wind_row);
    // No row may carry the text of a JSON library exception raised while reading such numbers.
    for (const QString& row : rows)
        QVERIFY2(!row.contains(QStringLiteral("json.exception")), qPrintable(row));
}

QTEST_MAIN(TestRefresh)
#include "tst_refresh.moc"
