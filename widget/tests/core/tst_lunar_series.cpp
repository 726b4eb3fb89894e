// The Moon's series table as transcribed, checked against the 1979 paper's own worked example.
#include "lunar_series.h"

#include <QtTest>

#include <cmath>

// Each slot checks a different layer: the table sizes and kinds of term, then the first terms one
// by one, then the sums and position built from the whole table at one moment.
class TestLunarSeries : public QObject {
    Q_OBJECT

private slots:
    void table_has_the_papers_shape();
    void table_begins_with_the_papers_terms();
    void sums_and_position_match_the_papers_example();
};

namespace {

constexpr double PI = 3.141592653589793;

// Counts the terms of a table of any size N for which pred holds; the predicates below are plain
// functions, so they convert to the function pointer.
template <std::size_t N>
int count_if_term(const std::array<orvane::LunarTerm, N>& terms,
                  bool (*pred)(const orvane::LunarTerm&)) {
    int n = 0;
    for (const auto& t : terms)
        n += pred(t) ? 1 : 0;
    return n;
}

bool is_sin(const orvane::LunarTerm& t) {
    return t.trig == orvane::LunarTrig::Sin;
}
bool is_cos(const orvane::LunarTerm& t) {
    return t.trig == orvane::LunarTrig::Cos;
}
bool times_t(const orvane::LunarTerm& t) {
    return t.times_t;
}
bool uses_venus(const orvane::LunarTerm& t) {
    // A term uses Venus when its multiplier at ArgL2 is nonzero, whatever the other multipliers
    // hold.
    return t.multipliers[orvane::ArgL2] != 0;
}

} // namespace

void TestLunarSeries::table_has_the_papers_shape() {
    using namespace orvane;
    QCOMPARE(LUNAR_SERIES_V.size(), std::size_t(64));
    QCOMPARE(LUNAR_SERIES_U.size(), std::size_t(30));
    QCOMPARE(LUNAR_SERIES_W.size(), std::size_t(78));

    // V holds only sine terms and U only cosine terms; in W the 76 sines and 2 cosines add up to
    // all 78 terms, so no other kind is there.
    QCOMPARE(count_if_term(LUNAR_SERIES_V, is_sin), 64);
    QCOMPARE(count_if_term(LUNAR_SERIES_U, is_cos), 30);
    QCOMPARE(count_if_term(LUNAR_SERIES_W, is_sin), 76);
    QCOMPARE(count_if_term(LUNAR_SERIES_W, is_cos), 2);

    // times_t marks terms that are also multiplied by the time: two in V, three in W and none in
    // U.
    QCOMPARE(count_if_term(LUNAR_SERIES_V, times_t), 2);
    QCOMPARE(count_if_term(LUNAR_SERIES_U, times_t), 0);
    QCOMPARE(count_if_term(LUNAR_SERIES_W, times_t), 3);

    // Venus enters only W's four terms in Gm + 16 Ls - 18 L2.
    QCOMPARE(count_if_term(LUNAR_SERIES_V, uses_venus), 0);
    QCOMPARE(count_if_term(LUNAR_SERIES_U, uses_venus), 0);
    QCOMPARE(count_if_term(LUNAR_SERIES_W, uses_venus), 4);
    // Because the count of four is checked first, this loop cannot pass by finding no term; it
    // then demands that each of the four carries exactly the multipliers of that one argument.
    for (const LunarTerm& t : LUNAR_SERIES_W) {
        if (!uses_venus(t))
            continue;
        // Entries not named in the argument stay zero, so any other nonzero multiplier in a Venus
        // term fails the comparison.
        const std::array<std::int8_t, ARG_COUNT> venus{1, 0, 0, 0, 16, 0, -18};
        QCOMPARE(t.multipliers, venus);
    }
}

void TestLunarSeries::table_begins_with_the_papers_terms() {
    using namespace orvane;
    using M = std::array<std::int8_t, ARG_COUNT>;
    // V: 0.39558 sin(Fm + Om), 0.082 sin Fm, 0.03257 sin(Gm - Fm - Om)
    QCOMPARE(LUNAR_SERIES_V[0].coefficient, 0.39558);
    QCOMPARE(LUNAR_SERIES_V[0].multipliers, (M{0, 1, 0, 1, 0, 0, 0}));
    // Coefficients go through QCOMPARE's fuzzy comparison for doubles, so they must match the
    // transcription to about twelve significant digits, not bit for bit.
    QCOMPARE(LUNAR_SERIES_V[1].coefficient, 0.082);
    QCOMPARE(LUNAR_SERIES_V[1].multipliers, (M{0, 1, 0, 0, 0, 0, 0}));
    QCOMPARE(LUNAR_SERIES_V[2].coefficient, 0.03257);
    // Negative multipliers are stored as they stand: sin(Gm - Fm - Om) is 1, -1, 0, -1 in the Gm,
    // Fm, D and Om places.
    QCOMPARE(LUNAR_SERIES_V[2].multipliers, (M{1, -1, 0, -1, 0, 0, 0}));
    // U: the constant 1, -0.10828 cos Gm, -0.0188 cos(Gm - 2D)
    QCOMPARE(LUNAR_SERIES_U[0].coefficient, 1.0);
    // M{} is all zeros, and every U term is a cosine, so the constant term is its coefficient
    // times cos 0.
    QCOMPARE(LUNAR_SERIES_U[0].multipliers, (M{}));
    QCOMPARE(LUNAR_SERIES_U[1].coefficient, -0.10828);
    QCOMPARE(LUNAR_SERIES_U[1].multipliers, (M{1, 0, 0, 0, 0, 0, 0}));
    QCOMPARE(LUNAR_SERIES_U[2].coefficient, -0.0188);
    QCOMPARE(LUNAR_SERIES_U[2].multipliers, (M{1, 0, -2, 0, 0, 0, 0}));
    // W: 0.10478 sin Gm, -0.04105 sin(2Fm + 2Om)
    QCOMPARE(LUNAR_SERIES_W[0].coefficient, 0.10478);
    QCOMPARE(LUNAR_SERIES_W[0].multipliers, (M{1, 0, 0, 0, 0, 0, 0}));
    QCOMPARE(LUNAR_SERIES_W[1].coefficient, -0.04105);
    QCOMPARE(LUNAR_SERIES_W[1].multipliers, (M{0, 2, 0, 2, 0, 0, 0}));
}

void TestLunarSeries::sums_and_position_match_the_papers_example() {
    // Julian day 2440400.5 (T = 0.69488 centuries since 1900).
    const double days = 2440400.5 - 2451545.0;
    const orvane::LunarSums sums = orvane::lunar_sums(days);
    // Each sum must agree with the paper's five decimals to within half a unit of the last place;
    // the message prints seven decimals to show any miss.
    QVERIFY2(std::fabs(sums.v - -0.42120) < 0.5e-5, qPrintable(QString::number(sums.v, 'f', 7)));
    QVERIFY2(std::fabs(sums.u - 0.87647) < 0.5e-5, qPrintable(QString::number(sums.u, 'f', 7)));
    QVERIFY2(std::fabs(sums.w - -0.09449) < 0.5e-5, qPrintable(QString::number(sums.w, 'f', 7)));

    const orvane::MoonPosition p = orvane::moon_position(days);
    // The right ascension becomes a fraction of a full turn, wrapped into [0, 1) by floor so a
    // negative or multi-turn angle still works, then scaled to 86400 seconds of time.
    const double turn = p.right_ascension / (2.0 * PI);
    const double ra_seconds = (turn - std::floor(turn)) * 86400.0;
    // 16h 29m 54s is 57600 + 1740 + 54 = 59394 seconds, checked to within one second.
    const double expected_ra = 16 * 3600 + 29 * 60 + 54;
    QVERIFY2(std::fabs(ra_seconds - expected_ra) < 1.0, qPrintable(QString::number(ra_seconds)));
    // Declination in radians becomes arc seconds; -26° 44' 16" is -96256 arc seconds.
    const double dec_arcsec = p.declination * 180.0 / PI * 3600.0;
    const double expected_dec = -(26 * 3600 + 44 * 60 + 16);
    QVERIFY2(std::fabs(dec_arcsec - expected_dec) < 1.0, qPrintable(QString::number(dec_arcsec)));
    // The distance must agree to within half a unit of its third decimal.
    QVERIFY2(std::fabs(p.distance - 56.556) < 0.0005, qPrintable(QString::number(p.distance)));
}

QTEST_GUILESS_MAIN(TestLunarSeries)
#include "tst_lunar_series.moc"
