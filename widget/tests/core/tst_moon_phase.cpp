// The Julian day of a moment and the moon's age, illumination and phase name.
#include "moon_phase.h"

#include <QtTest>

#include <cmath>

// The slots go from the Julian day alone, through the age, illumination and name at given moments,
// to the name and percent rules at their bounds and a sweep of ages.
class TestMoonPhase : public QObject {
    Q_OBJECT

private slots:
    void julian_day_of_moments_data();
    void julian_day_of_moments();
    void moon_phase_of_moments_data();
    void moon_phase_of_moments();
    void phase_names_at_their_bounds_data();
    void phase_names_at_their_bounds();
    void percent_ties_go_to_even_data();
    void percent_ties_go_to_even();
    void age_stays_within_one_month();
};

namespace {

// Mean synodic month in days, the upper bound for every age in the sweep below.
constexpr double SYNODIC = 29.530588853;

// Builds moments in UTC, so each row's calendar fields are the moment's own.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

} // namespace

void TestMoonPhase::julian_day_of_moments_data() {
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<double>("expected");

    QTest::newRow("the J2000 epoch") << utc(2000, 1, 1, 12) << 2451545.0;
    // 2024-03-01 00:00 is 2460370.5, and one second earlier is 2460370.5 - 1/86400 =
    // 2460370.499988426; keeping the 999 ms would give 2460370.49999998843, far outside the 1e-9
    // tolerance.
    QTest::newRow("a February moment, seconds counted and milliseconds left out")
        << utc(2024, 2, 29, 23, 59, 59, 999) << 2460370.499988426;
    // 14:24 is 0.6 of a day, so 2451549.5 for midnight of the 6th becomes 2451550.1.
    QTest::newRow("the reference new moon") << utc(2000, 1, 6, 14, 24) << 2451550.1;
    QTest::newRow("midnight of a new year") << utc(2024, 1, 1) << 2460310.5;
    // No switch to the Julian calendar: the day before the Gregorian reform is counted on.
    QTest::newRow("a date before the Gregorian reform") << utc(1582, 10, 14) << 2299159.5;
    // 12:00 at UTC+5 is 07:00 UTC, yet the expected day is the J2000 noon value, so the offset is
    // not applied.
    QTest::newRow("calendar fields taken as they stand, whatever the offset")
        << QDateTime(QDate(2000, 1, 1), QTime(12, 0), Qt::OffsetFromUTC, 5 * 3600) << 2451545.0;
}

void TestMoonPhase::julian_day_of_moments() {
    QFETCH(QDateTime, moment);
    QFETCH(double, expected);
    const double jd = orvane::julian_day(moment);
    // A tolerance of 1e-9 day is under a tenth of a millisecond.
    QVERIFY2(std::fabs(jd - expected) < 1e-9, qPrintable(QString::number(jd, 'f', 9)));
}

void TestMoonPhase::moon_phase_of_moments_data() {
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<double>("age");
    QTest::addColumn<int>("illum_pct"); // -1: not checked
    QTest::addColumn<QString>("name");

    QTest::newRow("the reference new moon") << utc(2000, 1, 6, 14, 24) << 0.0 << 0 << "New Moon";
    // 1999-12-31 00:00 is 6.6 days before the reference, and 29.530588853 - 6.6 = 22.93, so the
    // age wraps into the month instead of going negative.
    QTest::newRow("a moment before the reference still has a positive age")
        << utc(1999, 12, 31) << 22.93 << -1 << "Last Quarter";
    // From the reference to this moment is 2460310.5 - 2451550.1 = 8760.4 days; taking away 296
    // months of 29.530588853 days leaves 19.35.
    QTest::newRow("new year 2024") << utc(2024, 1, 1) << 19.35 << 78 << "Waning Gibbous";
    // 14 days 18 h 22 min after the reference is 14.765 days, about half of SYNODIC and within
    // 0.005 of 14.77.
    QTest::newRow("half a mean month after the reference")
        << utc(2000, 1, 21, 8, 46) << 14.77 << 100 << "Full Moon";
}

void TestMoonPhase::moon_phase_of_moments() {
    QFETCH(QDateTime, moment);
    QFETCH(double, age);
    QFETCH(int, illum_pct);
    QFETCH(QString, name);

    const orvane::MoonPhase phase = orvane::moon_phase(moment);
    QVERIFY2(std::fabs(phase.age - age) < 0.005, qPrintable(QString::number(phase.age, 'f', 6)));
    // A negative illum_pct skips only the illumination check for that row; age and name are always
    // compared.
    if (illum_pct >= 0)
        QCOMPARE(phase.illum_pct, illum_pct);
    QCOMPARE(QString::fromStdString(phase.name), name);
}

void TestMoonPhase::phase_names_at_their_bounds_data() {
    QTest::addColumn<double>("phase_frac");
    QTest::addColumn<QString>("name");

    // Each name covers its lower bound up to the next one, so exactly 0.03 already starts Waxing
    // Crescent.
    QTest::newRow("the start of the month") << 0.0 << "New Moon";
    QTest::newRow("just before 0.03") << 0.0299999 << "New Moon";
    QTest::newRow("exactly 0.03") << 0.03 << "Waxing Crescent";
    QTest::newRow("exactly 0.22") << 0.22 << "First Quarter";
    QTest::newRow("exactly 0.28") << 0.28 << "Waxing Gibbous";
    QTest::newRow("exactly 0.47") << 0.47 << "Full Moon";
    QTest::newRow("exactly 0.53") << 0.53 << "Waning Gibbous";
    QTest::newRow("exactly 0.72") << 0.72 << "Last Quarter";
    QTest::newRow("exactly 0.78") << 0.78 << "Waning Crescent";
    // The last bound goes the other way: 0.97 itself stays Waning Crescent, and only values above
    // it are New Moon again.
    QTest::newRow("exactly 0.97 is not yet new") << 0.97 << "Waning Crescent";
    QTest::newRow("just past 0.97") << 0.9700001 << "New Moon";
}

void TestMoonPhase::phase_names_at_their_bounds() {
    QFETCH(double, phase_frac);
    QFETCH(QString, name);
    QCOMPARE(QString::fromStdString(orvane::moon_phase_name(phase_frac)), name);
}

void TestMoonPhase::percent_ties_go_to_even_data() {
    QTest::addColumn<double>("pct");
    QTest::addColumn<int>("expected");

    // Halves go to the even neighbour, so 50.5 and 0.5 go down while 51.5 and 99.5 go up; every
    // other value goes to the nearest whole number.
    QTest::newRow("50.5 goes down to the even 50") << 50.5 << 50;
    QTest::newRow("51.5 goes up to the even 52") << 51.5 << 52;
    QTest::newRow("0.5 goes down to 0") << 0.5 << 0;
    QTest::newRow("99.5 goes up to 100") << 99.5 << 100;
    QTest::newRow("just under a half goes down") << 49.4999 << 49;
    QTest::newRow("just over a half goes up") << 49.5001 << 50;
    QTest::newRow("new moon") << 0.0 << 0;
    QTest::newRow("full moon") << 100.0 << 100;
}

void TestMoonPhase::percent_ties_go_to_even() {
    QFETCH(double, pct);
    QFETCH(int, expected);
    QCOMPARE(orvane::round_percent(pct), expected);
}

void TestMoonPhase::age_stays_within_one_month() {
    // Every six hours over two months on both sides of the reference new moon.
    for (QDateTime t = utc(1999, 11, 1); t < utc(2000, 3, 1); t = t.addSecs(6 * 3600)) {
        const orvane::MoonPhase phase = orvane::moon_phase(t);
        // The message names the failing moment in ISO form.
        QVERIFY2(phase.age >= 0.0 && phase.age < SYNODIC, qPrintable(t.toString(Qt::ISODate)));
        QVERIFY(phase.illum_pct >= 0 && phase.illum_pct <= 100);
    }
}

QTEST_GUILESS_MAIN(TestMoonPhase)
#include "tst_moon_phase.moc"
