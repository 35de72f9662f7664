// Tick arithmetic that survives the 32-bit clock's wraps at 2^31 and 2^32 ms:
// readings compare by the sign of their modular difference (docs/design.md).
#pragma once

#include <climits>
#include <cstdint>

// The two's-complement value of a 32-bit pattern, without an out-of-range conversion.
inline int32_t ticks_from_clock(uint32_t clock_ms) {
    if (clock_ms <= static_cast<uint32_t>(INT32_MAX)) return static_cast<int32_t>(clock_ms);
    return -static_cast<int32_t>(UINT32_MAX - clock_ms) - 1;
}

// How many milliseconds `later_ms` lies after `earlier_ms`; negative if it lies before.
inline int32_t ticks_after(int32_t later_ms, int32_t earlier_ms) {
    return ticks_from_clock(static_cast<uint32_t>(later_ms) - static_cast<uint32_t>(earlier_ms));
}

// The tick count `step_ms` after `ticks_ms`, wrapping as the clock does.
inline int32_t ticks_plus(int32_t ticks_ms, int32_t step_ms) {
    return ticks_from_clock(static_cast<uint32_t>(ticks_ms) + static_cast<uint32_t>(step_ms));
}
