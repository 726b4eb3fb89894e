// One refresh's sun and moon times for a mid-latitude place, with its zone named by the
// forecast (the common case) and with the computer's offset as the fallback, and for a place in
// the Arctic.
#include "sun_moon.h"

#include <benchmark/benchmark.h>

#include <QDateTime>

namespace {

void run(benchmark::State& state, const char* lat, const char* lon, const orvane::Json& zone,
         const QDateTime& now) {
    for (auto _ : state) {
        auto times = orvane::calc_sun_moon_times(lat, lon, zone, now);
        benchmark::DoNotOptimize(times);
    }
}

const QDateTime MIDSUMMER(QDate(2024, 6, 21), QTime(10, 0), Qt::UTC);

void BM_SunMoonNamedZone(benchmark::State& state) {
    run(state, "52.52", "13.405", orvane::Json("Europe/Berlin"), MIDSUMMER);
}
BENCHMARK(BM_SunMoonNamedZone);

// The computer's offset is asked of the C library, which on Linux looks at /etc/localtime on
// every call.
void BM_SunMoonComputerOffset(benchmark::State& state) {
    run(state, "52.52", "13.405", orvane::Json("UTC"), MIDSUMMER);
}
BENCHMARK(BM_SunMoonComputerOffset);

// A date whose moonrise needs the neighbouring UTC day as well.
void BM_SunMoonNeighbourDay(benchmark::State& state) {
    run(state, "52.52", "13.405", orvane::Json("Europe/Berlin"),
        QDateTime(QDate(2024, 1, 3), QTime(10, 0), Qt::UTC));
}
BENCHMARK(BM_SunMoonNeighbourDay);

// Indianapolis on the day its clocks go forward: the events of the date stand on both sides of
// the change, so the offset is asked of the zone's rules for each one.
void BM_SunMoonZoneChangesThatDay(benchmark::State& state) {
    run(state, "39.7684", "-86.1581", orvane::Json("America/Indiana/Indianapolis"),
        QDateTime(QDate(2026, 3, 8), QTime(16, 0), Qt::UTC));
}
BENCHMARK(BM_SunMoonZoneChangesThatDay);

// Longyearbyen in the midnight sun: the sun has no events, the moon is searched as anywhere.
void BM_SunMoonPolarDay(benchmark::State& state) {
    run(state, "78.22", "15.65", orvane::Json("Arctic/Longyearbyen"), MIDSUMMER);
}
BENCHMARK(BM_SunMoonPolarDay);

// The same place in the polar night.
void BM_SunMoonPolarNight(benchmark::State& state) {
    run(state, "78.22", "15.65", orvane::Json("Arctic/Longyearbyen"),
        QDateTime(QDate(2024, 12, 21), QTime(10, 0), Qt::UTC));
}
BENCHMARK(BM_SunMoonPolarNight);

} // namespace
