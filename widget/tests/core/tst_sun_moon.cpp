// Sunrise, sunset, moonrise and moonset of the SUN and MOON rows, for the place's local date.
#include "julian_day.h"
#include "lunar_events.h"
#include "lunar_series.h"
#include "qtest_json.h"
#include "solar_events.h"
#include "sun_moon.h"

#include <QtTest>

#include <cmath>
#include <ctime>
#include <vector>

using orvane::Json;
using orvane::SunMoonTimes;

Q_DECLARE_METATYPE(Json)

class TestSunMoon : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void known_places_and_dates_data();
    void known_places_and_dates();
    void coordinates_that_are_not_numbers_give_no_result_data();
    void coordinates_that_are_not_numbers_give_no_result();
    void coordinates_beyond_the_poles_stand_at_the_pole();
    void odd_inputs_never_fail();
    void sun_without_a_full_twilight_day_shows_no_times_data();
    void sun_without_a_full_twilight_day_shows_no_times();
    void zone_without_rules_uses_the_computers_offset_data();
    void zone_without_rules_uses_the_computers_offset();
    void daylight_saving_follows_each_event_and_dates_by_now();
    void sunrise_of_a_neighbouring_utc_date_is_shown_when_it_falls_on_the_date();
    void local_date_that_no_sunrise_falls_on_shows_none();
    void seconds_of_a_sun_event_are_dropped_not_rounded();
    void later_event_of_a_kind_is_the_days_data();
    void later_event_of_a_kind_is_the_days();
    void utc_day_with_an_event_in_its_last_half_minute_fails_as_a_whole();
};

namespace {

const std::string NONE = "\u2014";
constexpr double PI = 3.141592653589793;
constexpr double RAD = PI / 180.0;

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
}

QString text(const std::optional<SunMoonTimes>& t) {
    if (!t)
        return "no result";
    return QString::fromStdString(t->sunrise + " " + t->sunset + " " + t->moonrise + " " +
                                  t->moonset);
}

SunMoonTimes times(const char* lat, const char* lon, const Json& zone, const QDateTime& now) {
    const std::optional<SunMoonTimes> t = orvane::calc_sun_moon_times(lat, lon, zone, now);
    return t.value_or(SunMoonTimes{"no result", "no result", "no result", "no result"});
}

int minutes_of(const std::string& hhmm) {
    return std::stoi(hhmm.substr(0, 2)) * 60 + std::stoi(hhmm.substr(3, 2));
}

// An independent look at the moon: its altitude against the rise-and-set zenith, sampled each
// minute from the exact position (no interpolation), giving the minutes at which it crosses.
struct Crossings {
    std::vector<int> rises;
    std::vector<int> sets;
};

Crossings moon_crossings(const QDate& day, double lat, double lon) {
    const double days0 = orvane::julian_day(day.year(), day.month(), day.day()) - 2451545.0;
    auto altitude = [&](double days) {
        const orvane::MoonPosition p = orvane::moon_position(days);
        const double hour_angle =
            (280.46061837 + 360.98564736629 * days + lon) * RAD - p.right_ascension;
        const double z = std::cos((90.0 + 0.5266666666666666 - 41.685 / p.distance) * RAD);
        return std::sin(lat * RAD) * std::sin(p.declination) +
               std::cos(lat * RAD) * std::cos(p.declination) * std::cos(hour_angle) - z;
    };
    Crossings c;
    double before = altitude(days0);
    for (int m = 1; m <= 1440; ++m) {
        const double now = altitude(days0 + m / 1440.0);
        if (before < 0.0 && now >= 0.0)
            c.rises.push_back(m);
        if (before > 0.0 && now <= 0.0)
            c.sets.push_back(m);
        before = now;
    }
    return c;
}

} // namespace

void TestSunMoon::initTestCase() {
    // The fallback zone is the computer's own offset; pin it to New York's, with daylight
    // saving. The short form is the one both the C library here and Windows' own understand.
    qputenv("TZ", "EST5EDT");
    tzset();
}

void TestSunMoon::known_places_and_dates_data() {
    QTest::addColumn<QString>("lat");
    QTest::addColumn<QString>("lon");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("expected"); // "*": a time not checked here

    QTest::newRow("Berlin at midsummer")
        << "52.52"
        << "13.405"
        << "Europe/Berlin" << utc(2024, 6, 21, 10) << "04:43 21:32 21:56 03:20";
    QTest::newRow("Berlin on a winter day whose moonrise fell on the UTC day before")
        << "52.52"
        << "13.405"
        << "Europe/Berlin" << utc(2024, 1, 4, 10) << "08:17 16:05 \u2014 11:41";
    // The UTC day's rise is 00:16 local on the 4th, the previous UTC day's 23:0x on the 2nd.
    QTest::newRow("Berlin on the local date between those two moonrises")
        << "52.52"
        << "13.405"
        << "Europe/Berlin" << utc(2024, 1, 3, 10) << "* * \u2014 *";
    QTest::newRow("Berlin on a UTC day without a moonset")
        << "52.52"
        << "13.405"
        << "Europe/Berlin" << utc(2024, 1, 18, 10) << "* * * \u2014";
    QTest::newRow("Berlin, the moonrise just after local midnight")
        << "52.52"
        << "13.405"
        << "Europe/Berlin" << utc(2024, 1, 5, 10) << "* * 01:29 *";
    // Coordinates are read like any number text: white space around them and digit groups.
    QTest::newRow("coordinate texts with white space and an underscore")
        << " 52.52 "
        << "1_3.405"
        << "Europe/Berlin" << utc(2024, 6, 21, 10) << "04:43 21:32 21:56 03:20";
}

void TestSunMoon::known_places_and_dates() {
    QFETCH(QString, lat);
    QFETCH(QString, lon);
    QFETCH(QString, zone);
    QFETCH(QDateTime, now);
    QFETCH(QString, expected);
    const QStringList got = text(orvane::calc_sun_moon_times(lat.toStdString(), lon.toStdString(),
                                                             Json(zone.toStdString()), now))
                                .split(' ');
    const QStringList want = expected.split(' ');
    QCOMPARE(got.size(), want.size());
    for (qsizetype i = 0; i < want.size(); ++i)
        if (want[i] != "*")
            QCOMPARE(got[i], want[i]);
}

void TestSunMoon::coordinates_that_are_not_numbers_give_no_result_data() {
    QTest::addColumn<QString>("lat");
    QTest::addColumn<QString>("lon");

    QTest::newRow("an empty latitude") << ""
                                       << "13.405";
    QTest::newRow("a word for a longitude") << "52.52"
                                            << "east";
    QTest::newRow("a decimal comma") << "52,52"
                                     << "13.405";
    QTest::newRow("degrees and minutes") << "52°31'"
                                         << "13.405";
}

void TestSunMoon::coordinates_that_are_not_numbers_give_no_result() {
    QFETCH(QString, lat);
    QFETCH(QString, lon);
    QCOMPARE(orvane::calc_sun_moon_times(lat.toStdString(), lon.toStdString(),
                                         Json("Europe/Berlin"), utc(2024, 6, 21, 10)),
             std::nullopt);
}

void TestSunMoon::coordinates_beyond_the_poles_stand_at_the_pole() {
    for (const QDateTime& now : {utc(2024, 3, 18, 12), utc(2024, 6, 2, 12), utc(2024, 12, 21)}) {
        QCOMPARE(text(orvane::calc_sun_moon_times("95", "200", Json("UTC"), now)),
                 text(orvane::calc_sun_moon_times("90", "180", Json("UTC"), now)));
        QCOMPARE(text(orvane::calc_sun_moon_times("-95", "-200", Json("UTC"), now)),
                 text(orvane::calc_sun_moon_times("-90", "-180", Json("UTC"), now)));
    }
    // The sun's own equations stop at 89.8 degrees; the sun does rise there on this date.
    const QDate d(2024, 3, 18);
    const auto at_limit = orvane::solar_event_minutes(d, 89.8, 0.0, orvane::SolarEvent::Sunrise);
    QVERIFY(at_limit.has_value());
    QCOMPARE(orvane::solar_event_minutes(d, 90.0, 0.0, orvane::SolarEvent::Sunrise), at_limit);
    QCOMPARE(orvane::solar_event_minutes(d, 95.0, 0.0, orvane::SolarEvent::Sunrise), at_limit);
}

void TestSunMoon::odd_inputs_never_fail() {
    // A latitude that is not a number has no events; an infinite one stands at the pole.
    const SunMoonTimes nan_place = times("nan", "13.405", Json("Europe/Berlin"), utc(2024, 6, 21));
    QCOMPARE(text(nan_place), QString::fromStdString(NONE + " " + NONE + " " + NONE + " " + NONE));
    QCOMPARE(text(times("inf", "-inf", Json("UTC"), utc(2024, 6, 2))),
             text(times("90", "-180", Json("UTC"), utc(2024, 6, 2))));
    QCOMPARE(orvane::calc_sun_moon_times("52.52", "13.405", Json("Europe/Berlin"), QDateTime()),
             std::nullopt);
    // Far-off moments: an ancient date still has times, an absurd one has no result.
    const QDateTime ancient(QDate(-4713, 11, 24), QTime(12, 0), Qt::UTC);
    QVERIFY(orvane::calc_sun_moon_times("52.52", "13.405", Json("Europe/Berlin"), ancient));
    const QDateTime absurd(QDate(1'000'000, 1, 1), QTime(12, 0), Qt::UTC);
    QCOMPARE(orvane::calc_sun_moon_times("52.52", "13.405", Json("Europe/Berlin"), absurd),
             std::nullopt);
}

void TestSunMoon::sun_without_a_full_twilight_day_shows_no_times_data() {
    QTest::addColumn<QString>("lat");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QDateTime>("now");

    QTest::newRow("polar day at 80 degrees north") << "80"
                                                   << "Arctic/Longyearbyen" << utc(2024, 6, 2, 12);
    QTest::newRow("polar night at 80 degrees north")
        << "80"
        << "Arctic/Longyearbyen" << utc(2024, 12, 21, 12);
    QTest::newRow("62 degrees north in late June: the sun sets but dusk never ends")
        << "62"
        << "Europe/Oslo" << utc(2024, 6, 21, 12);
}

void TestSunMoon::sun_without_a_full_twilight_day_shows_no_times() {
    QFETCH(QString, lat);
    QFETCH(QString, zone);
    QFETCH(QDateTime, now);

    const SunMoonTimes t = times(lat.toLatin1().constData(), "15", Json(zone.toStdString()), now);
    QCOMPARE(t.sunrise, NONE);
    QCOMPARE(t.sunset, NONE);
    const double phi = lat.toDouble();
    const QDate d = now.date();
    const bool sun_rises =
        orvane::solar_event_minutes(d, phi, 15.0, orvane::SolarEvent::Sunrise).has_value();
    if (phi < 70.0) {
        QVERIFY(sun_rises);
        QVERIFY(!orvane::solar_event_minutes(d, phi, 15.0, orvane::SolarEvent::CivilDusk));
    } else {
        QVERIFY(!sun_rises);
        // The moon is computed on its own and does rise and set on these dates.
        QVERIFY(t.moonrise != NONE);
        QVERIFY(t.moonset != NONE);
    }
}

void TestSunMoon::zone_without_rules_uses_the_computers_offset_data() {
    QTest::addColumn<Json>("zone");

    QTest::newRow("UTC") << Json("UTC");
    QTest::newRow("GMT") << Json("GMT");
    QTest::newRow("no timezone field") << Json();
    QTest::newRow("the caller's fallback word") << Json("local");
    QTest::newRow("a number") << Json(-5);
    QTest::newRow("a name the zone database does not know") << Json("Mars/Olympus_Mons");
    QTest::newRow("a path out of the zone folder") << Json("../../../etc/localtime");
    QTest::newRow("a POSIX rule with a slash") << Json("EST5EDT,M3.2.0/2,M11.1.0");
    QTest::newRow("the zone library's own name for a fixed offset") << Json("Fixed/UTC-05:00");
    QTest::newRow("a zone's name in other letter case") << Json("america/new_york");
}

void TestSunMoon::zone_without_rules_uses_the_computers_offset() {
    QFETCH(Json, zone);
    // New York, at its local midnight before the switch to daylight saving: the computer's
    // offset is then -5 hours, and it stays so for the whole day although the clocks change.
    const QDateTime now = utc(2024, 3, 10, 5);
    const SunMoonTimes t = times("40.7128", "-74.006", zone, now);
    QCOMPARE(text(t), text(times("40.7128", "-74.006", Json("Etc/GMT+5"), now)));
    const SunMoonTimes with_rules = times("40.7128", "-74.006", Json("America/New_York"), now);
    QCOMPARE(minutes_of(with_rules.sunrise) - minutes_of(t.sunrise), 60);
    QCOMPARE(minutes_of(with_rules.sunset) - minutes_of(t.sunset), 60);
}

void TestSunMoon::daylight_saving_follows_each_event_and_dates_by_now() {
    // Berlin's clocks go forward at 01:00 UTC on 31 March 2024; at 23:30 UTC on the 30th it is
    // already the 31st there, so the date is the 31st and the sun's times are summer times.
    const SunMoonTimes berlin =
        times("52.52", "13.405", Json("Europe/Berlin"), utc(2024, 3, 30, 23, 30));
    const SunMoonTimes summer = times("52.52", "13.405", Json("Etc/GMT-2"), utc(2024, 3, 31, 12));
    QCOMPARE(berlin.sunrise, summer.sunrise);
    QCOMPARE(berlin.sunset, summer.sunset);
    QCOMPARE(text(berlin),
             text(times("52.52", "13.405", Json("Europe/Berlin"), utc(2024, 3, 31, 12))));
    const SunMoonTimes winter = times("52.52", "13.405", Json("Etc/GMT-1"), utc(2024, 3, 31, 12));
    QCOMPARE(minutes_of(berlin.sunrise) - minutes_of(winter.sunrise), 60);
}

void TestSunMoon::sunrise_of_a_neighbouring_utc_date_is_shown_when_it_falls_on_the_date() {
    // Kiritimati keeps UTC+14 at 157 degrees west: the sunrise computed for the date itself is
    // 16:33 UTC, which is already the next local morning.
    const QDate d(2024, 3, 21);
    const auto own = orvane::solar_event_minutes(d, 1.87, -157.4, orvane::SolarEvent::Sunrise);
    QVERIFY(own && *own / 60.0 + 14.0 >= 24.0);
    const auto before =
        orvane::solar_event_minutes(d.addDays(-1), 1.87, -157.4, orvane::SolarEvent::Sunrise);
    const int expected = static_cast<int>(std::floor(*before)) + 14 * 60 - 24 * 60;

    const SunMoonTimes t =
        times("1.87", "-157.4", Json("Pacific/Kiritimati"), utc(2024, 3, 20, 22));
    QCOMPARE(minutes_of(t.sunrise), expected);
    QVERIFY(t.sunrise.rfind("06:", 0) == 0);
    QVERIFY(t.sunset.rfind("18:", 0) == 0);
}

void TestSunMoon::local_date_that_no_sunrise_falls_on_shows_none() {
    // UTC+14 at 60 degrees west puts sunrise near local midnight; in autumn it comes later each
    // day, so it jumps from 23:59 on 30 September to just after midnight on 2 October.
    const Json zone("Pacific/Kiritimati");
    // Local noon there is 22:00 UTC of the day before.
    const SunMoonTimes day_before = times("50", "-60", zone, utc(2024, 9, 29, 22));
    const SunMoonTimes day = times("50", "-60", zone, utc(2024, 9, 30, 22));
    const SunMoonTimes day_after = times("50", "-60", zone, utc(2024, 10, 1, 22));
    QVERIFY(minutes_of(day_before.sunrise) >= 23 * 60 + 55);
    QVERIFY(minutes_of(day_after.sunrise) <= 5);
    QCOMPARE(day.sunrise, NONE);
    QCOMPARE(day.sunset, NONE);
    QVERIFY(day.moonrise != NONE); // the moon is unaffected
}

void TestSunMoon::seconds_of_a_sun_event_are_dropped_not_rounded() {
    const QDate d(2024, 6, 22);
    const auto minutes = orvane::solar_event_minutes(d, 52.52, 13.405, orvane::SolarEvent::Sunrise);
    QVERIFY(minutes && *minutes - std::floor(*minutes) > 0.75); // 02:43:49.8 UTC
    const SunMoonTimes t = times("52.52", "13.405", Json("Europe/Berlin"), utc(2024, 6, 22, 10));
    QCOMPARE(t.sunrise, std::string("04:43"));
}

void TestSunMoon::later_event_of_a_kind_is_the_days_data() {
    QTest::addColumn<QString>("lat");
    QTest::addColumn<QString>("lon");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<bool>("rises"); // which kind happens twice

    QTest::newRow("two rises with a set between them") << "68"
                                                       << "0" << QDate(2024, 6, 4) << true;
    QTest::newRow("two sets with a rise between them") << "65"
                                                       << "0" << QDate(2024, 7, 7) << false;
}

void TestSunMoon::later_event_of_a_kind_is_the_days() {
    QFETCH(QString, lat);
    QFETCH(QString, lon);
    QFETCH(QDate, day);
    QFETCH(bool, rises);

    const Crossings seen = moon_crossings(day, lat.toDouble(), lon.toDouble());
    const std::vector<int>& twice = rises ? seen.rises : seen.sets;
    const std::vector<int>& once = rises ? seen.sets : seen.rises;
    QCOMPARE(twice.size(), std::size_t(2));
    QCOMPARE(once.size(), std::size_t(1));
    QVERIFY(twice[0] < once[0] && once[0] < twice[1]);

    // In UTC the local date is the UTC day, so the day's own events are shown.
    const SunMoonTimes t = times(lat.toLatin1().constData(), lon.toLatin1().constData(),
                                 Json("Etc/UTC"), QDateTime(day, QTime(12, 0), Qt::UTC));
    const int shown = minutes_of(rises ? t.moonrise : t.moonset);
    const int other = minutes_of(rises ? t.moonset : t.moonrise);
    // The sampled crossing lies in the minute before it; the shown time is that to the minute.
    QVERIFY2(std::abs(shown - twice[1]) <= 1, qPrintable(text(t)));
    QVERIFY2(std::abs(other - once[0]) <= 1, qPrintable(text(t)));
}

void TestSunMoon::utc_day_with_an_event_in_its_last_half_minute_fails_as_a_whole() {
    // At this longitude the moon rises in the last half minute of 3 January 2024 (UTC); a
    // little further west it rises after midnight instead, and the day keeps its moonset.
    const QDate d(2024, 1, 3);
    QCOMPARE(orvane::lunar_day(d, 52.52, 3.0).has_value(), false);
    const auto west = orvane::lunar_day(d, 52.52, 2.9);
    QVERIFY(west && !west->rise_minute && west->set_minute);
    const auto east = orvane::lunar_day(d, 52.52, 3.1);
    QVERIFY(east && east->rise_minute == 1439);

    const SunMoonTimes t = times("52.52", "3.0", Json("Etc/UTC"), utc(2024, 1, 3, 12));
    QCOMPARE(t.moonrise, NONE);
    QCOMPARE(t.moonset, NONE);
    QVERIFY(t.sunrise != NONE);
    QCOMPARE(times("52.52", "2.9", Json("Etc/UTC"), utc(2024, 1, 3, 12)).moonset,
             std::string("11:14"));
}

QTEST_GUILESS_MAIN(TestSunMoon)
#include "tst_sun_moon.moc"
