// One refresh's sun and moon times for a mid-latitude place, with its zone named by the
// forecast (the common case) and with the computer's offset as the fallback.
#include "sun_moon.h"

#include <benchmark/benchmark.h>

#include <QDateTime>

namespace {

void run(benchmark::State& state, const orvane::Json& zone) {
    const QDateTime now(QDate(2024, 6, 21), QTime(10, 0), Qt::UTC);
    for (auto _ : state) {
        auto times = orvane::calc_sun_moon_times("52.52", "13.405", zone, now);
        benchmark::DoNotOptimize(times);
    }
}

void BM_SunMoonNamedZone(benchmark::State& state) {
    run(state, orvane::Json("Europe/Berlin"));
}
BENCHMARK(BM_SunMoonNamedZone);

void BM_SunMoonComputerOffset(benchmark::State& state) {
    run(state, orvane::Json("UTC"));
}
BENCHMARK(BM_SunMoonComputerOffset);

// A date whose moonrise needs the neighbouring UTC day as well.
void BM_SunMoonNeighbourDay(benchmark::State& state) {
    const QDateTime now(QDate(2024, 1, 3), QTime(10, 0), Qt::UTC);
    const orvane::Json zone("Europe/Berlin");
    for (auto _ : state) {
        auto times = orvane::calc_sun_moon_times("52.52", "13.405", zone, now);
        benchmark::DoNotOptimize(times);
    }
}
BENCHMARK(BM_SunMoonNeighbourDay);

} // namespace
