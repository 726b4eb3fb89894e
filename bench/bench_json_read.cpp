// Reading JSON texts of one size in different shapes: a reading that costs the square of the
// number of keys shows here as a many-keys text taking far longer than an array of numbers of
// the same size. The size is the most of an answer the HTTP client takes (8 MiB); 1 MiB beside
// it shows how the time grows with the size.
#include "config.h"
#include "json_answer.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <string>

namespace {

constexpr std::size_t MIB = 1024 * 1024;

// Repeats piece(i) for i = 0, 1, ... between open and close until the text is about size bytes.
std::string text_of_size(std::size_t size, const char* open, const char* close,
                         const std::function<std::string(std::size_t)>& piece) {
    std::string text = open;
    for (std::size_t i = 0; text.size() < size; ++i)
        text += (i ? ", " : "") + piece(i);
    return text + close;
}

std::string key(std::size_t i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "\"k%07zu\"", i);
    return buf;
}

std::string many_keys(std::size_t size) {
    return text_of_size(size, "{", "}", [](std::size_t i) { return key(i) + ": 1"; });
}

// A thousand keys over and over: each later one replaces the value of its first.
std::string many_duplicate_keys(std::size_t size) {
    return text_of_size(size, "{", "}", [](std::size_t i) { return key(i % 1000) + ": 1"; });
}

std::string many_small_objects(std::size_t size) {
    return text_of_size(size, "[", "]", [](std::size_t) { return R"({"a": 1, "b": 2})"; });
}

std::string long_array_of_numbers(std::size_t size) {
    return text_of_size(size, "[", "]", [](std::size_t) { return "1013.25"; });
}

std::string long_text(std::size_t size) {
    return R"({"text": ")" + std::string(size, 'x') + "\"}";
}

void read_answer(benchmark::State& state, std::string (*shape)(std::size_t)) {
    const std::string text = shape(static_cast<std::size_t>(state.range(0)) * MIB);
    for (auto _ : state) {
        orvane::Json j;
        std::string error;
        if (!orvane::read_json_answer(text, j, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(j);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The configuration file read from disk and laid over the defaults, as at every start.
void load_config(benchmark::State& state, std::string (*shape)(std::size_t)) {
    const std::string text = shape(static_cast<std::size_t>(state.range(0)) * MIB);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cfg.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) != qint64(text.size())) {
        state.SkipWithError("cannot write the file");
        return;
    }
    file.close();
    for (auto _ : state) {
        orvane::Json cfg = orvane::load_or_create_config(path);
        if (cfg.size() < 15)
            state.SkipWithError("the file was not read");
        benchmark::DoNotOptimize(cfg);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(8)->ArgName("MiB")->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(read_answer, many_keys, many_keys)->Apply(sizes);
BENCHMARK_CAPTURE(read_answer, many_duplicate_keys, many_duplicate_keys)->Apply(sizes);
BENCHMARK_CAPTURE(read_answer, many_small_objects, many_small_objects)->Apply(sizes);
BENCHMARK_CAPTURE(read_answer, long_array_of_numbers, long_array_of_numbers)->Apply(sizes);
BENCHMARK_CAPTURE(read_answer, long_text, long_text)->Apply(sizes);
BENCHMARK_CAPTURE(load_config, many_keys, many_keys)->Apply(sizes);

} // namespace
