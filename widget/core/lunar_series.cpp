#include "lunar_series.h"

#include <cmath>
#include <utility>

namespace orvane {

namespace {

constexpr double TWO_PI = 6.283185307179586;

// The whole revolutions are dropped by truncation, so an argument before the epoch keeps its
// sign; only sines and cosines of it are taken, so that does not matter.
double revolutions(double a, double b, double days) {
    const double x = a + b * days;
    return x - std::trunc(x);
}

struct Arguments {
    double lm;
    std::array<double, ARG_COUNT> of; // indexed like LunarTerm::multipliers
};

Arguments arguments(double days) {
    Arguments args{};
    args.lm = revolutions(0.606434, 0.03660110129, days);
    args.of[ArgGm] = revolutions(0.374897, 0.03629164709, days);
    args.of[ArgFm] = revolutions(0.259091, 0.0367481952, days);
    args.of[ArgD] = revolutions(0.827362, 0.03386319198, days);
    args.of[ArgOm] = args.lm - args.of[ArgFm];
    args.of[ArgLs] = revolutions(0.779072, 0.00273790931, days);
    args.of[ArgGs] = revolutions(0.993126, 0.0027377785, days);
    args.of[ArgL2] = revolutions(0.505498, 0.00445046867, days);
    return args;
}

// Cosine and sine of one angle, multiplied like unit complex numbers: the product is the
// cosine and sine of the sum of the two angles.
struct Turn {
    double cos;
    double sin;
};

Turn operator*(const Turn& a, const Turn& b) {
    return {a.cos * b.cos - a.sin * b.sin, a.sin * b.cos + a.cos * b.sin};
}

// The largest multiplier of each argument over the three series, so that each argument's
// multiples are built only as far as a term needs them.
template <std::size_t N>
constexpr void widen(std::array<int, ARG_COUNT>& most, const std::array<LunarTerm, N>& terms) {
    for (const LunarTerm& term : terms)
        for (int i = 0; i < ARG_COUNT; ++i) {
            const int m = term.multipliers[i] < 0 ? -term.multipliers[i] : term.multipliers[i];
            if (m > most[i])
                most[i] = m;
        }
}

constexpr std::array<int, ARG_COUNT> largest_multipliers() {
    std::array<int, ARG_COUNT> most{};
    widen(most, LUNAR_SERIES_V);
    widen(most, LUNAR_SERIES_U);
    widen(most, LUNAR_SERIES_W);
    return most;
}

constexpr std::array<int, ARG_COUNT> LARGEST = largest_multipliers();

// Where the multiples of each argument begin in one flat table that runs, argument by
// argument, from the largest negative multiple through 0 to the largest positive one.
constexpr std::array<int, ARG_COUNT + 1> multiples_start() {
    std::array<int, ARG_COUNT + 1> start{};
    for (int i = 0; i < ARG_COUNT; ++i)
        start[i + 1] = start[i] + 2 * LARGEST[i] + 1;
    return start;
}

constexpr std::array<int, ARG_COUNT + 1> MULTIPLES_START = multiples_start();

using Multiples = std::array<Turn, MULTIPLES_START[ARG_COUNT]>;

// Seven sines and cosines per position instead of one per term: every multiple of an argument
// follows from the one before it by the angle-addition rule.
Multiples multiples_of(const Arguments& args) {
    Multiples multiples{};
    for (int i = 0; i < ARG_COUNT; ++i) {
        const double angle = TWO_PI * args.of[i];
        const Turn once{std::cos(angle), std::sin(angle)};
        Turn* zero = &multiples[MULTIPLES_START[i] + LARGEST[i]];
        zero[0] = {1.0, 0.0};
        for (int k = 1; k <= LARGEST[i]; ++k) {
            zero[k] = zero[k - 1] * once;
            zero[-k] = {zero[k].cos, -zero[k].sin};
        }
    }
    return multiples;
}

// A term as the places in the flat table of the multiples it multiplies together, so that
// evaluating it takes neither a branch on a zero multiplier nor a sine of its own.
struct CompactTerm {
    double coefficient;
    bool times_t;
    LunarTrig trig;
    int factor_count;
    std::array<int, ARG_COUNT> factors;
};

template <std::size_t N>
constexpr std::array<CompactTerm, N> compact(const std::array<LunarTerm, N>& terms) {
    std::array<CompactTerm, N> out{};
    for (std::size_t t = 0; t < N; ++t) {
        CompactTerm& c = out[t];
        c.coefficient = terms[t].coefficient;
        c.times_t = terms[t].times_t;
        c.trig = terms[t].trig;
        for (int i = 0; i < ARG_COUNT; ++i)
            if (terms[t].multipliers[i] != 0)
                c.factors[c.factor_count++] =
                    MULTIPLES_START[i] + LARGEST[i] + terms[t].multipliers[i];
    }
    return out;
}

constexpr auto COMPACT_V = compact(LUNAR_SERIES_V);
constexpr auto COMPACT_U = compact(LUNAR_SERIES_U);
constexpr auto COMPACT_W = compact(LUNAR_SERIES_W);

// One term's value. The term is a compile-time constant, so its factors, its sine or cosine
// and its T are settled when the program is built and each term is a few multiplications.
template <const auto& TERMS, std::size_t I>
double term_value(const Multiples& multiples, double t) {
    constexpr const CompactTerm& term = TERMS[I];
    Turn turn{1.0, 0.0};
    if constexpr (term.factor_count > 0) {
        turn = multiples[term.factors[0]];
        for (int f = 1; f < term.factor_count; ++f)
            turn = turn * multiples[term.factors[f]];
    }
    const double wave = term.trig == LunarTrig::Sin ? turn.sin : turn.cos;
    if constexpr (term.times_t)
        return term.coefficient * t * wave;
    else
        return term.coefficient * wave;
}

// The terms summed in table order.
template <const auto& TERMS, std::size_t... I>
double series_sum(const Multiples& multiples, double t, std::index_sequence<I...>) {
    double sum = 0.0;
    ((sum += term_value<TERMS, I>(multiples, t)), ...);
    return sum;
}

template <const auto& TERMS> double series_sum(const Multiples& multiples, double t) {
    return series_sum<TERMS>(multiples, t, std::make_index_sequence<TERMS.size()>{});
}

LunarSums sums(const Arguments& args, double days) {
    // The series count their centuries from 1900, not from 2000.
    const double t = days / 36525.0 + 1.0;
    const Multiples multiples = multiples_of(args);
    return {series_sum<COMPACT_V>(multiples, t), series_sum<COMPACT_U>(multiples, t),
            series_sum<COMPACT_W>(multiples, t)};
}

} // namespace

LunarSums lunar_sums(double days_since_j2000) {
    return sums(arguments(days_since_j2000), days_since_j2000);
}

MoonPosition moon_position(double days_since_j2000) {
    const Arguments args = arguments(days_since_j2000);
    const LunarSums s = sums(args, days_since_j2000);
    return {TWO_PI * args.lm + std::asin(s.w / std::sqrt(s.u - s.v * s.v)),
            std::asin(s.v / std::sqrt(s.u)), 60.40974 * std::sqrt(s.u)};
}

} // namespace orvane
