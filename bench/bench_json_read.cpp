// Reading JSON texts of one size in different shapes: a reading that costs the square of the
// number of keys shows here as a many-keys text taking far longer than an array of numbers of
// the same size. The size is the most of an answer the HTTP client takes (8 MiB); 1 MiB beside
// it shows how the time grows with the size. Keys made to share one hash value show the same for
// the table in which an object's keys are found again; random keys of their length beside them
// show what they should cost.
#include "config.h"
#include "json_answer.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <bits/hash_bytes.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr std::size_t MIB = 1024 * 1024;

// Repeats piece(i) for i = 0, 1, ... between open and close until the text is about size bytes,
// or pieces of them have been written.
std::string text_of_size(std::size_t size, const char* open, const char* close,
                         const std::function<std::string(std::size_t)>& piece,
                         std::size_t pieces = std::numeric_limits<std::size_t>::max()) {
    std::string text = open;
    for (std::size_t i = 0; text.size() < size && i < pieces; ++i)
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

// libstdc++'s std::hash<std::string> run backwards. It takes the bytes 8 at a time, each block
// as one 64-bit word (in the machine's order), into a state:
//     state = seed ^ (length * MUL), then for each block: state = (state ^ mixed(block)) * MUL
// and makes the value from the state after the last block (and the bytes left over, none for
// the keys here). MUL is odd, and mixed multiplies by it, folds the top 17 bits into the low ones
// (which undoes itself) and multiplies again: every step can be undone, so the bytes that lead
// to a chosen state can be worked out.
namespace murmur {

constexpr std::uint64_t MUL = 0xc6a4a7935bd1e995;
constexpr std::uint64_t STD_SEED = 0xc70f6907; // the seed std::hash<std::string> passes

// Each round doubles the low bits in which x is right; an odd number is its own inverse in 3.
constexpr std::uint64_t inverse_of(std::uint64_t odd) {
    std::uint64_t x = odd;
    for (int round = 0; round < 5; ++round)
        x *= 2 - odd * x;
    return x;
}
constexpr std::uint64_t MUL_INVERSE = inverse_of(MUL);
static_assert(MUL * MUL_INVERSE == 1);

constexpr std::uint64_t shift_mix(std::uint64_t v) {
    return v ^ (v >> 47);
}
constexpr std::uint64_t mixed(std::uint64_t block) {
    return shift_mix(block * MUL) * MUL;
}
constexpr std::uint64_t unmixed(std::uint64_t m) {
    return shift_mix(m * MUL_INVERSE) * MUL_INVERSE;
}
static_assert(unmixed(mixed(0x0123456789abcdef)) == 0x0123456789abcdef);

constexpr std::uint64_t after(std::uint64_t state, std::uint64_t block) {
    return (state ^ mixed(block)) * MUL;
}

} // namespace murmur

std::string bytes_of(std::uint64_t block) {
    std::string bytes(8, '\0');
    std::memcpy(bytes.data(), &block, 8);
    return bytes;
}

// Whether every byte of block is one of 0x01..0x7F: the UTF-8 reader takes no other byte alone
// (a NUL is left out too, to keep clear of C strings).
bool ascii(std::uint64_t block) {
    for (int i = 0; i < 8; ++i) {
        const unsigned byte = (block >> (8 * i)) & 0xff;
        if (byte == 0 || byte >= 0x80)
            return false;
    }
    return true;
}

// How many bytes of block a JSON text holds as escapes.
int escapes(std::uint64_t block) {
    int n = 0;
    for (int i = 0; i < 8; ++i) {
        const unsigned byte = (block >> (8 * i)) & 0xff;
        n += byte < 0x20 || byte == '"' || byte == '\\';
    }
    return n;
}

std::uint64_t random_ascii_block(std::mt19937_64& random) {
    for (;;) {
        const std::uint64_t block = random() & 0x7f7f7f7f7f7f7f7f;
        if (ascii(block))
            return block;
    }
}

// A key as a JSON text, control characters, '"' and '\' escaped.
std::string json_string(const std::string& key) {
    std::string text = "\"";
    for (const char c : key) {
        if (c == '"' || c == '\\') {
            text += '\\';
            text += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
            text += buf;
        } else {
            text += c;
        }
    }
    return text + '"';
}

// Throws unless the object of text holds count keys, all different, with one std::hash value,
// and one value of the same hash for each of the other seeds. The text is read back by the
// library's plain reader, whose objects are sorted maps, so that it is the keys as read that
// are checked, not the bytes they were written from.
void check_collide(const std::string& text, std::size_t count,
                   const std::vector<std::size_t>& other_seeds = {}) {
    const auto read = nlohmann::json::parse(text);
    if (!read.is_object() || read.size() != count)
        throw std::runtime_error("the keys are not all different");
    const auto& members = read.get_ref<const nlohmann::json::object_t&>();
    const std::string& first = members.begin()->first;
    for (const auto& [key, value] : members) {
        if (std::hash<std::string>{}(key) != std::hash<std::string>{}(first))
            throw std::runtime_error("the keys do not share one hash value");
        for (const std::size_t seed : other_seeds)
            if (std::_Hash_bytes(key.data(), key.size(), seed) !=
                std::_Hash_bytes(first.data(), first.size(), seed))
                throw std::runtime_error("the keys do not share one hash value for every seed");
    }
}

// 16-byte keys that std::hash takes to one value, so that a table hashing with it puts them all
// in one run of slots and reading costs the square of their number. The first block is drawn at
// random; the second is worked out to lead from there to one chosen state, and drawn again when
// a byte of it is not ASCII (about 270 draws a key).
std::string colliding_keys_16(std::size_t size) {
    constexpr std::uint64_t TARGET = 0x0ddba11cafef00d5; // any state would do
    const std::uint64_t start = murmur::STD_SEED ^ (16 * murmur::MUL);
    std::mt19937_64 random(16);
    std::size_t count = 0;
    const std::string text = text_of_size(size, "{", "}", [&](std::size_t) {
        for (;;) {
            const std::uint64_t first = random_ascii_block(random);
            const std::uint64_t second =
                murmur::unmixed(murmur::after(start, first) ^ (TARGET * murmur::MUL_INVERSE));
            if (ascii(second)) {
                ++count;
                return json_string(bytes_of(first) + bytes_of(second)) + ": 1";
            }
        }
    });
    check_collide(text, count);
    return text;
}

// Random keys of the same length and bytes, which the colliding ones should not take much
// longer than.
std::string random_keys_16(std::size_t size) {
    std::mt19937_64 random(16);
    return text_of_size(size, "{", "}", [&](std::size_t) {
        const std::uint64_t first = random_ascii_block(random);
        return json_string(bytes_of(first) + bytes_of(random_ascii_block(random))) + ": 1";
    });
}

// Keys of 240 bytes with one value of the same hash whatever its seed, so that seeding it at
// random does not keep them apart. For a block x there is a twin x' whose mixed word differs
// from x's in the top bit alone; the state then differs in the top bit alone too, as
// multiplying by an odd number keeps it there, and a second pair of twins (y, y') cancels it.
// So [x][y] and [x'][y'] leave any state the same, and a key of 15 such units, each one way or
// the other, has 2^15 forms. Key i takes the twins in the units where its bits are 1, so a
// smaller text leaves the last units as they are.
class AnySeedKeys {
public:
    static constexpr std::size_t MOST = std::size_t(1) << 15;

    // Twins whose bytes are all ASCII. A twin is x plus one of two constants, which leaves no
    // pair of blocks that are both printable; pairs with two bytes to escape between them, the
    // fewest a search meets, keep the keys short.
    AnySeedKeys() {
        std::mt19937_64 random(240);
        while (_blocks[0].size() < 30) {
            const std::uint64_t x = random_ascii_block(random);
            const std::uint64_t twin = murmur::unmixed(murmur::mixed(x) ^ TOP);
            if (ascii(twin) && escapes(x) + escapes(twin) <= 2) {
                _blocks[0].push_back(x);
                _blocks[1].push_back(twin);
            }
        }
    }

    std::string operator()(std::size_t i) const {
        std::string key;
        for (std::size_t unit = 0; unit < 15; ++unit) {
            const std::vector<std::uint64_t>& side = _blocks[(i >> unit) & 1];
            key += bytes_of(side[2 * unit]) + bytes_of(side[2 * unit + 1]);
        }
        return key;
    }

private:
    static constexpr std::uint64_t TOP = std::uint64_t(1) << 63;
    std::vector<std::uint64_t> _blocks[2]; // x and y of every unit, then their twins
};

std::string colliding_keys_any_seed_240(std::size_t size) {
    const AnySeedKeys key;
    std::size_t count = 0;
    const std::string text = text_of_size(
        size, "{", "}",
        [&](std::size_t i) {
            ++count;
            return json_string(key(i)) + ": 1";
        },
        AnySeedKeys::MOST);
    check_collide(text, count, {0, 1, 0x9e3779b97f4a7c15});
    return text;
}

// The same keys with their bytes shuffled: the same length, bytes and size of text, but
// hashed apart.
std::string random_keys_240(std::size_t size) {
    const AnySeedKeys key;
    std::mt19937_64 random(240);
    return text_of_size(
        size, "{", "}",
        [&](std::size_t i) {
            std::string shuffled = key(i);
            std::shuffle(shuffled.begin(), shuffled.end(), random);
            return json_string(shuffled) + ": 1";
        },
        AnySeedKeys::MOST);
}

using Shape = std::string (*)(std::size_t);

// The shape's text of state.range(0) MiB, kept until another is asked for: a benchmark runs its
// function several times, and the colliding keys take a moment to make. Empty, with the
// benchmark skipped, when the keys made are not what the shape is meant to hold.
const std::string& text_for(benchmark::State& state, Shape shape) {
    struct Made {
        Shape shape = nullptr;
        std::size_t size = 0;
        std::string text;
    };
    static Made made;
    const std::size_t size = static_cast<std::size_t>(state.range(0)) * MIB;
    if (made.shape != shape || made.size != size) {
        made = {};
        try {
            made = {shape, size, shape(size)};
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
        }
    }
    return made.text;
}

void read_answer(benchmark::State& state, Shape shape) {
    const std::string& text = text_for(state, shape);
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
void load_config(benchmark::State& state, Shape shape) {
    const std::string& text = text_for(state, shape);
    if (text.empty())
        return;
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
BENCHMARK_CAPTURE(read_answer, colliding_keys_16, colliding_keys_16)->Apply(sizes);
BENCHMARK_CAPTURE(read_answer, random_keys_16, random_keys_16)->Apply(sizes);
BENCHMARK_CAPTURE(read_answer, colliding_keys_any_seed_240, colliding_keys_any_seed_240)
    ->Apply(sizes);
BENCHMARK_CAPTURE(read_answer, random_keys_240, random_keys_240)->Apply(sizes);
BENCHMARK_CAPTURE(load_config, many_keys, many_keys)->Apply(sizes);
BENCHMARK_CAPTURE(load_config, colliding_keys_16, colliding_keys_16)->Apply(sizes);
BENCHMARK_CAPTURE(load_config, random_keys_16, random_keys_16)->Apply(sizes);
BENCHMARK_CAPTURE(load_config, colliding_keys_any_seed_240, colliding_keys_any_seed_240)
    ->Apply(sizes);
BENCHMARK_CAPTURE(load_config, random_keys_240, random_keys_240)->Apply(sizes);

} // namespace
