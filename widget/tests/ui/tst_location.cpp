// The location step of the main window: when a lookup starts, what a lookup finds or reports,
// and how the window stores and shows it. The system's location service is a stand-in; the IP
// services and the forecast are real HTTPS servers on loopback.
#include "config.h"
#include "config_files.h"
#include "https_server.h"
#include "key_value_row.h"
#include "location_worker.h"
#include "orvane_widget.h"
#include "qtest_json.h"
#include "temp_folder.h"
#include "widget_test_access.h"
#include "widget_test_options.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <thread>

using orvane::Json;
using namespace ui;

namespace {

// The time row's text while a lookup runs; tests compare it exactly, ellipsis character included.
const QString LOCATING = QStringLiteral("Locating\u2026 (WinRT; IP fallback optional)");
// The time row's text when no step of the lookup found a position.
const QString FAILED = QStringLiteral("Location failed (enable Windows Location Services?)");
// The first argument that makes main run child_main instead of the test suite.
const char* CHILD_FLAG = "--location-child";

QByteArray forecast_answer() {
    // A recorded forecast reply from the test data folder; an unreadable file gives an empty body.
    return TempFolder::read(QStringLiteral(ORVANE_TEST_DATA_DIR "/forecast_berlin.json"));
}

// A successful system location answer at the given position.
platform::GeoResult found(double latitude, double longitude) {
    platform::GeoResult r;
    r.ok = true;
    r.latitude = latitude;
    r.longitude = longitude;
    return r;
}

// A failed system location answer: only error is set, ok is left at its default.
platform::GeoResult refused(const std::string& text) {
    platform::GeoResult r;
    r.error = text;
    return r;
}

// The forecast and the three IP services, each a server of its own so that every service's
// requests can be counted.
struct Services {
    // Each server has its own thread and port; an IP service answers 404 on every path until a
    // test scripts one for it.
    HttpsServer forecast, ip1, ip2, ip3;
    // Only the forecast path is scripted here; each test scripts the IP services it needs.
    Services() { forecast.answer("/v1/forecast", 200, forecast_answer().toStdString()); }
};

// The window's options for one test: its file, the services above and a location stand-in that
// counts its calls.
struct Setup {
    TempFolder dir;
    Services services;
    std::shared_ptr<std::atomic<int>> geolocate_calls = std::make_shared<std::atomic<int>>(0);

    WidgetOptions options(const QString& cfg_path, std::function<platform::GeoResult()> geo) {
        WidgetOptions o = test_options(cfg_path);
        auto calls = geolocate_calls;
        o.geolocate = [calls, geo = std::move(geo)] {
            ++*calls;
            return geo();
        };
        o.services.forecast_base = services.forecast.base_url();
        o.services.ip_service_1 = services.ip1.base_url();
        o.services.ip_service_2 = services.ip2.base_url();
        o.services.ip_service_3 = services.ip3.base_url();
        // Clients trust only the test CA, which all four servers' certificates come from.
        o.services.ca_file = HttpsServer::ca_file();
        // How long the window waits for its worker when it closes; tests that need a shorter bound
        // set their own.
        o.worker_wait_ms = 5000;
        return o;
    }
};

// Waits until the window's lookup has ended and its result has been delivered.
bool lookup_done(OrvaneWidget& w) {
    // No worker means no lookup was started, which counts as not done.
    if (!TestAccess::worker(w))
        return false;
    if (!TestAccess::worker(w)->wait(10000))
        return false;
    // The worker's result arrives as a posted event; sending posted events and then processing the
    // rest applies it before the test reads the window.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return true;
}

QString time_text(const OrvaneWidget& w) {
    return value_text(w, "r_time");
}

QString loc_text(const OrvaneWidget& w) {
    return value_text(w, "r_loc");
}

} // namespace

class TestLocation : public QObject {
    Q_OBJECT
private slots:
    void fresh_start_finds_a_position_through_the_ip_fallback();
    void automatic_location_off_with_both_coordinates_refreshes_at_once();
    void lookup_starts_by_setting_and_stored_coordinates_data();
    void lookup_starts_by_setting_and_stored_coordinates();
    void windows_position_is_stored_with_six_decimals_data();
    void windows_position_is_stored_with_six_decimals();
    void windows_failure_without_fallback_changes_nothing();
    void ip_fallback_stops_at_the_first_service_that_answers_data();
    void ip_fallback_stops_at_the_first_service_that_answers();
    void every_attempt_failing_reports_the_third_service_data();
    void every_attempt_failing_reports_the_third_service();
    void failure_message_is_cut_to_80_characters_data();
    void failure_message_is_cut_to_80_characters();
    void request_during_a_lookup_starts_no_second_worker();
    void closing_during_a_hanging_lookup_is_bounded();
    void quit_during_a_hanging_lookup_ends_the_program();
    void result_after_the_event_loop_ended_is_not_applied();
};

void TestLocation::fresh_start_finds_a_position_through_the_ip_fallback() {
    Setup s;
    // The latitude comes as a number with seven decimals and the longitude as text; both are
    // accepted.
    s.services.ip1.answer("/", 200,
                          R"({"success": true, "latitude": 52.5200066, "longitude": "13.404954"})");
    const QString path = s.dir.file(QStringLiteral("cfg.json"));
    // The system location refuses, so the lookup falls back to the IP services, starting with the
    // first.
    OrvaneWidget w(s.options(path, [] { return refused("Access is denied."); }));
    // Right after construction the lookup is still running in its worker, so the time row shows
    // the locating text.
    QCOMPARE(time_text(w), LOCATING);
    QVERIFY(lookup_done(w));

    const Json file = read_json(path);
    // 52.5200066 rounded to six decimals gives 52.520007, stored as text.
    QCOMPARE(file["latitude"], Json("52.520007"));
    QCOMPARE(file["longitude"], Json("13.404954"));
    QCOMPARE(file["last_loc_source"], Json("IP"));
    QCOMPARE(file["auto_location"], Json(true));
    QVERIFY2(time_text(w).endsWith(QStringLiteral(" [IP]")), qPrintable(time_text(w)));
    QVERIFY2(loc_text(w).contains(QStringLiteral("52.520007")), qPrintable(loc_text(w)));
    QVERIFY(!value_text(w, "r_sky").isEmpty());
    QCOMPARE(s.services.forecast.request_count(), 1);
    // The forecast is asked for the stored, rounded latitude.
    QVERIFY(s.services.forecast.requests()[0].query.find("latitude=52.520007") !=
            std::string::npos);
    // The first service answered, so the second is never asked.
    QCOMPARE(s.services.ip2.request_count(), 0);
}

void TestLocation::automatic_location_off_with_both_coordinates_refreshes_at_once() {
    Setup s;
    // The blanks around the longitude still leave it counted as a stored coordinate.
    const QString path = write_config(
        s.dir, {{"auto_location", false}, {"latitude", "52.52"}, {"longitude", " 13.405 "}});
    OrvaneWidget w(s.options(path, [] { return found(1, 2); }));
    // The refresh ran inside the constructor, before any event.
    QCOMPARE(s.services.forecast.request_count(), 1);
    QVERIFY(!TestAccess::worker(w));
    QVERIFY(time_text(w) != LOCATING);
    QCOMPARE(*s.geolocate_calls, 0);
    // The stored text stays as written, not reformatted to six decimals.
    QCOMPARE(read_json(path)["latitude"], Json("52.52"));
}

void TestLocation::lookup_starts_by_setting_and_stored_coordinates_data() {
    QTest::addColumn<QByteArray>("members");
    QTest::addColumn<bool>("lookup");
    // Every row built with `with` stores both coordinates, so only the automatic setting decides
    // there.
    const QByteArray stored = R"("latitude": "52.52", "longitude": "13.405")";
    auto with = [&](const char* extra) {
        return "{" + stored + ", " + extra + "}";
    };
    QTest::newRow("automatic location on") << with(R"("auto_location": true)") << true;
    QTest::newRow("automatic location missing counts as on")
        << QByteArray("{" + stored + "}") << true;
    // The setting is read by truthiness: null, 0 and an empty text turn it off, while any
    // non-empty text, even "false", turns it on.
    QTest::newRow("automatic location null counts as off")
        << with(R"("auto_location": null)") << false;
    QTest::newRow("automatic location zero counts as off")
        << with(R"("auto_location": 0)") << false;
    QTest::newRow("automatic location as an empty text counts as off")
        << with(R"("auto_location": "")") << false;
    QTest::newRow("automatic location as the text false counts as on")
        << with(R"("auto_location": "false")") << true;
    // With the setting off, a coordinate that is blank, empty or null still starts a lookup, while
    // coordinates stored as numbers count as present.
    QTest::newRow("automatic location off and a latitude of blanks only")
        << QByteArray(R"({"auto_location": false, "latitude": "  \t ", "longitude": "13.4"})")
        << true;
    QTest::newRow("automatic location off and an empty longitude")
        << QByteArray(R"({"auto_location": false, "latitude": "52.5", "longitude": ""})") << true;
    QTest::newRow("automatic location off and coordinates stored as numbers")
        << QByteArray(R"({"auto_location": false, "latitude": 52.5, "longitude": -0.1})") << false;
    QTest::newRow("automatic location off and a null latitude")
        << QByteArray(R"({"auto_location": false, "latitude": null, "longitude": "1"})") << true;
}

void TestLocation::lookup_starts_by_setting_and_stored_coordinates() {
    QFETCH(QByteArray, members);
    QFETCH(bool, lookup);
    Setup s;
    Json m = Json::parse(members.toStdString());
    // Fallback off, so a refused system lookup ends the run without asking any IP service.
    m["allow_ip_fallback"] = false;
    const QString path = write_config(s.dir, m);
    OrvaneWidget w(s.options(path, [] { return refused("off"); }));
    if (lookup) {
        QCOMPARE(time_text(w), LOCATING);
        QVERIFY(TestAccess::worker(w));
        QCOMPARE(s.services.forecast.request_count(), 0);
        QVERIFY(lookup_done(w));
        QCOMPARE(*s.geolocate_calls, 1);
        QCOMPARE(time_text(w), FAILED);
    } else {
        QVERIFY(!TestAccess::worker(w));
        QCOMPARE(s.services.forecast.request_count(), 1);
        QCOMPARE(*s.geolocate_calls, 0);
    }
}

void TestLocation::windows_position_is_stored_with_six_decimals_data() {
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<QString>("lat_text");
    QTest::addColumn<QString>("lon_text");
    // Exactly six decimals: 2.3522219999 rounds to 2.352222 and 48.8 is padded to 48.800000.
    QTest::newRow("more than six decimals") << 48.85661400001 << 2.3522219999 << "48.856614"
                                            << "2.352222";
    QTest::newRow("fewer than six decimals") << 48.8 << 2.0 << "48.800000"
                                             << "2.000000";
    // -151.2092958 rounds to -151.209296 and keeps its minus sign.
    QTest::newRow("negative values keep their sign") << -33.8688197 << -151.2092958 << "-33.868820"
                                                     << "-151.209296";
}

void TestLocation::windows_position_is_stored_with_six_decimals() {
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(QString, lat_text);
    QFETCH(QString, lon_text);
    Setup s;
    // Stored coordinates alone do not stop the lookup, since a missing automatic setting counts as
    // on.
    const QString path = write_config(s.dir, {{"latitude", "1"}, {"longitude", "2"}});
    // Bounds for last_loc_time, which is stored in whole seconds since the epoch.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    OrvaneWidget w(s.options(path, [=] { return found(latitude, longitude); }));
    QVERIFY(lookup_done(w));
    const qint64 after = QDateTime::currentSecsSinceEpoch();

    // The window's record in memory and the file on disk must agree on every member checked.
    for (const Json& record : {w.config(), read_json(path)}) {
        QCOMPARE(record["latitude"], Json(lat_text.toStdString()));
        QCOMPARE(record["longitude"], Json(lon_text.toStdString()));
        QCOMPARE(record["last_loc_source"], Json("WinRT"));
        QVERIFY(record["last_loc_time"].is_number_integer());
        QVERIFY(record["last_loc_time"].get<qint64>() >= before);
        QVERIFY(record["last_loc_time"].get<qint64>() <= after);
    }
    QVERIFY2(time_text(w).endsWith(QStringLiteral(" [WinRT]")), qPrintable(time_text(w)));
    // A system position leaves the IP services unasked.
    QCOMPARE(s.services.ip1.request_count(), 0);
    QCOMPARE(s.services.forecast.request_count(), 1);
}

void TestLocation::windows_failure_without_fallback_changes_nothing() {
    Setup s;
    // The file already holds a position, its source and its time, so the check below shows a
    // failure leaves every member as it was.
    const QString path = write_config(s.dir, {{"allow_ip_fallback", false},
                                              {"latitude", "10.000000"},
                                              {"longitude", "20.000000"},
                                              {"last_loc_source", "WinRT"},
                                              {"last_loc_time", 1700000000}});
    const QByteArray file_before = TempFolder::read(path);
    OrvaneWidget w(s.options(path, [] { return refused("Access is denied."); }));
    QVERIFY(lookup_done(w));
    QCOMPARE(time_text(w), FAILED);
    QCOMPARE(loc_text(w), QStringLiteral("WinRT failed: Access is denied."));
    QCOMPARE(TempFolder::read(path), file_before);
    QCOMPARE(w.config()["latitude"], Json("10.000000"));
    // No position, so no forecast request.
    QCOMPARE(s.services.forecast.request_count(), 0);
    QCOMPARE(s.services.ip1.request_count() + s.services.ip2.request_count() +
                 s.services.ip3.request_count(),
             0);
}

void TestLocation::ip_fallback_stops_at_the_first_service_that_answers_data() {
    QTest::addColumn<int>("status_1");
    QTest::addColumn<QByteArray>("body_1");
    QTest::newRow("service 1 refuses with a message")
        << 200 << QByteArray(R"({"success": false, "message": "Reserved range"})");
    QTest::newRow("service 1 refuses without a message")
        << 200 << QByteArray(R"({"success": false})");
    // An error status fails the service even when its body holds a latitude.
    QTest::newRow("service 1 is overloaded") << 503 << QByteArray(R"({"latitude": 1})");
    // A latitude of 1e300 and a longitude of -1e400, which overflows a double, each make the first
    // service's answer unusable.
    QTest::newRow("service 1 places us three hundred digits north of the pole")
        << 200 << QByteArray(R"({"latitude": 1e300, "longitude": 13.4})");
    QTest::newRow("service 1 places us beyond the double range")
        << 200 << QByteArray(R"({"latitude": 52.5, "longitude": -1e400})");
}

void TestLocation::ip_fallback_stops_at_the_first_service_that_answers() {
    QFETCH(int, status_1);
    QFETCH(QByteArray, body_1);
    Setup s;
    // Each service is scripted at its own path, the one the window asks that service for.
    s.services.ip1.answer("/", status_1, body_1.toStdString());
    // The latitude comes as text and the longitude as a number; both are stored with six decimals.
    s.services.ip2.answer("/json/", 200, R"({"latitude": "-23.5505", "longitude": -46.6333})");
    s.services.ip3.answer("/json", 200, R"({"loc": "1,2"})");
    // An empty record: no coordinates, and automatic location on by default.
    const QString path = write_config(s.dir, {});
    OrvaneWidget w(s.options(path, [] { return refused("Access is denied."); }));
    QVERIFY(lookup_done(w));

    QCOMPARE(s.services.ip1.request_count(), 1);
    QCOMPARE(s.services.ip2.request_count(), 1);
    // The second service answered, so the third is never asked.
    QCOMPARE(s.services.ip3.request_count(), 0);
    QCOMPARE(w.config()["last_loc_source"], Json("IP"));
    QCOMPARE(w.config()["latitude"], Json("-23.550500"));
    QCOMPARE(w.config()["longitude"], Json("-46.633300"));
    QVERIFY2(time_text(w).endsWith(QStringLiteral(" [IP]")), qPrintable(time_text(w)));
}

void TestLocation::every_attempt_failing_reports_the_third_service_data() {
    QTest::addColumn<QByteArray>("body_3");
    QTest::addColumn<QString>("message");
    // The shown message joins the system failure and the third service's failure with " | "; the
    // reasons from the first two services do not appear.
    QTest::newRow("service 3 loc without a comma")
        << QByteArray(R"({"loc": "somewhere"})")
        << QStringLiteral("WinRT: Access is denied. | IP: ipinfo loc missing");
    QTest::newRow("service 3 loc with two commas")
        << QByteArray(R"({"loc": "1,2,3"})")
        << QStringLiteral("WinRT: Access is denied. | IP: ipinfo loc longitude is not a number");
}

void TestLocation::every_attempt_failing_reports_the_third_service() {
    QFETCH(QByteArray, body_3);
    QFETCH(QString, message);
    Setup s;
    s.services.ip1.answer("/", 200, R"({"success": false, "message": "first"})");
    // A 429 status fails the second service.
    s.services.ip2.answer("/json/", 429, R"({"error": true, "reason": "RateLimited"})");
    s.services.ip3.answer("/json", 200, body_3.toStdString());
    const QString path = write_config(s.dir, {{"latitude", "5"}, {"longitude", "6"}});
    // A failed lookup must leave the stored coordinates 5 and 6 untouched.
    const QByteArray file_before = TempFolder::read(path);
    OrvaneWidget w(s.options(path, [] { return refused("Access is denied."); }));
    QVERIFY(lookup_done(w));

    QCOMPARE(time_text(w), FAILED);
    QCOMPARE(loc_text(w), message);
    QCOMPARE(s.services.ip1.request_count(), 1);
    QCOMPARE(s.services.ip2.request_count(), 1);
    QCOMPARE(s.services.ip3.request_count(), 1);
    QCOMPARE(TempFolder::read(path), file_before);
    QCOMPARE(s.services.forecast.request_count(), 0);
}

void TestLocation::failure_message_is_cut_to_80_characters_data() {
    QTest::addColumn<QString>("windows_text");
    QTest::addColumn<QString>("shown");
    const QString prefix = QStringLiteral("WinRT failed: ");
    // 100 letters after the 14-character prefix make 114 characters, cut to the first 80.
    const QString long_text = QString(100, QLatin1Char('x'));
    QTest::newRow("a short message is shown whole")
        << QStringLiteral("Access is denied.") << QStringLiteral("WinRT failed: Access is denied.");
    QTest::newRow("a long message shows its first 80 characters")
        << long_text << (prefix + long_text).left(80);
    // 65 letters put the 80th character on a symbol that takes two UTF-16 units.
    const QString wide = QString(65, QLatin1Char('a')) + QStringLiteral("\U0001F30D") +
                         QString(20, QLatin1Char('b'));
    // The 14 prefix characters plus 65 letters reach 79, so the symbol is the 80th character, kept
    // whole, and the 20 letters after it are dropped.
    QTest::newRow("a character outside the basic plane counts as one")
        << wide << prefix + QString(65, QLatin1Char('a')) + QStringLiteral("\U0001F30D");
}

void TestLocation::failure_message_is_cut_to_80_characters() {
    QFETCH(QString, windows_text);
    QFETCH(QString, shown);
    Setup s;
    const QString path = write_config(s.dir, {{"allow_ip_fallback", false}});
    const std::string text = windows_text.toStdString();
    OrvaneWidget w(s.options(path, [text] { return refused(text); }));
    QVERIFY(lookup_done(w));
    QCOMPARE(loc_text(w), shown);
    // Counted in code points: the symbol row keeps 80 code points, though its expected text is 81
    // UTF-16 units.
    QCOMPARE(loc_text(w).toStdU32String().size(), std::min<std::size_t>(80, shown.size()));
}

void TestLocation::request_during_a_lookup_starts_no_second_worker() {
    Setup s;
    auto gate = std::make_shared<std::promise<void>>();
    std::shared_future<void> opened = gate->get_future().share();
    const QString path = write_config(s.dir, {{"latitude", "1"}, {"longitude", "2"}});
    OrvaneWidget w(s.options(path, [opened] {
        opened.wait();
        return found(-1.5, 2.25);
    }));
    LocationWorker* first = TestAccess::worker(w);
    QVERIFY(first);
    QTRY_COMPARE(s.geolocate_calls->load(), 1);
    QVERIFY(first->isRunning());

    // A Save during the lookup: the locating text again, but no second worker.
    row(w, "r_time")->set_value(QStringLiteral("12:00 (local) [WinRT]"));
    TestAccess::ensure_location_then_refresh(w);
    QCOMPARE(time_text(w), LOCATING);
    QCOMPARE(TestAccess::worker(w), first);
    // Asking for a worker directly while one runs also keeps the first.
    TestAccess::start_location_worker(w);
    QCOMPARE(TestAccess::worker(w), first);

    gate->set_value();
    QVERIFY(lookup_done(w));
    QCOMPARE(s.geolocate_calls->load(), 1);
    QCOMPARE(w.config()["latitude"], Json("-1.500000"));
    // One forecast request, made after the single lookup ended.
    QCOMPARE(s.services.forecast.request_count(), 1);

    // Once it has finished, the next request makes a new worker.
    TestAccess::ensure_location_then_refresh(w);
    QVERIFY(TestAccess::worker(w));
    QVERIFY(lookup_done(w));
    QCOMPARE(s.geolocate_calls->load(), 2);
}

void TestLocation::closing_during_a_hanging_lookup_is_bounded() {
    Setup s;
    auto gate = std::make_shared<std::promise<void>>();
    std::shared_future<void> opened = gate->get_future().share();
    const QString path = write_config(s.dir, {{"allow_ip_fallback", false}});
    QElapsedTimer clock;
    LocationWorker* abandoned = nullptr;
    {
        WidgetOptions o = s.options(path, [opened] {
            opened.wait();
            return found(3, 4);
        });
        // A short bound, so leaving the scope shows how long the destructor waits for the stuck
        // worker.
        o.worker_wait_ms = 200;
        OrvaneWidget w(std::move(o));
        QTRY_COMPARE(s.geolocate_calls->load(), 1);
        // Kept so the test can wait for and delete the worker after the window is gone.
        abandoned = TestAccess::worker(w);
        // Started just before the window's destructor runs at the closing brace.
        clock.start();
    }
    // The window waited its bound and left the running worker to the process; a generous
    // ceiling only tells a bounded wait from one that waits for the lookup.
    QVERIFY(clock.elapsed() < 10000);
    // Let the abandoned lookup end; its result has nowhere to go. This process goes on with
    // other tests, so it reclaims the worker the real program would leave to its own end.
    gate->set_value();
    QVERIFY(abandoned && abandoned->wait(10000));
    delete abandoned;
}

namespace {

// Runs this test program again in one of the child modes below; gives its exit code, or -1
// when it did not end within the bound.
int run_child(const QString& mode, const QString& cfg_path, int bound_ms) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the child create and show its window without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    // The child's error output goes to this process's, so its failures show in the test log.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Runs this same binary; main sees the flag and hands the mode and file to child_main.
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(CHILD_FLAG), mode, cfg_path});
    // On a time-out the child is killed and waited for briefly, so no process outlives the test.
    if (!child.waitForFinished(bound_ms)) {
        child.kill();
        child.waitForFinished(5000);
        return -1;
    }
    // -2 marks a crash or a kill, apart from a real exit code and from the time-out's -1.
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -2;
}

} // namespace

void TestLocation::quit_during_a_hanging_lookup_ends_the_program() {
    TempFolder dir;
    const QString path = write_config(dir, {{"allow_ip_fallback", false}});
    // 0 means the child quit on time; -1 would mean it was still running after 30 seconds.
    QCOMPARE(run_child(QStringLiteral("hang"), path, 30000), 0);
}

void TestLocation::result_after_the_event_loop_ended_is_not_applied() {
    TempFolder dir;
    const QString path = write_config(dir, {{"latitude", "1.000000"}, {"longitude", "2.000000"}});
    QCOMPARE(run_child(QStringLiteral("late"), path, 30000), 0);
    // The shown window may have stored its place; the position found must not be there.
    const Json after = read_json(path);
    QCOMPARE(after["latitude"], Json("1.000000"));
    QCOMPARE(after["longitude"], Json("2.000000"));
    // An empty source and a zero time show that no position found by a lookup was ever stored.
    QCOMPARE(after["last_loc_source"], Json(""));
    QCOMPARE(after["last_loc_time"], Json(0));
}

namespace {

// "hang": quit while the system's location request never ends; the program must still exit
// normally. "late": the request ends only after the event loop has; its position must reach
// neither the record nor the file even when events are processed afterwards.
int child_main(const QString& mode, const QString& cfg_path) {
    WidgetOptions o = test_options(cfg_path);
    // A short wait on quit, so the child leaves its stuck worker behind quickly.
    o.worker_wait_ms = 300;
    auto gate = std::make_shared<std::promise<void>>();
    std::shared_future<void> opened = gate->get_future().share();
    auto started = std::make_shared<std::atomic<bool>>(false);
    if (mode == QLatin1String("hang")) {
        o.geolocate = [started] {
            *started = true;
            // Stands for a system location request that never returns within the test's time.
            std::this_thread::sleep_for(std::chrono::hours(1));
            return refused("never");
        };
    } else {
        o.geolocate = [started, opened] {
            *started = true;
            opened.wait();
            return found(11.111111, 22.222222);
        };
    }

    int code = 0;
    {
        OrvaneWidget w(std::move(o));
        w.show();
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &w, [&] {
            if (*started)
                w.quit_app();
        });
        poll.start(20);
        // Must return after quit_app; if it does not, the parent sees its 30-second time-out.
        QApplication::exec();

        if (mode == QLatin1String("late")) {
            const orvane::Json latitude_before = w.config()["latitude"];
            // Only now, with the event loop ended, may the lookup finish.
            gate->set_value();
            if (!TestAccess::worker(w) || !TestAccess::worker(w)->wait(10000))
                return 4;
            // Delivers whatever the finished worker posted, as a running loop would have.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            // Code 3: the late position reached the window's record.
            if (w.config()["latitude"] != latitude_before)
                code = 3;
        }
    }
    // Reached only after the window is destroyed, so in the hang mode this also shows that the
    // destructor returns despite the sleeping worker.
    return code;
}

} // namespace

int main(int argc, char** argv) {
    // Exactly four arguments with the flag first select child mode: the program, the flag, the
    // mode and the config path.
    if (argc == 4 && std::strcmp(argv[1], CHILD_FLAG) == 0) {
        QApplication app(argc, argv);
        return child_main(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QApplication app(argc, argv);
    // A fixed 96 DPI keeps font metrics and widget sizes the same on every test machine.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestLocation tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_location.moc"
