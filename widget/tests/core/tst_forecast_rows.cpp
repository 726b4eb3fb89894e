// The eight row texts made from a forecast answer, the number formatter, the weather-code
// table, the units rule, and a saved answer with the rows it gives.
#include "forecast.h"
#include "json_answer.h"
#include "sun_moon.h"
#include "temp_folder.h"

#include <QtTest>

using orvane::Json;

namespace {

// The enum order matches the field order in rows_of, so e[SKY] and the like edit the matching
// expected text.
enum Row { TIME, LOC, SKY, DEW, PRES, WIND, SUN, MOON };

// One day after the reference new moon: a steady, well-known moon figure for every row.
const QDateTime NOW = QDateTime(QDate(2000, 1, 7), QTime(14, 24), Qt::UTC);
// Every case uses NOW, so the moon row always starts with these figures and only the rise/set tail
// varies.
const char* const MOON_FIGURES = "Waxing Crescent | 1% | 1.0d | ";

// The metric and imperial examples: one answer with a series ending 1012.0, 1012.5, 1013.0,
// 1013.9.
Json example() {
    // The pressure change uses only the last and fourth-last series values: 1013.9 - 1012.0 =
    // +1.9, shown as "↑ (+1.9/3h)". The leading 1011.0 is never read.
    return Json::parse(R"({
        "latitude": 52.52, "longitude": 13.42, "timezone": "Europe/Berlin",
        "current": {"time": "2024-06-01T14:00", "interval": 900, "temperature_2m": 17.44,
            "relative_humidity_2m": 71, "dew_point_2m": 12.1, "pressure_msl": 1013.25,
            "surface_pressure": 1001.3, "cloud_cover": 40, "wind_speed_10m": 12.4,
            "wind_direction_10m": 250, "weather_code": 2},
        "hourly": {"time": ["a", "b", "c", "d", "e"],
            "pressure_msl": [1011.0, 1012.0, 1012.5, 1013.0, 1013.9]}})");
}

QStringList metric_rows() {
    // 17.44 shows as 17.4, and the spread is 17.44 - 12.1 = 5.34, shown as 5.3. The 1013.25 tie
    // rounds to the even 1013.2. The location row shows the latitude and longitude arguments given
    // to forecast_rows, not the answer's 13.42.
    return {"2024-06-01T14:00 (Europe/Berlin)",
            "52.52, 13.405",
            "Partly cloudy | Temp 17.4°C | Cloud 40%",
            "Dew 12.1°C | RH 71% | Spread 5.3°C | LOW",
            "1013.2 hPa ↑ (+1.9/3h) | Sfc 1001.3 hPa",
            "12 km/h @ 250°",
            "Rise 08:17 | Set 16:12",
            QString(MOON_FIGURES) + "Rise 09:40 | Set 19:05"};
}

QStringList imperial_rows() {
    // These match the standard conversions. 17.44°C is 63.392°F, and the spread of 5.34 is
    // 9.612°F. 1013.25 hPa is 29.92 inHg and the +1.9 rise is about 0.056 inHg. 12.4 km/h is 7.7
    // mph, shown as 8.
    QStringList r = metric_rows();
    r[SKY] = "Partly cloudy | Temp 63.4°F | Cloud 40%";
    r[DEW] = "Dew 53.8°F | RH 71% | Spread 9.6°F | LOW";
    r[PRES] = "29.92 inHg ↑ (+0.06/3h) | Sfc 29.57 inHg";
    r[WIND] = "8 mph @ 250°";
    return r;
}

// These times pass unchanged into the rise/set parts of the SUN and MOON rows.
const orvane::SunMoonTimes SUN_MOON{"08:17", "16:12", "09:40", "19:05"};

// Data rows carry the answer as bytes; rows() parses them back into Json.
QByteArray text(const Json& j) {
    return QByteArray::fromStdString(j.dump());
}

// The answer is taken by value, so each helper returns an edited copy and leaves ex intact for
// later cases.
Json with_series(Json r, const char* series) {
    r["hourly"]["pressure_msl"] = Json::parse(series);
    return r;
}

Json with_current(Json r, const char* key, const Json& value) {
    r["current"][key] = value;
    return r;
}

Json without_current(Json r, const char* key) {
    r["current"].erase(key);
    return r;
}

// The field order here defines the Row indexes used to build expected lists.
QStringList rows_of(const orvane::Rows& r) {
    QStringList out;
    for (const std::string* s :
         {&r.time, &r.loc, &r.sky, &r.dew, &r.pres, &r.wind, &r.sun, &r.moon})
        out << QString::fromStdString(*s);
    return out;
}

// ORVANE_TEST_DATA_DIR must be a string literal, because it is joined to "/" at compile time.
QString data_file(const char* name) {
    return QStringLiteral(ORVANE_TEST_DATA_DIR "/") + QLatin1String(name);
}

} // namespace

class TestForecastRows : public QObject {
    Q_OBJECT
private slots:
    void rows_data();
    void rows();
    void unreadable_answer_fails_data();
    void unreadable_answer_fails();
    void fnum_data();
    void fnum();
    void weather_table_has_the_services_codes();
    void saved_berlin_answer_gives_its_rows();
};

void TestForecastRows::rows_data() {
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<QByteArray>("units");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("lat");
    QTest::addColumn<bool>("with_sun_moon");
    QTest::addColumn<QStringList>("expected");

    const Json ex = example();
    // Defaults are metric units, no source, latitude "52.52" and a sun-and-moon result; each case
    // overrides only what it varies.
    const auto row = [&](const char* name, const Json& response, const QStringList& expected,
                         const char* units = R"("metric")", const char* source = "",
                         const char* lat = "52.52", bool sun_moon = true) {
        QTest::newRow(name) << text(response) << QByteArray(units) << QString(source)
                            << QString(lat) << sun_moon << expected;
    };
    QStringList e;

    row("metric example; 1013.25 is a tie that goes to the even digit", ex, metric_rows());
    row("imperial example: same arrow and dew risk", ex, imperial_rows(), R"("imperial")");
    // Only text counts for units: after trimming blanks and ignoring case, "imperial" or "imp"
    // means imperial. Any other text and any other JSON kind fall back to metric.
    row("units IMPERIAL with blanks around it", ex, imperial_rows(), R"(" IMPERIAL ")");
    row("units imp", ex, imperial_rows(), R"("imp")");
    row("units null", ex, metric_rows(), "null");
    row("units 0", ex, metric_rows(), "0");
    row("units false", ex, metric_rows(), "false");
    row("units empty text", ex, metric_rows(), R"("")");
    row("units some other text", ex, metric_rows(), R"("us")");
    row("units true, a kind with no meaning, is metric", ex, metric_rows(), "true");
    row("units an array is metric", ex, metric_rows(), R"(["imperial"])");

    // Without current every value becomes a dash, but the hourly series still gives the change.
    // The surface-pressure part vanishes instead of showing a dash.
    e = metric_rows();
    e[TIME] = " (Europe/Berlin)";
    e[SKY] = "— | Temp —°C | Cloud —%";
    e[DEW] = "Dew —°C | RH —% | Spread —°C | —";
    e[PRES] = "— hPa ↑ (+1.9/3h)";
    e[WIND] = "— km/h @ —°";
    Json r = ex;
    r.erase("current");
    row("no current: every value missing, the series still gives the change", r, e);
    // Null and an empty array are read like an absent current. A filled array is refused instead,
    // as unreadable_answer_fails shows.
    r["current"] = nullptr;
    row("current null", r, e);
    r["current"] = Json::array();
    row("current an empty array", r, e);

    e = metric_rows();
    // A timezone that is not text shows "(local)". A time that is not text leaves the time part
    // empty but keeps the zone.
    e[TIME] = "2024-06-01T14:00 (local)";
    r = ex;
    r.erase("timezone");
    row("no timezone", r, e);
    r["timezone"] = nullptr;
    row("timezone null shows local", r, e);
    r["timezone"] = 3600;
    row("timezone a number shows local", r, e);
    e[TIME] = " (Europe/Berlin)";
    row("time not text shows empty", with_current(ex, "time", 20240601), e);

    e = metric_rows();
    // With fewer than four values, a null at either end read, or a series that is not an array,
    // only the steady arrow is shown, with no figure.
    e[PRES] = "1013.2 hPa → | Sfc 1001.3 hPa";
    row("series of three values: no change", with_series(ex, "[1012.5, 1013.0, 1013.9]"), e);
    row("series whose fourth-last is null", with_series(ex, "[null, 1012.5, 1013.0, 1013.9]"), e);
    row("series ending in null", with_series(ex, "[1012.0, 1012.5, 1013.0, null]"), e);
    row("series empty", with_series(ex, "[]"), e);
    row("series a text, not an array: no change", with_series(ex, R"("1012 1013")"), e);
    row("series an object: no change", with_series(ex, R"({"a": 1})"), e);
    r = ex;
    r.erase("hourly");
    row("no hourly", r, e);
    r["hourly"] = false;
    row("hourly false", r, e);

    e = metric_rows();
    // The middle elements may be of any kind, because only both ends are read.
    row("only the last and fourth-last elements are read",
        with_series(ex, R"([1012.0, "x", {"y": 1}, 1013.9])"), e);
    // A change of 0 shows "+0.0". A change of 1013.0 - 1013.04 = -0.04 rounds to "-0.0" and keeps
    // its sign. Both count as steady.
    e[PRES] = "1013.2 hPa → (+0.0/3h) | Sfc 1001.3 hPa";
    row("change of exactly zero", with_series(ex, "[1013.0, 1, 2, 1013.0]"), e);
    e[PRES] = "1013.2 hPa → (-0.0/3h) | Sfc 1001.3 hPa";
    row("fall of 0.04 hPa keeps its sign", with_series(ex, "[1013.04, 1, 2, 1013.0]"), e);
    e[PRES] = "1013.2 hPa ↓ (-2.1/3h) | Sfc 1001.3 hPa";
    // The text "1016.0" is read as a number: 1013.9 - 1016.0 = -2.1, which gives the down arrow.
    row("fall beyond the threshold", with_series(ex, R"(["1016.0", 1, 2, 1013.9])"), e);
    e = imperial_rows();
    // -0.04 hPa is about -0.0012 inHg, which shows with two decimals as "-0.00".
    e[PRES] = "29.92 inHg → (-0.00/3h) | Sfc 29.57 inHg";
    row("imperial fall of 0.04 hPa", with_series(ex, "[1013.04, 1, 2, 1013.0]"), e,
        R"("imperial")");

    e = metric_rows();
    e[PRES] = "1013.2 hPa ↑ (+1.9/3h)";
    // A missing surface pressure drops " | Sfc …" entirely. A missing sea-level pressure keeps its
    // dash and the unit.
    row("no surface pressure: left out with its label", without_current(ex, "surface_pressure"), e);
    e[PRES] = "— hPa ↑ (+1.9/3h) | Sfc 1001.3 hPa";
    row("no sea-level pressure", with_current(ex, "pressure_msl", nullptr), e);
    e = imperial_rows();
    e[WIND] = "— mph @ 250°";
    // Text that is not a number counts as missing, yet the unit still follows the units rule.
    row("imperial missing wind keeps its unit", with_current(ex, "wind_speed_10m", "calm"), e,
        R"("imperial")");
    e = metric_rows();
    e[DEW] = "Dew —°C | RH 71% | Spread —°C | —";
    row("no dew point: no spread, no risk", without_current(ex, "dew_point_2m"), e);
    // Numeric text with blanks around it is read as the number, giving the same rows as 17.44.
    row("numbers sent as texts are read", with_current(ex, "temperature_2m", " 17.44 "),
        metric_rows());

    // A number code keeps its whole part, so 2.9 is read as 2. Text is trimmed. Codes outside the
    // table, booleans, null and values too large to be a whole code in range give a dash.
    const std::pair<const char*, const char*> codes[] = {{"45", "Fog"},
                                                         {"4", "—"},
                                                         {"-1", "—"},
                                                         {"null", "—"},
                                                         {"2.9", "Partly cloudy"},
                                                         {R"(" 45 ")", "Fog"},
                                                         {"true", "—"},
                                                         {"false", "—"},
                                                         {"1e30", "—"},
                                                         {"1e300", "—"},
                                                         {"99", "Thunderstorm + heavy hail"}};
    for (const auto& [code, cond] : codes) {
        e = metric_rows();
        e[SKY] = QString(cond) + " | Temp 17.4°C | Cloud 40%";
        const QByteArray name = "weather code " + QByteArray(code);
        row(name.constData(), with_current(ex, "weather_code", Json::parse(code)), e);
    }
    e = metric_rows();
    e[SKY] = "— | Temp 17.4°C | Cloud 40%";
    row("no weather code", without_current(ex, "weather_code"), e);

    e = metric_rows();
    // The source is trimmed and added in brackets after the time. A blank source adds nothing.
    e[TIME] += " [WinRT]";
    row("location source WinRT", ex, e, R"("metric")", "WinRT");
    e = metric_rows();
    e[TIME] += " [IP]";
    row("location source with blanks", ex, e, R"("metric")", "  IP ");
    row("blank location source adds nothing", ex, metric_rows(), R"("metric")", "   ");

    e = metric_rows();
    // The latitude text is shown exactly as passed, without being reformatted.
    e[LOC] = "52.520000, 13.405";
    row("coordinates shown as stored", ex, e, R"("metric")", "", "52.520000");

    e = metric_rows();
    // Without a sun-and-moon result only the rise and set parts become dashes. The moon figures
    // still come from NOW.
    e[SUN] = "Rise — | Set —";
    e[MOON] = QString(MOON_FIGURES) + "Rise — | Set —";
    row("no sun-and-moon result", ex, e, R"("metric")", "", "52.52", false);
}

void TestForecastRows::rows() {
    QFETCH(QByteArray, response);
    QFETCH(QByteArray, units);
    QFETCH(QString, source);
    QFETCH(QString, lat);
    QFETCH(bool, with_sun_moon);
    QFETCH(QStringList, expected);
    std::optional<orvane::SunMoonTimes> sun_moon;
    if (with_sun_moon)
        sun_moon = SUN_MOON;
    // The longitude is always "13.405". The source goes in as a Json text, while units are parsed
    // so that non-text kinds reach the units rule.
    const orvane::RowsResult r = orvane::forecast_rows(
        Json::parse(response.toStdString()), lat.toStdString(), "13.405",
        Json(source.toStdString()), Json::parse(units.toStdString()), NOW, sun_moon);
    QVERIFY2(r.ok, r.error.c_str());
    QCOMPARE(rows_of(r.rows), expected);
}

void TestForecastRows::unreadable_answer_fails_data() {
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<QString>("error");
    // Kinds of current and hourly that are neither an object nor read as absent fail the whole
    // call, with the error text compared exactly.
    QTest::newRow("top level an array") << QByteArray("[1, 2]") << "response is not a JSON object";
    QTest::newRow("top level a text") << QByteArray(R"("ok")") << "response is not a JSON object";
    QTest::newRow("top level null") << QByteArray("null") << "response is not a JSON object";
    QTest::newRow("current a text")
        << QByteArray(R"({"current": "now"})") << R"("current" is not a JSON object)";
    QTest::newRow("current a filled array")
        << QByteArray(R"({"current": [1]})") << R"("current" is not a JSON object)";
    QTest::newRow("current true") << QByteArray(R"({"current": true})")
                                  << R"("current" is not a JSON object)";
    QTest::newRow("hourly a number")
        << QByteArray(R"({"hourly": 5})") << R"("hourly" is not a JSON object)";
    // Beyond the double range a code reads as an infinity, which has no whole part.
    for (const char* code : {R"("x")", R"("2.9")", R"("")", "[]", "{}", "[45]", "1e400", "-1e400"})
        QTest::newRow(qPrintable(QStringLiteral("weather code %1").arg(code)))
            << QByteArray(R"({"current": {"weather_code": )") + code + "}}"
            << "weather_code is not a whole number";
}

void TestForecastRows::unreadable_answer_fails() {
    QFETCH(QByteArray, response);
    QFETCH(QString, error);
    Json answer;
    std::string read_error;
    // The answer must pass read_json_answer first, so the failure checked below comes from
    // forecast_rows itself. Text "2.9" and arrays fail here, while the number 2.9 is accepted in
    // rows().
    QVERIFY2(orvane::read_json_answer(response.toStdString(), answer, read_error),
             read_error.c_str());
    // "" and "metric" become Json texts by implicit conversion.
    const orvane::RowsResult r =
        orvane::forecast_rows(answer, "52.52", "13.405", "", "metric", NOW, SUN_MOON);
    QVERIFY(!r.ok);
    QCOMPARE(QString::fromStdString(r.error), error);
}

void TestForecastRows::fnum_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("expected");
    // Rounding works on the stored binary value. 1013.25, 0.125, 0.375, 2.5 and 3.5 are exact
    // ties, and they go to the even digit.
    QTest::newRow("exact tie goes to the even digit") << 1013.25 << 1 << "1013.2";
    QTest::newRow("stored value just above the tie rounds up") << 1013.35 << 1 << "1013.4";
    QTest::newRow("exact tie, two decimals, down") << 0.125 << 2 << "0.12";
    QTest::newRow("exact tie, two decimals, up") << 0.375 << 2 << "0.38";
    QTest::newRow("2.5 with no decimals") << 2.5 << 0 << "2";
    QTest::newRow("3.5 with no decimals") << 3.5 << 0 << "4";
    // A negative value that rounds to zero keeps its minus sign, which the pressure change relies
    // on.
    QTest::newRow("small fall keeps its minus") << -0.04 << 1 << "-0.0";
    QTest::newRow("small fall, no decimals") << -0.4 << 0 << "-0";
    QTest::newRow("zero") << 0.0 << 1 << "0.0";
    // There is no thousands separator; digits only, then the chosen decimals.
    QTest::newRow("no grouping of thousands") << 1234567.891 << 2 << "1234567.89";
    QTest::newRow("negative") << -12.35 << 1 << "-12.3";
    QTest::newRow("large") << 1e21 << 0 << "1000000000000000000000";
}

void TestForecastRows::fnum() {
    QFETCH(double, x);
    QFETCH(int, digits);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(orvane::fnum(x, digits)), expected);
    // A missing value gives the dash whatever the number of digits.
    QCOMPARE(QString::fromStdString(orvane::fnum(std::nullopt, digits)), QStringLiteral("—"));
}

void TestForecastRows::weather_table_has_the_services_codes() {
    // The table holds 21 codes. A code outside it, such as 100, gives the dash.
    QCOMPARE(orvane::WMO_WEATHER.size(), std::size_t(21));
    QCOMPARE(orvane::weather_condition(0), std::string("Clear"));
    QCOMPARE(orvane::weather_condition(48), std::string("Rime fog"));
    QCOMPARE(orvane::weather_condition(96), std::string("Thunderstorm + hail"));
    QCOMPARE(orvane::weather_condition(100), std::string("—"));
}

void TestForecastRows::saved_berlin_answer_gives_its_rows() {
    const Json response =
        Json::parse(TempFolder::read(data_file("forecast_berlin.json")).toStdString());
    // A fixed moment and location make the sun and moon times repeat, so they can match the saved
    // rows.
    const QDateTime now(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);
    // The zone is taken from the answer itself, so rise and set times come out in the answer's
    // zone.
    const auto sun_moon =
        orvane::calc_sun_moon_times("52.52", "13.405", orvane::forecast_zone(response), now);
    const orvane::RowsResult r =
        orvane::forecast_rows(response, "52.52", "13.405", "WinRT", "metric", now, sun_moon);
    QVERIFY2(r.ok, r.error.c_str());
    const QString golden =
        QString::fromUtf8(TempFolder::read(data_file("forecast_berlin_rows.txt")));
    // The saved file ends with a newline, so one is added after the joined eight rows before
    // comparing.
    QCOMPARE(rows_of(r.rows).join('\n') + '\n', golden);
}

QTEST_GUILESS_MAIN(TestForecastRows)
#include "tst_forecast_rows.moc"
