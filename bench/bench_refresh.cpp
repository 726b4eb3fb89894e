// One refresh's work apart from the network: read the saved Berlin answer, work out the sun and
// moon times and build the eight row texts.
#include "forecast.h"
#include "http_client.h"
#include "json_answer.h"
#include "sun_moon.h"

#include <benchmark/benchmark.h>

#include <QDateTime>

#include <fstream>
#include <sstream>

namespace {

std::string saved_answer() {
    std::ifstream in(ORVANE_SOURCE_DIR "/widget/tests/data/forecast_berlin.json", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const QDateTime NOW(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);

// The answer read as the program reads it; null, with the benchmark skipped, when it cannot be.
orvane::Json read_answer(benchmark::State& state, const std::string& body) {
    orvane::Json response;
    std::string error;
    if (!orvane::read_json_answer(body, response, error))
        state.SkipWithError(error.c_str());
    return response;
}

void BM_RefreshWithoutNetwork(benchmark::State& state) {
    const std::string body = saved_answer();
    const orvane::Json source("WinRT"), units("metric");
    for (auto _ : state) {
        const orvane::Json response = read_answer(state, body);
        const auto sun_moon =
            orvane::calc_sun_moon_times("52.52", "13.405", orvane::forecast_zone(response), NOW);
        auto rows =
            orvane::forecast_rows(response, "52.52", "13.405", source, units, NOW, sun_moon);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_RefreshWithoutNetwork);

// The parts on their own, to see where the time goes.
void BM_ParseAnswer(benchmark::State& state) {
    const std::string body = saved_answer();
    for (auto _ : state) {
        auto response = read_answer(state, body);
        benchmark::DoNotOptimize(response);
    }
}
BENCHMARK(BM_ParseAnswer);

void BM_AssembleRows(benchmark::State& state) {
    const orvane::Json response = read_answer(state, saved_answer());
    const orvane::SunMoonTimes times{"04:49", "21:19", "02:34", "14:53"};
    const orvane::Json source("WinRT"), units("imperial");
    for (auto _ : state) {
        auto rows = orvane::forecast_rows(response, "52.52", "13.405", source, units, NOW, times);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_AssembleRows);

} // namespace
