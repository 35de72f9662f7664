// Tick arithmetic across the clock's wrap at 2^31 (sign) and 2^32 (zero).
#include "game/ticks.hpp"

#include <gtest/gtest.h>

#include <climits>

namespace {

// The values on either side of the sign change: one tick after INT32_MAX the clock reads as
// INT32_MIN.
TEST(Ticks, ReadsTheClockAsTwosComplement) {
    EXPECT_EQ(ticks_from_clock(0), 0);
    EXPECT_EQ(ticks_from_clock(0x7FFFFFFFu), INT32_MAX);
    EXPECT_EQ(ticks_from_clock(0x80000000u), INT32_MIN);
    EXPECT_EQ(ticks_from_clock(0xFFFFFFFFu), -1);
}

TEST(Ticks, ComparesAndAdvancesAcrossTheWrap) {
    struct Case {
        int32_t later, earlier, difference;
    };
    const Case cases[] = {
        {100, 90, 10}, {90, 100, -10},
        {INT32_MIN + 5, INT32_MAX - 4, 10},  // across 2^31
        {4, -6, 10},                         // across 2^32
        {INT32_MAX - 4, INT32_MIN + 5, -10},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ticks_after(c.later, c.earlier), c.difference) << c.later << " after " << c.earlier;
        EXPECT_EQ(ticks_plus(c.earlier, c.difference), c.later);
    }
}

}  // namespace
