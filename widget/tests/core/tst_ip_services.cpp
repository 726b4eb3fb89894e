// The three IP-geolocation services: how each answer is read, and the request each one makes.
#include "https_server.h"
#include "ip_services.h"
#include "six_decimals.h"

#include <QtTest>

#include <limits>

using orvane::IpLocation;
using orvane::Json;

// Qt test case for the IP services: each *_data slot fills a table whose rows QFETCH reads in the
// slot of the same name without the suffix, so every row runs the checks once.
class TestIpServices : public QObject {
    Q_OBJECT
private slots:
    void answer_is_read_by_the_service_rule_data();
    void answer_is_read_by_the_service_rule();
    void number_rule_data();
    void number_rule();
    void host_names_the_service();
    void each_service_asks_its_own_path_without_a_query();
    void failed_request_is_a_failed_attempt();
    void service_1_default_text_follows_the_configured_host();
    void trickling_service_is_given_up_at_the_exchange_bound();
    void six_decimals_data();
    void six_decimals();
};

namespace {

// Sends a parsed body to the reader of the given service number, and any number other than 1 or 2
// goes to service 3. Service 1's reader gets "ipwho.is" as its host, and that is the text the rows
// expect in its default error, as in "ipwho.is failed".
IpLocation read(int service, const Json& body) {
    switch (service) {
    case 1:
        return orvane::read_ip_service_1(body, "ipwho.is");
    case 2:
        return orvane::read_ip_service_2(body);
    default:
        return orvane::read_ip_service_3(body);
    }
}

// Points all three services at one local server, so the services are told apart only by the path
// each one requests. The CA file is the test server's own, so the client can check that server's
// certificate. 5000 ms is the wait for data.
orvane::ServiceEndpoints endpoints_for(const HttpsServer& server) {
    orvane::ServiceEndpoints s;
    s.ip_service_1 = server.base_url();
    s.ip_service_2 = server.base_url();
    s.ip_service_3 = server.base_url();
    s.ca_file = HttpsServer::ca_file();
    s.ip_timeout_ms = 5000;
    return s;
}

} // namespace

// Coordinates are compared only in rows that expect success, and the error text only in rows that
// expect failure, so the 0.0 values in failing rows are never checked.
void TestIpServices::answer_is_read_by_the_service_rule_data() {
    QTest::addColumn<int>("service");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<QString>("error");

    // Service 1: a false "success" ends the attempt before the coordinates are looked at.
    QTest::newRow("service 1 with numbers")
        << 1 << QByteArray(R"({"success": true, "latitude": 52.52, "longitude": 13.405})") << true
        << 52.52 << 13.405 << QString();
    // A missing "success" member is not a refusal: the coordinates are read as usual.
    QTest::newRow("service 1 without a success member")
        << 1 << QByteArray(R"({"latitude": -33.9, "longitude": 151.2})") << true << -33.9 << 151.2
        << QString();
    // The service's message becomes the error text word for word, and coordinates present in the
    // same answer are ignored.
    QTest::newRow("service 1 refusing with a message")
        << 1 << QByteArray(R"({"success": false, "message": "Reserved range", "latitude": 1,
                          "longitude": 2})")
        << false << 0.0 << 0.0 << QStringLiteral("Reserved range");
    // With no message, the error falls back to the host followed by " failed".
    QTest::newRow("service 1 refusing without a message")
        << 1 << QByteArray(R"({"success": false, "latitude": 1, "longitude": 2})") << false << 0.0
        << 0.0 << QStringLiteral("ipwho.is failed");
    // A null "success" is treated like false, not like a missing member.
    QTest::newRow("service 1 with a null success counts as refusing")
        << 1 << QByteArray(R"({"success": null, "latitude": 1, "longitude": 2})") << false << 0.0
        << 0.0 << QStringLiteral("ipwho.is failed");
    // A zero "success" refuses, and a numeric message is turned into its text, so 429 gives "429".
    QTest::newRow("service 1 with success zero and a numeric message")
        << 1 << QByteArray(R"({"success": 0, "message": 429})") << false << 0.0 << 0.0
        << QStringLiteral("429");
    // A text "success" is not taken as a refusal, whatever it reads, so this row expects the
    // coordinates 1 and 2.
    QTest::newRow("service 1 with a success text reading false counts as success")
        << 1 << QByteArray(R"({"success": "false", "latitude": 1, "longitude": 2})") << true << 1.0
        << 2.0 << QString();

    // Service 2: two members, numbers or texts holding numbers.
    QTest::newRow("service 2 with texts holding numbers")
        << 2 << QByteArray(R"({"latitude": " 48.8566 ", "longitude": "2.3522"})") << true << 48.8566
        << 2.3522 << QString();
    // Whole numbers are accepted as well as fractions: 10 and -20 come back as 10.0 and -20.0.
    QTest::newRow("service 2 with whole numbers")
        << 2 << QByteArray(R"({"latitude": 10, "longitude": -20})") << true << 10.0 << -20.0
        << QString();
    // Each coordinate has its own error text, naming which one is absent.
    QTest::newRow("service 2 without a latitude")
        << 2 << QByteArray(R"({"longitude": 2.35})") << false << 0.0 << 0.0
        << QStringLiteral("latitude missing");
    QTest::newRow("service 2 without a longitude")
        << 2 << QByteArray(R"({"latitude": 2.35})") << false << 0.0 << 0.0
        << QStringLiteral("longitude missing");
    // A member that is present but null is reported as "not a number" rather than "missing", so
    // presence is checked before type.
    QTest::newRow("service 2 with a null latitude")
        << 2 << QByteArray(R"({"latitude": null, "longitude": 2.35})") << false << 0.0 << 0.0
        << QStringLiteral("latitude is not a number");
    // A text is accepted only if it holds a number, so "east" fails.
    QTest::newRow("service 2 with a word for a longitude")
        << 2 << QByteArray(R"({"latitude": 1, "longitude": "east"})") << false << 0.0 << 0.0
        << QStringLiteral("longitude is not a number");
    // The top level must be an object. An array fails before any member is looked for.
    QTest::newRow("service 2 answering an array")
        << 2 << QByteArray(R"([1, 2])") << false << 0.0 << 0.0
        << QStringLiteral("answer is not a JSON object");
    // The service's error object has neither coordinate. Latitude is checked first, so the error
    // names latitude even though longitude is missing too.
    QTest::newRow("service 2 answering its error object")
        << 2 << QByteArray(R"({"error": true, "reason": "RateLimited"})") << false << 0.0 << 0.0
        << QStringLiteral("latitude missing");

    // Service 3: "loc" split at the first comma.
    QTest::newRow("service 3 loc") << 3 << QByteArray(R"({"loc": "37.3860,-122.0838"})") << true
                                   << 37.386 << -122.0838 << QString();
    // The part after the comma, " -122.0838", is read with its leading blank allowed, as the
    // number rule allows blanks in texts.
    QTest::newRow("service 3 loc with a space after the comma")
        << 3 << QByteArray(R"({"loc": "37.3860, -122.0838"})") << true << 37.386 << -122.0838
        << QString();
    // The split is at the first comma, giving "1" and "2,3". "2,3" is not a number, so the
    // longitude fails, not the split.
    QTest::newRow("service 3 loc with two commas")
        << 3 << QByteArray(R"({"loc": "1,2,3"})") << false << 0.0 << 0.0
        << QStringLiteral("ipinfo loc longitude is not a number");
    // A loc with no comma is reported as missing, not as a number error.
    QTest::newRow("service 3 loc without a comma")
        << 3 << QByteArray(R"({"loc": "37.3860"})") << false << 0.0 << 0.0
        << QStringLiteral("ipinfo loc missing");
    QTest::newRow("service 3 without loc")
        << 3 << QByteArray(R"({"ip": "8.8.8.8", "bogon": true})") << false << 0.0 << 0.0
        << QStringLiteral("ipinfo loc missing");
    // An empty loc is treated like one without a comma: "loc missing".
    QTest::newRow("service 3 loc as an empty text")
        << 3 << QByteArray(R"({"loc": ""})") << false << 0.0 << 0.0
        << QStringLiteral("ipinfo loc missing");
    // A loc that is present but not a text fails with its own message, even when it holds two
    // numbers.
    QTest::newRow("service 3 loc that is not a text")
        << 3 << QByteArray(R"({"loc": [37.3, -122.0]})") << false << 0.0 << 0.0
        << QStringLiteral("ipinfo loc is not a text");
    // A null loc is reported as "not a text", not as "missing".
    QTest::newRow("service 3 loc as null") << 3 << QByteArray(R"({"loc": null})") << false << 0.0
                                           << 0.0 << QStringLiteral("ipinfo loc is not a text");
    // ",5" splits into an empty latitude part and "5", and the empty part fails as "not a number".
    QTest::newRow("service 3 loc with nothing before the comma")
        << 3 << QByteArray(R"({"loc": ",5"})") << false << 0.0 << 0.0
        << QStringLiteral("ipinfo loc latitude is not a number");

    // A position off the globe is no position: it would be stored and sent to the forecast.
    QTest::newRow("service 1 with a latitude of three hundred digits")
        << 1 << QByteArray(R"({"success": true, "latitude": 1e300, "longitude": 13.4})") << false
        << 0.0 << 0.0 << QStringLiteral("latitude out of range (-90..90)");
    // The range check runs on the parsed value. -90.000001 is just past the inclusive bound of
    // -90, so it fails.
    QTest::newRow("service 2 with a latitude just beyond the south pole")
        << 2 << QByteArray(R"({"latitude": "-90.000001", "longitude": 0})") << false << 0.0 << 0.0
        << QStringLiteral("latitude out of range (-90..90)");
    // 180.5 is past the inclusive bound of 180.
    QTest::newRow("service 2 with a longitude beyond the date line")
        << 2 << QByteArray(R"({"latitude": 10, "longitude": 180.5})") << false << 0.0 << 0.0
        << QStringLiteral("longitude out of range (-180..180)");
    // Both bounds are inclusive: exactly 90 and -180 are accepted.
    QTest::newRow("service 2 with a pole and the date line, which are on the globe")
        << 2 << QByteArray(R"({"latitude": 90, "longitude": -180})") << true << 90.0 << -180.0
        << QString();
    // -1e300 is a finite double, so it passes the number rule and then fails the range check with
    // the service-3 prefix.
    QTest::newRow("service 3 loc with a longitude of three hundred digits")
        << 3 << QByteArray(R"({"loc": "52.5,-1e300"})") << false << 0.0 << 0.0
        << QStringLiteral("ipinfo loc longitude out of range (-180..180)");
}

// Parses each body with the library's parser; every body in the table is valid JSON. It then runs
// the reader and compares the result with the row.
void TestIpServices::answer_is_read_by_the_service_rule() {
    QFETCH(int, service);
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(QString, error);
    const IpLocation r = read(service, Json::parse(body.toStdString()));
    QCOMPARE(r.ok, ok);
    // A success is checked only through its coordinates and a failure only through its error text,
    // so an error on a success or coordinates on a failure are not checked.
    if (ok) {
        QCOMPARE(r.latitude, latitude);
        QCOMPARE(r.longitude, longitude);
    } else {
        QCOMPARE(QString::fromStdString(r.error), error);
    }
}

// Rows for ip_service_number alone: a JSON value, whether a number should come out, and its value.
void TestIpServices::number_rule_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("a fraction") << QByteArray("-12.75") << true << -12.75;
    // The largest unsigned 64-bit integer. As a double it rounds to 2^64, so both sides compare
    // equal.
    QTest::newRow("a large whole number")
        << QByteArray("18446744073709551615") << true << 18446744073709551615.0;
    // Blanks around a text and a leading plus sign are accepted: " +3.5 " gives 3.5.
    QTest::newRow("a text with blanks and a sign") << QByteArray(R"(" +3.5 ")") << true << 3.5;
    QTest::newRow("a text with an exponent") << QByteArray(R"("1e1")") << true << 10.0;
    // "3,5" fails, so reading only "3" and leaving the rest is not accepted: the whole text must
    // be a number.
    QTest::newRow("a text with a comma as the decimal mark")
        << QByteArray(R"("3,5")") << false << 0.0;
    QTest::newRow("an empty text") << QByteArray(R"("")") << false << 0.0;
    // A boolean is not read as 1 or 0.
    QTest::newRow("true is no coordinate") << QByteArray("true") << false << 0.0;
    QTest::newRow("an object") << QByteArray(R"({"v": 1})") << false << 0.0;
    // A position of infinity or not-a-number would be stored and sent as such, so the spellings
    // that the number reading otherwise accepts fail the attempt here.
    QTest::newRow("a text spelling not-a-number") << QByteArray(R"("nan")") << false << 0.0;
    QTest::newRow("a text spelling infinity") << QByteArray(R"("-Infinity")") << false << 0.0;
    // 1e999 overflows the double range. It is rejected rather than read as infinity.
    QTest::newRow("a text beyond the double range") << QByteArray(R"("1e999")") << false << 0.0;
}

// ip_service_number returns an optional. It is empty exactly when the row expects failure, and
// otherwise it holds the expected value.
void TestIpServices::number_rule() {
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    QFETCH(double, value);
    const auto n = orvane::ip_service_number(Json::parse(json.toStdString()));
    QCOMPARE(n.has_value(), ok);
    if (ok)
        QCOMPARE(*n, value);
}

// service_host drops the scheme, a trailing slash and a port. The last check ties the default
// endpoint of service 1 to the host its default error text uses.
void TestIpServices::host_names_the_service() {
    QCOMPARE(orvane::service_host("https://ipwho.is"), std::string("ipwho.is"));
    QCOMPARE(orvane::service_host("https://ipwho.is/"), std::string("ipwho.is"));
    QCOMPARE(orvane::service_host("https://127.0.0.1:8443"), std::string("127.0.0.1"));
    QCOMPARE(orvane::service_host(orvane::ServiceEndpoints{}.ip_service_1),
             std::string("ipwho.is"));
}

// One server answers all three services, which are fetched in order 1, 2, 3. The recorded requests
// are therefore checked against the paths in that order. "/json/" and "/json" differ only by the
// slash, so they are scripted as separate routes.
void TestIpServices::each_service_asks_its_own_path_without_a_query() {
    HttpsServer server;
    server.answer("/", 200, R"({"success": true, "latitude": 1.5, "longitude": 2.5})");
    server.answer("/json/", 200, R"({"latitude": "3.5", "longitude": "4.5"})");
    server.answer("/json", 200, R"({"loc": "5.5,6.5"})");
    const auto s = endpoints_for(server);

    const IpLocation one = orvane::fetch_ip_service_1(s);
    const IpLocation two = orvane::fetch_ip_service_2(s);
    const IpLocation three = orvane::fetch_ip_service_3(s);
    QVERIFY2(one.ok, one.error.c_str());
    QVERIFY2(two.ok, two.error.c_str());
    QVERIFY2(three.ok, three.error.c_str());
    QCOMPARE(std::make_pair(one.latitude, one.longitude), std::make_pair(1.5, 2.5));
    QCOMPARE(std::make_pair(two.latitude, two.longitude), std::make_pair(3.5, 4.5));
    QCOMPARE(std::make_pair(three.latitude, three.longitude), std::make_pair(5.5, 6.5));

    const auto requests = server.requests();
    // Exactly three requests means each service asked once, with no retry and no extra request.
    QCOMPARE(requests.size(), std::size_t(3));
    const char* paths[] = {"/", "/json/", "/json"};
    for (std::size_t i = 0; i < 3; ++i) {
        QCOMPARE(requests[i].method, std::string("GET"));
        QCOMPARE(requests[i].path, std::string(paths[i]));
        // An empty query shows that no parameters are appended to any of the three paths.
        QCOMPARE(requests[i].query, std::string());
    }
}

// Three ways an attempt fails, each with a non-empty error. Status 429 fails even though its body
// holds valid coordinates, so the status is checked before the body counts. A 200 with a body that
// is not JSON fails too.
void TestIpServices::failed_request_is_a_failed_attempt() {
    HttpsServer server;
    server.answer("/json/", 429, R"({"latitude": 1, "longitude": 2})");
    server.answer("/json", 200, "not json");
    const auto s = endpoints_for(server);
    const IpLocation rate_limited = orvane::fetch_ip_service_2(s);
    QVERIFY(!rate_limited.ok);
    QVERIFY(!rate_limited.error.empty());
    const IpLocation garbled = orvane::fetch_ip_service_3(s);
    QVERIFY(!garbled.ok);
    QVERIFY(!garbled.error.empty());
    const IpLocation missing = orvane::fetch_ip_service_1(s); // "/" is not scripted: 404
    QVERIFY(!missing.ok);
    QVERIFY(!missing.error.empty());
}

void TestIpServices::service_1_default_text_follows_the_configured_host() {
    HttpsServer server;
    server.answer("/", 200, R"({"success": false})");
    const IpLocation r = orvane::fetch_ip_service_1(endpoints_for(server));
    QVERIFY(!r.ok);
    QCOMPARE(r.error, std::string("127.0.0.1 failed"));
}

// The answer arrives slowly but without long pauses, so only the limit on the whole exchange can
// end it. The error must say it timed out.
void TestIpServices::trickling_service_is_given_up_at_the_exchange_bound() {
    HttpsServer server;
    HttpsServer::Route trickle;
    trickle.headers = {{"Content-Type", "application/json"}};
    trickle.body = R"({"latitude": 52.52, "longitude": 13.405})";
    trickle.trickle_ms = 100; // never a second without a byte, so no wait for data times out
    server.route("/json/", trickle);
    // Each wait for data (4 s) is far longer than the pause between bytes, even on a loaded
    // machine, so only the bound on the whole exchange can end it.
    auto s = endpoints_for(server);
    // The wait for data, 4000 ms, is well above the 100 ms pauses, so it never fires.
    s.ip_timeout_ms = 4000;
    // 1500 ms is below both the wait for data and the body's delivery time, so this limit is
    // reached first.
    s.ip_exchange_timeout_ms = 1500; // the whole body would take about 4 s
    const IpLocation r = orvane::fetch_ip_service_2(s);
    QVERIFY(!r.ok);
    QVERIFY2(r.error.find("timed out") != std::string::npos, r.error.c_str());
}

// Expected output is fixed notation with exactly six decimals. 52.5200066 rounds up at the seventh
// digit to 52.520007, -0.0000001 rounds to zero but keeps its minus sign, and 1e20 is written in
// full digits with no exponent.
void TestIpServices::six_decimals_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("more than six decimals are rounded")
        << 52.5200066 << QStringLiteral("52.520007");
    QTest::newRow("fewer get trailing zeros") << 13.4 << QStringLiteral("13.400000");
    QTest::newRow("a negative value keeps its sign") << -122.0838 << QStringLiteral("-122.083800");
    QTest::newRow("a tiny negative value keeps its sign")
        << -0.0000001 << QStringLiteral("-0.000000");
    QTest::newRow("a whole number") << 7.0 << QStringLiteral("7.000000");
    QTest::newRow("no exponent for a large value")
        << 1e20 << QStringLiteral("100000000000000000000.000000");
}

void TestIpServices::six_decimals() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(orvane::six_decimals(value)), text);
}

// Builds main around a non-GUI Qt application that runs every private slot of the test class.
QTEST_GUILESS_MAIN(TestIpServices)
#include "tst_ip_services.moc"
