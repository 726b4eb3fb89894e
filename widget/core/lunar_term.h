#pragma once
// One term of the Moon's low-precision series: coefficient x (T if flagged) x sin or cos of
// 2 pi times a whole-number combination of the fundamental arguments.

#include <array>
#include <cstdint>

namespace orvane {

enum class LunarTrig : std::uint8_t { Sin, Cos };

// Index of each fundamental argument in LunarTerm::multipliers, in the table's column order.
enum LunarArgument : std::uint8_t { ArgGm, ArgFm, ArgD, ArgOm, ArgLs, ArgGs, ArgL2, ARG_COUNT };

struct LunarTerm {
    double coefficient;
    bool times_t;
    LunarTrig trig;
    std::array<std::int8_t, ARG_COUNT> multipliers;
};

} // namespace orvane
