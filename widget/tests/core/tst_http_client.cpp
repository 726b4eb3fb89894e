// The HTTP client against a real HTTPS server on loopback: answers, failures, redirects,
// time-outs, compression, trust and the exact query it sends.
#include "forecast.h"
#include "http_client.h"
#include "https_server.h"
#include "qtest_json.h"
#include "wine_check.h"

#include <QElapsedTimer>
#include <QtTest>

#include <thread>

using orvane::HttpRequest;
using orvane::HttpResult;
using orvane::Json;

namespace {

HttpRequest request_for(const HttpsServer& server, const std::string& path, long timeout_ms = 5000,
                        orvane::Query query = {}) {
    // Passing the server's own CA file lets the loopback certificate verify. The timeout defaults
    // to 5000 ms.
    return HttpRequest{server.url(path), std::move(query), timeout_ms, HttpsServer::ca_file()};
}

} // namespace

class TestHttpClient : public QObject {
    Q_OBJECT
private slots:
    void json_body_is_parsed_in_order();
    void compressed_body_is_decompressed_data();
    void compressed_body_is_decompressed();
    void failure_reaches_the_caller_as_text_data();
    void failure_reaches_the_caller_as_text();
    void body_without_length_ends_where_the_server_closes();
    void declared_character_set_is_honoured();
    void oversized_body_is_refused_even_when_it_arrives_compressed();
    void thirty_redirects_are_followed_and_the_thirty_first_refused();
    void redirect_away_from_https_is_refused();
    void silent_server_is_given_up_after_the_time_out_data();
    void silent_server_is_given_up_after_the_time_out();
    void trickling_server_is_given_up_at_the_exchange_bound();
    void certificate_outside_the_trusted_roots_is_refused_data();
    void certificate_outside_the_trusted_roots_is_refused();
    void unreachable_server_is_a_failure();
    void option_the_library_refuses_fails_the_request();
    void forecast_query_is_sent_in_order_and_encoded();
    void coordinate_cannot_add_parameters();
    void request_carries_no_headers_of_our_own();
    void calls_from_several_threads_at_once();
};

void TestHttpClient::json_body_is_parsed_in_order() {
    HttpsServer server;
    server.answer("/v1/forecast", 200, R"({"z": 1, "a": [1.5, "x", null], "m": {"k": true}})");
    const HttpResult r = orvane::http_get_json(request_for(server, "/v1/forecast"));
    QVERIFY2(r.ok, r.error.c_str());
    // The dump keeps the keys in the order z, a, m as sent, not sorted, and floats, texts and null
    // survive.
    QCOMPARE(r.json.dump(), std::string(R"({"z":1,"a":[1.5,"x",null],"m":{"k":true}})"));
    QCOMPARE(server.request_count(), 1);
    QCOMPARE(server.requests()[0].method, std::string("GET"));
}

void TestHttpClient::compressed_body_is_decompressed_data() {
    QTest::addColumn<int>("encoding");
    QTest::newRow("gzip") << int(HttpsServer::Encoding::Gzip);
    QTest::newRow("deflate") << int(HttpsServer::Encoding::Deflate);
}

void TestHttpClient::compressed_body_is_decompressed() {
    QFETCH(int, encoding);
    HttpsServer server;
    std::string body = R"({"hourly": {"pressure_msl": [)";
    // The body holds 500 values cycling through 1000 to 1029. Its repetition compresses well, and
    // the decoded array must still hold all 500.
    for (int i = 0; i < 500; ++i)
        body += (i ? "," : "") + std::to_string(1000 + i % 30);
    body += "]}}";
    server.answer("/data", 200, body, HttpsServer::Encoding(encoding));
    const HttpResult r = orvane::http_get_json(request_for(server, "/data"));
    QVERIFY2(r.ok, r.error.c_str());
    QCOMPARE(r.json["hourly"]["pressure_msl"].size(), std::size_t(500));
    QCOMPARE(r.json, Json::parse(body));
}

void TestHttpClient::failure_reaches_the_caller_as_text_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    // A text reason is trimmed and put first with the status. A reason that is not text, or is
    // blank, falls back to "HTTP <status> for <address>". Statuses 400 and 599 both count as
    // failures.
    QTest::newRow("service unavailable, with the service's reason first")
        << 503 << QByteArray(R"({"error": true, "reason": " busy "})")
        << QStringLiteral("busy (HTTP 503)");
    QTest::newRow("a reason that is no text")
        << 400 << QByteArray(R"({"error": true, "reason": ["busy"]})")
        << QStringLiteral("HTTP 400 for %1/v1/x");
    QTest::newRow("a blank reason")
        << 400 << QByteArray(R"({"reason": "  "})") << QStringLiteral("HTTP 400 for %1/v1/x");
    QTest::newRow("lowest client error")
        << 400 << QByteArray("{}") << QStringLiteral("HTTP 400 for %1/v1/x");
    QTest::newRow("highest server error")
        << 599 << QByteArray("{}") << QStringLiteral("HTTP 599 for %1/v1/x");
    // A 200 status with a body that does not parse fails with an "invalid JSON: " prefix, followed
    // by the parser's detail.
    QTest::newRow("an HTML page instead of JSON")
        << 200 << QByteArray("<html>maintenance</html>") << QStringLiteral("invalid JSON: ");
    QTest::newRow("an empty body") << 200 << QByteArray() << QStringLiteral("invalid JSON: ");
    QTest::newRow("JSON cut short")
        << 200 << QByteArray(R"({"current": {"time": )") << QStringLiteral("invalid JSON: ");
    // Valid JSON, but every copy or write of it would recurse a hundred thousand levels deep.
    QTest::newRow("JSON nested far deeper than any answer")
        << 200 << "{\"timezone\": " + QByteArray(100000, '[') + QByteArray(100000, ']') + "}"
        << QStringLiteral("invalid JSON: nested deeper than 128 levels");
}

void TestHttpClient::failure_reaches_the_caller_as_text() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    HttpsServer server;
    server.answer("/v1/x", status, body.toStdString());
    const HttpResult r = orvane::http_get_json(
        request_for(server, "/v1/x", 5000, {{"latitude", "52.5"}, {"longitude", "13.4"}}));
    QVERIFY(!r.ok);
    // The address in the text names the path, not the query.
    QVERIFY2(QString::fromStdString(r.error).startsWith(
                 expected.replace("%1", QString::fromStdString(server.base_url()))),
             r.error.c_str());
    QCOMPARE(server.request_count(), 1); // nothing retried
}

void TestHttpClient::body_without_length_ends_where_the_server_closes() {
    HttpsServer server;
    HttpsServer::Route r;
    r.headers = {{"Content-Type", "application/json"}};
    r.body = R"({"current": {"temperature_2m": 4.5}})";
    // The body is sent with no length, so only the server closing the connection marks its end.
    r.close_delimited = true;
    server.route("/v1/forecast", r);
    QElapsedTimer clock;
    clock.start();
    const HttpResult res = orvane::http_get_json(request_for(server, "/v1/forecast"));
    if (running_under_wine()) {
        // Wine's Schannel does not report the server's close_notify, so curl must take the
        // close for an answer cut short. What counts there is that the exchange ends at once.
        QVERIFY(!res.ok);
        QVERIFY2(clock.elapsed() < 5000, res.error.c_str());
        return;
    }
    QVERIFY2(res.ok, res.error.c_str());
    QCOMPARE(res.json["current"]["temperature_2m"], Json(4.5));
}

void TestHttpClient::declared_character_set_is_honoured() {
    HttpsServer server;
    HttpsServer::Route latin1;
    latin1.headers = {{"Content-Type", "application/json; charset=ISO-8859-1"}};
    // \xE9 is é in ISO-8859-1, and the client must convert it to the UTF-8 bytes \xC3\xA9 before
    // parsing.
    latin1.body = "{\"place\": \"Caf\xE9\"}";
    server.route("/latin1", latin1);
    HttpsServer::Route unknown = latin1;
    unknown.headers = {{"Content-Type", "application/json; charset=x-no-such-set"}};
    server.route("/unknown", unknown);
    // With no charset declared, the bytes are taken as UTF-8 unchanged.
    server.answer("/utf8", 200, "{\"place\": \"Caf\xC3\xA9\"}");

    const HttpResult l = orvane::http_get_json(request_for(server, "/latin1"));
    QVERIFY2(l.ok, l.error.c_str());
    QCOMPARE(l.json["place"], Json("Caf\xC3\xA9"));
    const HttpResult u = orvane::http_get_json(request_for(server, "/utf8"));
    QVERIFY2(u.ok, u.error.c_str());
    QCOMPARE(u.json["place"], Json("Caf\xC3\xA9"));
    const HttpResult x = orvane::http_get_json(request_for(server, "/unknown"));
    QVERIFY(!x.ok);
    // An unknown charset fails the request with its name in the message instead of guessing.
    QCOMPARE(x.error, std::string("unsupported character set x-no-such-set"));
}

void TestHttpClient::oversized_body_is_refused_even_when_it_arrives_compressed() {
    HttpsServer server;
    // Valid JSON of 9 MiB that travels as a few kilobytes.
    server.answer("/big", 200, "{}" + std::string(9u << 20, ' '), HttpsServer::Encoding::Gzip);
    const HttpResult r = orvane::http_get_json(request_for(server, "/big"));
    QVERIFY(!r.ok);
    QCOMPARE(r.error, "response body too large from " + server.url("/big"));
}

void TestHttpClient::thirty_redirects_are_followed_and_the_thirty_first_refused() {
    HttpsServer server;
    server.answer("/end", 200, R"({"reached": true})");
    server.redirect_chain("/thirty", 30, "/end");
    server.redirect_chain("/thirtyone", 31, "/end");

    const HttpResult ok = orvane::http_get_json(request_for(server, "/thirty/0"));
    QVERIFY2(ok.ok, ok.error.c_str());
    QCOMPARE(ok.json["reached"], Json(true));
    // 31 requests are the 30 hops plus the final /end.
    QCOMPARE(server.request_count(), 31);

    const HttpResult refused = orvane::http_get_json(request_for(server, "/thirtyone/0"));
    QVERIFY(!refused.ok);
    QVERIFY2(refused.error.find("redirect") != std::string::npos, refused.error.c_str());
    // The last request the server saw is /thirtyone/30, so the client stopped at the 31st redirect
    // and never requested /end.
    QCOMPARE(server.requests().back().path, std::string("/thirtyone/30"));
}

void TestHttpClient::redirect_away_from_https_is_refused() {
    HttpsServer server;
    HttpsServer::Route r;
    r.status = 302;
    // The Location points to plain http on the same port. A request count of one shows it was
    // never followed.
    r.headers = {{"Location", "http://127.0.0.1:" + std::to_string(server.port()) + "/end"}};
    server.route("/start", r);
    const HttpResult res = orvane::http_get_json(request_for(server, "/start"));
    QVERIFY(!res.ok);
    QVERIFY(!res.error.empty());
    QCOMPARE(server.request_count(), 1);
}

void TestHttpClient::silent_server_is_given_up_after_the_time_out_data() {
    QTest::addColumn<bool>("in_handshake");
    QTest::addColumn<int>("timeout_ms");
    QTest::newRow("never completes the TLS handshake") << true << 400;
    QTest::newRow("reads the request and never answers") << false << 400;
}

void TestHttpClient::silent_server_is_given_up_after_the_time_out() {
    QFETCH(bool, in_handshake);
    QFETCH(int, timeout_ms);
    HttpsServer server;
    server.set_stall_limit_ms(30000); // only the client's time-out can end the wait
    // This chooses whether the stall happens before the TLS handshake completes or after the
    // request is read. That is why the expected request count below is 0 or 1.
    server.set_stall_handshake(in_handshake);
    HttpsServer::Route stall;
    stall.stall = true;
    server.route("/slow", stall);
    QElapsedTimer clock;
    clock.start();
    const HttpResult r = orvane::http_get_json(request_for(server, "/slow", timeout_ms));
    QVERIFY(!r.ok);
    QVERIFY2(!r.error.empty(), "no error text");
    // Bounded by the time-out (rounded up to whole seconds for the waits for data), far from
    // the server's own 30 s.
    QVERIFY2(clock.elapsed() >= timeout_ms - 50 && clock.elapsed() < 10000, r.error.c_str());
    QCOMPARE(server.request_count(), in_handshake ? 0 : 1);
}

void TestHttpClient::trickling_server_is_given_up_at_the_exchange_bound() {
    HttpsServer server;
    HttpsServer::Route trickle;
    trickle.headers = {{"Content-Type", "application/json"}};
    trickle.body = R"({"timezone": "Europe/Berlin", "current": {"time": "2024-06-01T14:00"}})";
    trickle.trickle_ms = 100; // never a second without a byte, so no wait for data times out
    server.route("/v1/forecast", trickle);
    // Each wait for data (4 s) is far longer than the pause between bytes, even on a loaded
    // machine, so only the bound on the whole exchange can end it.
    HttpRequest req = request_for(server, "/v1/forecast", 4000);
    // exchange_timeout_ms bounds the whole exchange, apart from timeout_ms for each wait. About 70
    // body bytes at 100 ms each take roughly 7 s, so only this bound can fire.
    req.exchange_timeout_ms = 1500; // the whole body would take about 7 s
    const HttpResult r = orvane::http_get_json(req);
    QVERIFY(!r.ok);
    QVERIFY2(r.error.find("timed out") != std::string::npos, r.error.c_str());
    QCOMPARE(server.request_count(), 1);
}

void TestHttpClient::certificate_outside_the_trusted_roots_is_refused_data() {
    QTest::addColumn<bool>("stranger");
    QTest::addColumn<bool>("system_roots");
    QTest::newRow("server certificate from a CA nobody trusts") << true << false;
    // Wine's Schannel takes any certificate when the client names no CA file.
    if (!running_under_wine())
        QTest::newRow("test CA unknown to the system's trust store") << false << true;
}

void TestHttpClient::certificate_outside_the_trusted_roots_is_refused() {
    QFETCH(bool, stranger);
    QFETCH(bool, system_roots);
    // Trust::Unknown gives a certificate from a CA the client was not told about. Trust::Known
    // with an empty ca_file makes the client rely on the system store instead.
    HttpsServer server(stranger ? HttpsServer::Trust::Unknown : HttpsServer::Trust::Known);
    server.answer("/v1/forecast", 200, "{}");
    HttpRequest req = request_for(server, "/v1/forecast");
    if (system_roots)
        req.ca_file.clear();
    const HttpResult r = orvane::http_get_json(req);
    QVERIFY(!r.ok);
    // OpenSSL speaks of the "certificate", Schannel of its "CertGetCertificateChain".
    QVERIFY2(QString::fromStdString(r.error).contains("certificate", Qt::CaseInsensitive),
             r.error.c_str());
    QCOMPARE(server.request_count(), 0); // nothing was sent over an unverified connection
}

void TestHttpClient::unreachable_server_is_a_failure() {
    // Port 1 on loopback: nobody listens there.
    const HttpResult r = orvane::http_get_json(
        HttpRequest{"https://127.0.0.1:1/v1/forecast", {}, 2000, HttpsServer::ca_file()});
    QVERIFY(!r.ok);
    QVERIFY(!r.error.empty());
}

void TestHttpClient::option_the_library_refuses_fails_the_request() {
    HttpsServer server;
    server.answer("/v1/forecast", 200, "{}");
    // libcurl takes no text option longer than 8 000 000 bytes.
    const HttpResult r = orvane::http_get_json(
        request_for(server, "/v1/forecast", 5000, {{"latitude", std::string(8000000, '5')}}));
    QVERIFY(!r.ok);
    QVERIFY2(r.error.rfind("HTTP client refused CURLOPT_URL: ", 0) == 0, r.error.c_str());
    QCOMPARE(server.request_count(), 0);
}

void TestHttpClient::forecast_query_is_sent_in_order_and_encoded() {
    HttpsServer server;
    server.answer("/v1/forecast", 200, "{}");
    const HttpResult r = orvane::http_get_json(
        request_for(server, "/v1/forecast", 5000, orvane::forecast_query("52.52", "13.405")));
    QVERIFY2(r.ok, r.error.c_str());
    // The parameters keep their given order, and the commas in the field lists are sent as %2C.
    QCOMPARE(server.requests().at(0).query,
             std::string("latitude=52.52&longitude=13.405&timezone=auto&current=temperature_2m%"
                         "2Crelative_humidity_2m%2Cdew_point_2m%2Cpressure_msl%2Csurface_"
                         "pressure%2Ccloud_cover%2Cwind_speed_10m%2Cwind_direction_10m%2Cweather_"
                         "code&hourly=pressure_msl&past_hours=6&forecast_hours=1"));
}

void TestHttpClient::coordinate_cannot_add_parameters() {
    HttpsServer server;
    server.answer("/v1/forecast", 200, "{}");
    const HttpResult r = orvane::http_get_json(request_for(
        server, "/v1/forecast", 5000, orvane::forecast_query("52.5&past_hours=99", "13 4#x")));
    QVERIFY2(r.ok, r.error.c_str());
    const std::string q = server.requests().at(0).query;
    QVERIFY2(q.rfind("latitude=52.5%26past_hours%3D99&longitude=13%204%23x&timezone=auto&", 0) == 0,
             q.c_str());
    QVERIFY(q.find("past_hours=99") == std::string::npos);
}

void TestHttpClient::request_carries_no_headers_of_our_own() {
    HttpsServer server;
    server.answer("/v1/forecast", 200, "{}");
    QVERIFY(orvane::http_get_json(request_for(server, "/v1/forecast")).ok);
    // The server records header names in lower case, so the sorted list must be exactly these
    // three.
    const auto headers = server.requests().at(0).headers;
    QStringList names;
    for (const auto& [name, value] : headers)
        names << QString::fromStdString(name);
    names.sort();
    QCOMPARE(names, QStringList({"accept", "accept-encoding", "host"}));
    for (const auto& [name, value] : headers)
        if (name == "accept-encoding")
            QVERIFY2(value.find("gzip") != std::string::npos, value.c_str());
}

void TestHttpClient::calls_from_several_threads_at_once() {
    HttpsServer server;
    server.answer("/one", 200, R"({"n": 1})");
    std::vector<std::thread> threads;
    // The vector is sized before the threads start, so each thread writes only its own slot and
    // nothing reallocates. Each lambda captures i by value.
    std::vector<HttpResult> results(4);
    for (std::size_t i = 0; i < results.size(); ++i)
        threads.emplace_back(
            [&, i] { results[i] = orvane::http_get_json(request_for(server, "/one")); });
    for (auto& t : threads)
        t.join();
    for (const HttpResult& r : results)
        QVERIFY2(r.ok && r.json["n"] == 1, r.error.c_str());
    // One request per thread shows that none was merged or retried.
    QCOMPARE(server.request_count(), 4);
}

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_http_client.moc"
