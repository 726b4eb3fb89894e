#include "lunar_series.h"

#include <cmath>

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

template <std::size_t N>
double series_sum(const std::array<LunarTerm, N>& terms, const Arguments& args, double t) {
    double sum = 0.0;
    for (const LunarTerm& term : terms) {
        double angle = 0.0;
        for (int i = 0; i < ARG_COUNT; ++i)
            if (term.multipliers[i] != 0)
                angle += term.multipliers[i] * args.of[i];
        angle *= TWO_PI;
        const double wave = term.trig == LunarTrig::Sin ? std::sin(angle) : std::cos(angle);
        sum += term.coefficient * (term.times_t ? t : 1.0) * wave;
    }
    return sum;
}

LunarSums sums(const Arguments& args, double days) {
    // The series count their centuries from 1900, not from 2000.
    const double t = days / 36525.0 + 1.0;
    return {series_sum(LUNAR_SERIES_V, args, t), series_sum(LUNAR_SERIES_U, args, t),
            series_sum(LUNAR_SERIES_W, args, t)};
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
