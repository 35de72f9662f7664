// Days of play in game time: random keys, stalls of up to hours, and the
// clock crossing 2^31 and 2^32 ms, with the game's invariants checked after
// every frame.
#include "support/rules_fixture.hpp"
#include "support/invariants.hpp"

#include <cstring>
#include <random>

namespace {

const int32_t minute_ms = 60 * 1000;
const int32_t hour_ms = 60 * minute_ms;

class LongPlay : public RulesTest {
protected:
    // A frame, then the invariants; a broken one fails the test at once.
    void frame_or_fail(int32_t now_ms, int32_t key) {
        ASSERT_EQ(checked_frame(now_ms, key), "") << "at " << now_ms << " ms";
        now = now_ms;
    }

    // A key as a restless player hits them: mostly nothing, often the right digit.
    int32_t random_key() {
        int roll = static_cast<int>(random() % 100);
        if (roll < 55) return no_key;
        if (roll < 80 && game.target[0] != '\0') return game.target[0];
        if (roll < 90) return '0' + static_cast<int32_t>(random() % 10);
        return roll < 95 ? key_backspace : key_space;
    }

    // Bursts of frames a few milliseconds apart, then a stall, until `until_ms` is near.
    void play_randomly_until(int32_t until_ms) {
        while (ticks_after(until_ms, now) > 0 && !HasFatalFailure()) {
            for (int k = 0; k < 300 && !HasFatalFailure(); ++k) {
                frame_or_fail(ticks_plus(now, 1 + static_cast<int32_t>(random() % 40)), random_key());
            }
            int32_t stall_ms = minute_ms + static_cast<int32_t>(random() % (3 * hour_ms));
            stall_ms = std::min(stall_ms, std::max(ticks_after(until_ms, now), int32_t{0}));
            frame_or_fail(ticks_plus(now, stall_ms), random_key());
        }
    }

    // Starts a fresh game just before the clock wraps at `wrap` and leaves it
    // alone across: digits must keep arriving, and the speed keep growing.
    void play_across(uint32_t wrap) {
        for (int frames = 0; game.phase == Phase::Playing && !HasFatalFailure(); ++frames) {
            ASSERT_LT(frames, 60000) << "the game in progress was still going after ten minutes";
            frame_or_fail(ticks_plus(now, 10), no_key);
        }
        ASSERT_GT(ticks_after(ticks_from_clock(wrap - 100), now), 0) << "the game in progress ended in time";
        frame_or_fail(ticks_from_clock(wrap - 100), key_space);
        ASSERT_EQ(game.phase, Phase::Playing);
        while (ticks_after(ticks_from_clock(wrap), now) > 0 && !HasFatalFailure()) frame_or_fail(ticks_plus(now, 10), no_key);
        size_t digits_at_wrap = std::strlen(game.target);
        int32_t speed_at_wrap = game.speed;
        // The second digit is due 1000 ms after the start, the first growth of speed 10 ms later.
        for (int k = 0; k < 150; ++k) frame_or_fail(ticks_plus(now, 10), no_key);
        EXPECT_GT(std::strlen(game.target), digits_at_wrap) << "digits arrive after the wrap at " << wrap;
        EXPECT_GT(game.speed, speed_at_wrap) << "the speed grows after the wrap at " << wrap;
    }

    std::mt19937 random{20261220};
    int32_t now = 0;
};

TEST_F(LongPlay, DaysOfPlayAcrossBothWrapsOfTheClock) {
    for (uint32_t wrap : {0x80000000u, 0u}) {
        now = ticks_from_clock(wrap - 12u * hour_ms);
        checker = InvariantChecker();
        game.phase = Phase::Title;
        play_randomly_until(ticks_from_clock(wrap - 2 * minute_ms));
        ASSERT_NO_FATAL_FAILURE(play_across(wrap));
        play_randomly_until(ticks_plus(now, 12 * hour_ms));
        ASSERT_FALSE(HasFatalFailure());
    }
}

TEST_F(LongPlay, PerfectPlayPastSpeed100000NeverLeavesTheIntervalAtZero) {
    // A program that types every digit the frame it arrives never lets the
    // row fill, and about seven hours on the speed nears 100000, where the
    // interval would round down to nothing. Start it there rather than play
    // the seven hours.
    start_game(5000);
    game.speed = 99992;
    int32_t now_ms = 5000;
    for (int k = 0; k < 400 && game.phase == Phase::Playing; ++k) {
        frame(now_ms += 10, game.target[0] != '\0' ? game.target[0] : no_key);
    }
    EXPECT_EQ(game.phase, Phase::Playing) << "one digit a step, one match a frame: the row never fills";
    EXPECT_GT(game.speed, 100000);
    EXPECT_EQ(game.digit_interval_ms, 1);
    EXPECT_EQ(text_at(160, 448), "cps:1000.000");
}

}  // namespace
