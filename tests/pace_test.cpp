// One game at any frame rate: the same timeline of keys, played with frames
// every 1, 3, 10 or 37 ms and with stalls of a second, a minute or an hour,
// must end the same way: the same row, the same speed, the same restart.
#include "support/digits.hpp"
#include "support/rules_fixture.hpp"

#include <cstring>
#include <vector>

namespace {

const int32_t start_ms = 5000;
const int32_t second_ms = 1000;
const int32_t hour_ms = 3600 * second_ms;

// How frames come: every `period_ms`, except that the frame due at game time
// `stall_at_ms` (after the start) comes `stall_ms` late.
struct FrameRate {
    const char *name;
    int32_t period_ms;
    int32_t stall_at_ms;
    int32_t stall_ms;
};

// A key the player presses at a time after the start; the first frame at or
// after that time acts on it.
struct TimedKey {
    int32_t at_ms;
    int32_t key;
};

// How a game ended, and how the next one began.
struct Ending {
    bool lost = false;
    int32_t speed = 0;
    std::string row;
    int32_t restart_speed = 0;
    int32_t restart_interval_ms = 0;
};

const FrameRate frame_rates[] = {
    {"every 1 ms", 1, 0, 0},
    {"every 3 ms", 3, 0, 0},
    {"every 10 ms", 10, 0, 0},
    {"every 37 ms", 37, 0, 0},
    {"a 1 s stall during play", 3, 8 * second_ms, second_ms},
    {"a 60 s stall during play", 3, 8 * second_ms, 60 * second_ms},
    {"an hour's stall during play", 3, 8 * second_ms, hour_ms},
    {"a 1 s stall across the end", 10, 15800, second_ms},
    {"a 60 s stall across the end", 37, 15 * second_ms, 60 * second_ms},
    {"an hour's stall across the end", 3, 15 * second_ms, hour_ms},
};

class Pace : public RulesTest {
protected:
    // Plays the timeline at `rate` to the game's end, then restarts with space.
    Ending play(const FrameRate &rate, const std::vector<TimedKey> &keys) {
        start_game(start_ms);
        int32_t elapsed_ms = 0;
        size_t next_key = 0;
        bool stalled = false;
        while (game.phase == Phase::Playing && elapsed_ms < 60 * second_ms + rate.stall_ms) {
            elapsed_ms += rate.period_ms;
            if (!stalled && rate.stall_ms > 0 && elapsed_ms >= rate.stall_at_ms) {
                elapsed_ms += rate.stall_ms;
                stalled = true;
            }
            int32_t key = no_key;
            if (next_key < keys.size() && keys[next_key].at_ms <= elapsed_ms) key = keys[next_key++].key;
            frame(start_ms + elapsed_ms, key);
        }
        Ending ending;
        ending.lost = game.phase == Phase::GameOver;
        ending.speed = game.speed;
        ending.row = game.target;
        frame(start_ms + elapsed_ms + 500, key_space);
        ending.restart_speed = game.speed;
        frame(start_ms + elapsed_ms + 510);
        ending.restart_interval_ms = game.digit_interval_ms;
        return ending;
    }

    // Compares every frame rate's ending with the one of frames every millisecond.
    void expect_same_endings(const std::vector<TimedKey> &keys, int32_t expected_speed) {
        Ending reference = play(frame_rates[0], keys);
        EXPECT_TRUE(reference.lost);
        EXPECT_EQ(reference.speed, expected_speed);
        EXPECT_EQ(reference.restart_speed, static_cast<int32_t>(expected_speed / 1.75));
        for (const FrameRate &rate : frame_rates) {
            if (&rate == &frame_rates[0]) continue;
            SCOPED_TRACE(rate.name);
            SetUp();
            Ending ending = play(rate, keys);
            EXPECT_TRUE(ending.lost) << "the row filled up";
            EXPECT_EQ(game.phase, Phase::Playing) << "space restarted the game";
            EXPECT_EQ(ending.speed, reference.speed);
            EXPECT_EQ(ending.row, reference.row);
            EXPECT_EQ(ending.restart_speed, reference.restart_speed);
            EXPECT_EQ(ending.restart_interval_ms, 100000 / ending.restart_speed);
        }
    }
};

TEST_F(Pace, UntouchedGameEndsAndRestartsAlikeAtEveryFrameRate) {
    expect_same_endings({}, 160);
}

TEST_F(Pace, TypedGameEndsAndRestartsAlikeAtEveryFrameRate) {
    // arrivals is known once the game starts: read it from a first game.
    start_game(start_ms);
    const std::string digits = arrivals;
    SetUp();
    // The first digit typed ahead of its arrival, the second right, a wrong
    // digit and its erasure, then the third and fourth, all well before the
    // earliest stall; then the game is left alone.
    const std::vector<TimedKey> keys = {
        {0, digits[0]}, {1500, digits[1]}, {2500, other_digit(digits[2])}, {3000, key_backspace},
        {3500, digits[2]}, {4500, digits[3]},
    };
    expect_same_endings(keys, 172);
}

}  // namespace
