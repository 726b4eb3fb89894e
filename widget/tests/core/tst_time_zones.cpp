// The zones that the forecast names, resolved by the database built into the program: the
// offsets at fixed moments and the SUN and MOON times they give, the same in every build.
// The expected values are worked out by hand from each zone's published rules.
#include "event_zone.h"
#include "sun_moon.h"
#include "zone_database.h"

#include <QtTest>

#include <ctime>
#include <utility>
#include <vector>

using orvane::Json;

class TestTimeZones : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void zones_of_the_forecast_data();
    void zones_of_the_forecast();
    void every_name_of_the_build_machines_tzdata_resolves();
};

namespace {

using Offsets = std::vector<std::pair<QDateTime, int>>;

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

constexpr int HOUR = 3600;

} // namespace

Q_DECLARE_METATYPE(Offsets)

void TestTimeZones::initTestCase() {
    // The computer's zone is Japan's (+9, no daylight saving), which none of the named zones
    // shares. The short form is the one both the C library here and Windows' own understand.
    qputenv("TZ", "JST-9");
    tzset();
}

void TestTimeZones::zones_of_the_forecast_data() {
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("lat");
    QTest::addColumn<QString>("lon");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<Offsets>("offsets");
    QTest::addColumn<QString>("expected"); // sunrise sunset moonrise moonset

    // India keeps +05:30 all year.
    QTest::newRow("Kolkata, the name the service gives for India")
        << "Asia/Kolkata"
        << "22.5726"
        << "88.3639" << utc(2026, 12, 16, 6)
        << Offsets{{utc(2026, 1, 1), 5 * HOUR + 1800}, {utc(2026, 7, 1), 5 * HOUR + 1800}}
        << "06:09 16:54 11:00 23:06";
    // Kazakhstan moved Almaty from +06 to +05 on 1 March 2024.
    QTest::newRow("Almaty in 2026, an hour behind its offset of 2023")
        << "Asia/Almaty"
        << "43.2389"
        << "76.8897" << utc(2026, 6, 15, 6)
        << Offsets{{utc(2023, 6, 15), 6 * HOUR},
                   {utc(2024, 2, 29, 17, 59, 59), 6 * HOUR},
                   {utc(2024, 2, 29, 18), 5 * HOUR},
                   {utc(2026, 6, 15), 5 * HOUR}}
        << "04:12 19:33 03:43 20:23";
    // Eastern time since 2006: clocks go forward at 02:00 EST on 8 March 2026 (07:00 UTC). The
    // UTC day's moonrise, 04:26 UTC, is still 23:26 EST of the 7th, and the next UTC day's is
    // 01:30 EDT of the 9th, so the 8th has none.
    QTest::newRow("Indianapolis on the day its clocks go forward")
        << "America/Indiana/Indianapolis"
        << "39.7684"
        << "-86.1581" << utc(2026, 3, 8, 16)
        << Offsets{{utc(2026, 3, 8, 6, 59, 59), -5 * HOUR}, {utc(2026, 3, 8, 7), -4 * HOUR}}
        << "08:07 19:44 \u2014 10:15";
    // Back at 02:00 EDT on 1 November 2026 (06:00 UTC); the UTC day's moonrise, 03:53 UTC, is
    // 23:53 EDT of 31 October, the next one 00:07 EST of 2 November.
    QTest::newRow("Indianapolis on the day its clocks go back")
        << "America/Indiana/Indianapolis"
        << "39.7684"
        << "-86.1581" << utc(2026, 11, 1, 16)
        << Offsets{{utc(2026, 11, 1, 5, 59, 59), -4 * HOUR}, {utc(2026, 11, 1, 6), -5 * HOUR}}
        << "07:13 17:42 \u2014 13:54";
    // Lord Howe Island: +10:30, and +11 in its summer: half an hour of daylight saving.
    QTest::newRow("Lord Howe in its summer, half an hour ahead")
        << "Australia/Lord_Howe"
        << "-31.5553"
        << "159.0821" << utc(2026, 1, 15)
        << Offsets{{utc(2026, 1, 15), 11 * HOUR}, {utc(2026, 7, 15), 10 * HOUR + 1800}}
        << "05:33 19:31 01:56 16:52";
    // Its clocks go back from 02:00 to 01:30 on 5 April 2026 (15:00 UTC of the 4th).
    QTest::newRow("Lord Howe on the day its clocks go back half an hour")
        << "Australia/Lord_Howe"
        << "-31.5553"
        << "159.0821" << utc(2026, 4, 5)
        << Offsets{{utc(2026, 4, 4, 14, 59, 59), 11 * HOUR},
                   {utc(2026, 4, 4, 15), 10 * HOUR + 1800}}
        << "06:07 17:45 19:14 08:50";
    // Ukraine keeps the European Union's rules: +02, +03 from the last Sunday of March.
    for (const char* name : {"Europe/Kyiv", "Europe/Kiev"})
        QTest::addRow("%s in summer", name) << name << "50.4501"
                                            << "30.5234" << utc(2026, 7, 1, 9)
                                            << Offsets{{utc(2026, 1, 15), 2 * HOUR},
                                                       {utc(2026, 3, 29, 0, 59, 59), 2 * HOUR},
                                                       {utc(2026, 3, 29, 1), 3 * HOUR},
                                                       {utc(2026, 7, 1), 3 * HOUR}}
                                            << "04:50 21:12 22:32 05:39";
    // Egypt brought daylight saving back in 2023: +03 from the last Friday of April to the
    // last Thursday of October.
    QTest::newRow("Cairo in July 2026")
        << "Africa/Cairo"
        << "30.0444"
        << "31.2357" << utc(2026, 7, 15, 9)
        << Offsets{{utc(2026, 1, 15), 2 * HOUR}, {utc(2026, 7, 15), 3 * HOUR}}
        << "06:04 19:57 06:55 21:05";
    // Split from Ojinaga in 2022; mountain time with the United States' daylight saving.
    QTest::newRow("Ciudad Juarez in summer")
        << "America/Ciudad_Juarez"
        << "31.6904"
        << "-106.4245" << utc(2026, 7, 15, 18)
        << Offsets{{utc(2026, 1, 15), -7 * HOUR}, {utc(2026, 7, 15), -6 * HOUR}}
        << "06:11 20:11 07:30 21:33";
    // No such zone: the computer's +9 for the whole day, at Kolkata's coordinates.
    QTest::newRow("a name the database lacks")
        << "Mars/Olympus"
        << "22.5726"
        << "88.3639" << utc(2026, 12, 16, 6)
        << Offsets{{utc(2026, 1, 1), 9 * HOUR}, {utc(2026, 7, 1), 9 * HOUR}}
        << "09:39 20:24 14:30 01:45";
}

void TestTimeZones::zones_of_the_forecast() {
    QFETCH(QString, zone);
    QFETCH(QString, lat);
    QFETCH(QString, lon);
    QFETCH(QDateTime, now);
    QFETCH(Offsets, offsets);
    QFETCH(QString, expected);

    const Json name(zone.toStdString());
    const orvane::EventZone resolved = orvane::event_zone(name, now);
    QCOMPARE(resolved.has_rules, zone != "Mars/Olympus");
    for (const auto& [at, offset] : offsets) {
        const orvane::EventMicros instant = at.toMSecsSinceEpoch() * 1000;
        QCOMPARE(orvane::utc_offset_at(resolved, instant), offset);
    }

    const std::optional<orvane::SunMoonTimes> times =
        orvane::calc_sun_moon_times(lat.toStdString(), lon.toStdString(), name, now);
    QVERIFY(times.has_value());
    QCOMPARE(QString::fromStdString(times->sunrise + " " + times->sunset + " " + times->moonrise +
                                    " " + times->moonset),
             expected);
}

void TestTimeZones::every_name_of_the_build_machines_tzdata_resolves() {
    // tzdata.zi lists every Zone ("Z name ...") and Link ("L zone name") that the package
    // installs, which is what the program was built from.
    QFile list(QStringLiteral(ORVANE_TZDATA_LIST));
    QVERIFY2(list.open(QIODevice::ReadOnly), qPrintable(list.fileName()));
    std::vector<std::pair<std::string, std::string>> links;
    int zones = 0;
    const QDateTime now = utc(2026, 7, 1);
    while (!list.atEnd()) {
        const QList<QByteArray> fields = list.readLine().trimmed().split(' ');
        if (fields.size() >= 2 && fields[0] == "Z") {
            const std::string zone = fields[1].toStdString();
            QVERIFY2(orvane::iana_zone(zone).has_value(), zone.c_str());
            if (zone.find('/') != std::string::npos)
                QVERIFY2(orvane::event_zone(Json(zone), now).has_rules, zone.c_str());
            ++zones;
        } else if (fields.size() >= 3 && fields[0] == "L") {
            links.emplace_back(fields[2].toStdString(), fields[1].toStdString());
        }
    }
    QVERIFY(zones > 300);
    QVERIFY(links.size() > 50);
    // A Link has its Zone's rules, in winter and summer, before and after this century's changes.
    const std::vector<absl::Time> moments = {
        absl::FromUnixSeconds(utc(1995, 1, 15).toSecsSinceEpoch()),
        absl::FromUnixSeconds(utc(2026, 1, 15).toSecsSinceEpoch()),
        absl::FromUnixSeconds(utc(2026, 7, 15).toSecsSinceEpoch())};
    for (const auto& [link, zone] : links) {
        const std::optional<absl::TimeZone> linked = orvane::iana_zone(link);
        const std::optional<absl::TimeZone> target = orvane::iana_zone(zone);
        QVERIFY2(linked && target, link.c_str());
        if (link.find('/') != std::string::npos)
            QVERIFY2(orvane::event_zone(Json(link), now).has_rules, link.c_str());
        for (const absl::Time& at : moments)
            QCOMPARE(linked->At(at).offset, target->At(at).offset);
    }
}

QTEST_GUILESS_MAIN(TestTimeZones)
#include "tst_time_zones.moc"
