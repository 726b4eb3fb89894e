// The whole location lookup of the main window with the real Windows request (under Wine in the
// cross build) against the test geolocation class registered in the prefix, one case per way
// the system's service can end; the IP services and the forecast are real HTTPS servers on
// loopback. What the class's request does on its own is tst_geolocation_win's.
#include "config_files.h"
#include "https_server.h"
#include "key_value_row.h"
#include "location_worker.h"
#include "orvane_widget.h"
#include "qtest_json.h"
#include "temp_folder.h"
#include "test_geolocator.h"
#include "widget_test_access.h"
#include "widget_test_options.h"

#include <QApplication>
#include <QLabel>
#include <QtTest>

#include <chrono>

using orvane::Json;
using namespace ui;

namespace {

// The time row's text whenever no position is found; only the failing rows compare against it.
const QString FAILED = QStringLiteral("Location failed (enable Windows Location Services?)");

// The Windows error text exactly as the request gives it for a mode, to check that the lookup
// passes it on unchanged.
QString windows_text(TestGeolocatorClass& geolocator, const QByteArray& mode,
                     std::chrono::milliseconds limit) {
    // The mode is set first, so the request answers as that mode does, and only its error text is
    // kept.
    geolocator.set_mode(mode.toStdString());
    return QString::fromStdString(platform::request_geoposition_within(limit).error);
}

} // namespace

// Qt's test runner calls the _data slot first to build the rows, then runs the test slot once per
// row.
class TestLocationWin : public QObject {
    Q_OBJECT
private slots:
    void lookup_ends_as_the_location_service_does_data();
    void lookup_ends_as_the_location_service_does();
};

// With the position mode, 48.8566141 is stored with six decimals as "48.856614". In the IP rows,
// the first service reports no success, so the second one's "-23.5505" becomes "-23.550500". The
// never-answering rows use a 400 ms limit, and exactly one cancel is expected.
void TestLocationWin::lookup_ends_as_the_location_service_does_data() {
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<int>("limit_ms");
    QTest::addColumn<bool>("ip_fallback");
    QTest::addColumn<QString>("source");   // "" when the lookup fails
    QTest::addColumn<QString>("latitude"); // as stored, when it succeeds
    QTest::addColumn<long>("cancels");

    QTest::newRow("the service finds a position")
        << QByteArray("position 48.8566141 2.3522219") << 30000 << true << "WinRT"
        << "48.856614" << 0L;
    QTest::newRow("access denied without the IP fallback")
        << QByteArray("error 0x80070005") << 30000 << false << ""
        << "" << 0L;
    QTest::newRow("access denied, then the second IP service answers")
        << QByteArray("error 0x80070005") << 30000 << true << "IP"
        << "-23.550500" << 0L;
    QTest::newRow("a cancelled request, then the IP services")
        << QByteArray("cancelled") << 30000 << true << "IP"
        << "-23.550500" << 0L;
    QTest::newRow("a position without a coordinate, then the IP services")
        << QByteArray("null-coordinate") << 30000 << true << "IP"
        << "-23.550500" << 0L;
    QTest::newRow("a service that never answers, then the IP services after the limit")
        << QByteArray("never") << 400 << true << "IP"
        << "-23.550500" << 1L;
    QTest::newRow("a service that never answers without the IP fallback")
        << QByteArray("never") << 400 << false << ""
        << "" << 1L;
}

void TestLocationWin::lookup_ends_as_the_location_service_does() {
    QFETCH(QByteArray, mode);
    QFETCH(int, limit_ms);
    QFETCH(bool, ip_fallback);
    QFETCH(QString, source);
    QFETCH(QString, latitude);
    QFETCH(long, cancels);
    const std::chrono::milliseconds limit(limit_ms);

    // A class that could not be registered fails the test under Wine and only skips it on Windows.
    TestGeolocatorClass geolocator;
    if (!geolocator.error().empty()) {
        // Windows keeps its own class's key out of a test's reach; a Wine prefix never does.
        QVERIFY2(!running_under_wine(), geolocator.error().c_str());
        QSKIP(geolocator.error().c_str());
    }
    const QString expected_windows_text =
        source.isEmpty() ? windows_text(geolocator, mode, limit) : QString();
    geolocator.set_mode(mode.toStdString());

    HttpsServer forecast, ip1, ip2, ip3;
    forecast.answer("/v1/forecast", 200, golden("forecast_berlin.json").toStdString());
    ip1.answer("/", 200, R"({"success": false, "message": "Reserved range"})");
    ip2.answer("/json/", 200, R"({"latitude": "-23.5505", "longitude": -46.6333})");
    ip3.answer("/json", 200, R"({"loc": "1,2"})");

    TempFolder dir;
    const QString path = write_config(
        dir,
        {{"allow_ip_fallback", ip_fallback}, {"latitude", "1.000000"}, {"longitude", "2.000000"}});
    const QByteArray file_before = TempFolder::read(path);
    WidgetOptions o = test_options(path);
    // The widget makes the real Windows request, bounded by the row's limit.
    o.geolocate = [limit] {
        return platform::request_geoposition_within(limit);
    };
    o.services.forecast_base = forecast.base_url();
    o.services.ip_service_1 = ip1.base_url();
    o.services.ip_service_2 = ip2.base_url();
    o.services.ip_service_3 = ip3.base_url();
    o.services.ca_file = HttpsServer::ca_file();
    o.worker_wait_ms = 5000;

    OrvaneWidget w(std::move(o));
    QVERIFY(TestAccess::worker(w));
    // Waits for the worker thread, then delivers its posted results so the rows show them before
    // they are read.
    QVERIFY(TestAccess::worker(w)->wait(30000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    if (source.isEmpty()) {
        // A failure shows "WinRT failed: " with the Windows text, cut to 80 characters, and never
        // asks for a forecast.
        QCOMPARE(value_text(w, "r_time"), FAILED);
        QCOMPARE(value_text(w, "r_loc"),
                 (QStringLiteral("WinRT failed: ") + expected_windows_text).left(80));
        QCOMPARE(TempFolder::read(path), file_before);
        QCOMPARE(forecast.request_count(), 0);
    } else {
        const Json file = read_json(path);
        // A success stores its source and latitude and marks the time row with the source in
        // brackets, for example " [IP]".
        QCOMPARE(file["last_loc_source"], Json(source.toStdString()));
        QCOMPARE(file["latitude"], Json(latitude.toStdString()));
        QVERIFY2(
            value_text(w, "r_time").endsWith(QStringLiteral(" [") + source + QStringLiteral("]")),
            qPrintable(value_text(w, "r_time")));
        QCOMPARE(forecast.request_count(), 1);
    }
    // The IP services are asked only when the fallback is allowed and the system gave no position.
    // The first two are asked once each.
    const bool ip_used = ip_fallback && source != QLatin1String("WinRT");
    QCOMPARE(ip1.request_count(), ip_used ? 1 : 0);
    QCOMPARE(ip2.request_count(), ip_used ? 1 : 0);
    QCOMPARE(ip3.request_count(), 0);

    // Each case makes one request and one close, cancels only when the limit runs out, and must
    // release everything within five seconds.
    const TestGeolocatorCounts c = geolocator.counts();
    QCOMPARE(c.requests, 1L);
    QCOMPARE(c.cancels, cancels);
    QCOMPARE(c.closes, 1L);
    QVERIFY(geolocator.all_released(std::chrono::seconds(5)));
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Fixes the DPI at 96 so that sizes do not depend on the display.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestLocationWin tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_location_win.moc"
