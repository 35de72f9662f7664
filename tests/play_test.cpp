// The rules of play, driven through game_frame with chosen tick counts on
// the recording machine, which scripts the digits and keeps what was drawn.
#include "support/digits.hpp"
#include "support/rules_fixture.hpp"

#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

const int32_t start_ms = 5000;

int target_length() { return static_cast<int>(std::strlen(game.target)); }

class Play : public RulesTest {
protected:
    // Steps one frame per step until `count` digits wait; gives the step count at each arrival.
    std::vector<int> arrival_steps(int count) {
        std::vector<int> steps;
        int32_t now_ms = start_ms;
        frames_while([&] {
            if (target_length() > static_cast<int>(steps.size())) steps.push_back((now_ms - start_ms) / 10);
            return target_length() < count;
        }, now_ms);
        return steps;
    }
};

TEST_F(Play, DigitsArriveOnTheirStepsAndTheRateClimbs) {
    start_game(start_ms);
    EXPECT_STREQ(game.target, "") << "the frame that starts the game runs no step";
    EXPECT_EQ(arrival_steps(4), (std::vector<int>{1, 101, 201, 298}));
    EXPECT_EQ(std::string(game.target), arrivals.substr(0, 4));
}

TEST_F(Play, SpeedGrowsAtStep101BeforeTheIntervalIsComputed) {
    start_game(start_ms);
    step_frames_until(start_ms + 1000);
    EXPECT_EQ(game.speed, 100);
    EXPECT_EQ(game.digit_interval_ms, 1000);
    frame(start_ms + 1010);
    EXPECT_EQ(game.speed, 104);
    EXPECT_EQ(game.digit_interval_ms, 961);
    EXPECT_EQ(text_at(160, 448), "cps:1.041");
}

TEST_F(Play, UntouchedGameEndsAfterAbout16SecondsAtSpeed160) {
    start_game(start_ms);
    int32_t now_ms = start_ms;
    while (game.phase == Phase::Playing && now_ms < start_ms + 60000) frame(now_ms += 3);
    ASSERT_EQ(game.phase, Phase::GameOver);
    EXPECT_NEAR((now_ms - start_ms) / 1000.0, 16.1, 0.1);
    EXPECT_EQ(game.speed, 160);
    EXPECT_EQ(target_length(), 21);
    EXPECT_EQ(std::string(game.target), arrivals.substr(0, 21));
}

TEST_F(Play, StallRunsEveryMissedStepAndMeasuresTheRowAtEachDigit) {
    start_game(start_ms);
    frame(start_ms + 1010);  // 101 steps in one frame: digits at steps 1 and 101
    EXPECT_EQ(std::string(game.target), arrivals.substr(0, 2));
    EXPECT_EQ(game.last_step_ms, start_ms + 1010);
    // For 100 steps the row was measured empty and rested at 640; the length
    // measured when the second digit fell due moved it one eighth toward 608.
    EXPECT_FLOAT_EQ(game.scroll_x, 636.0f);
    EXPECT_EQ(text_at(636, 280), arrivals.substr(0, 2)) << "sliding in from the edge";
    frame(start_ms + 1020);  // this frame measures both digits
    EXPECT_FLOAT_EQ(game.scroll_x, (576.0f + 7 * 636.0f) / 8);
}

TEST_F(Play, StepsStopUpToNineMillisecondsPastTheFrame) {
    start_game(start_ms);
    frame(start_ms + 1);
    EXPECT_EQ(game.last_step_ms, start_ms + 10);
    EXPECT_EQ(target_length(), 1);
    frame(start_ms + 10, arrivals[0]);  // not beyond the last step: no step, but the key applies
    EXPECT_EQ(game.last_step_ms, start_ms + 10);
    EXPECT_STREQ(game.target, "");
}

TEST_F(Play, LongStallStopsAtThe21stDigitAndEndsTheGameInThatFrame) {
    start_game(start_ms);
    const int32_t stalled_until_ms = start_ms + 3600 * 1000;
    frame(stalled_until_ms, arrivals[0]);
    EXPECT_EQ(game.phase, Phase::GameOver) << "the stall would have brought a 22nd digit: the row is measured full";
    EXPECT_EQ(std::string(game.target), arrivals.substr(1, 20)) << "the frame's key still matched";
    EXPECT_LT(ticks_after(game.last_step_ms, start_ms), 20000) << "no step ran after the 21st digit";
    EXPECT_EQ(game.speed, 160) << "as when the game is played out at any frame rate";
    EXPECT_EQ(text_at(160, 448), "cps:1.600");
}

TEST_F(Play, StallThatEndsBeforeTheNextDigitPlaysOnAndTheNextFrameEndsTheGame) {
    start_game(start_ms);
    int32_t now_ms = start_ms;
    frames_while([] { return target_length() < 20; }, now_ms);
    // One frame over the 21st digit's arrival, ending a step short of the next.
    const int32_t until_next_digit_ms = game.digit_countdown_ms + game.digit_interval_ms;
    frame(now_ms += until_next_digit_ms - 10);
    EXPECT_EQ(target_length(), 21);
    EXPECT_EQ(game.phase, Phase::Playing) << "the row was 20 long when this frame measured it";
    const int32_t last_step_ms = game.last_step_ms;
    frame(now_ms += 10);
    EXPECT_EQ(game.phase, Phase::GameOver);
    EXPECT_EQ(game.last_step_ms, last_step_ms) << "a frame that begins with 21 waiting runs no step";
}

TEST_F(Play, CorrectDigitLeavesTheRowAndTheRestStaysPut) {
    start_game(start_ms);
    step_frames_until(start_ms + 2900);  // three digits, the row at rest
    ASSERT_EQ(std::string(game.target), arrivals.substr(0, 3));
    float before_x = game.scroll_x;
    frame(start_ms + 2900, arrivals[0]);
    EXPECT_EQ(std::string(game.target), arrivals.substr(1, 2));
    EXPECT_STREQ(game.typed, "");
    EXPECT_FLOAT_EQ(game.scroll_x, before_x + 32.0f);
    EXPECT_EQ(text_at(static_cast<int>(before_x) + 32, 280), arrivals.substr(1, 2));
}

TEST_F(Play, DigitTypedAheadIsMatchedWhenItArrives) {
    start_game(start_ms);
    frame(start_ms, arrivals[0]);
    EXPECT_EQ(std::string(game.typed), arrivals.substr(0, 1));
    EXPECT_EQ(text_at(80, 320), "Use backspace!");
    frame(start_ms + 10);  // the digit arrives in the step, then matching runs
    EXPECT_STREQ(game.typed, "");
    EXPECT_STREQ(game.target, "");
}

TEST_F(Play, TypedAheadDigitsAreMatchedOnePerFrame) {
    start_game(start_ms);
    // Three correct digits typed before any has arrived wait in the typed text.
    for (int k = 0; k < 3; ++k) frame(start_ms, arrivals[k]);
    ASSERT_EQ(std::string(game.typed), arrivals.substr(0, 3));
    frame(start_ms + 2010);  // one frame brings all three digits
    EXPECT_EQ(std::string(game.target), arrivals.substr(1, 2)) << "exactly one match in the frame";
    EXPECT_EQ(std::string(game.typed), arrivals.substr(1, 2));
    frame(start_ms + 2010);
    EXPECT_EQ(std::string(game.target), arrivals.substr(2, 1)) << "the next frame matches the next one";
    frame(start_ms + 2010);
    EXPECT_STREQ(game.target, "");
    EXPECT_STREQ(game.typed, "");
}

TEST_F(Play, WrongDigitBlocksUntilErased) {
    start_game(start_ms);
    frame(start_ms + 10);
    const char right = arrivals[0];
    const char wrong = other_digit(right);
    frame(start_ms + 20, wrong);
    frame(start_ms + 30, right);
    EXPECT_EQ(std::string(game.typed), (std::string{wrong, right})) << "nothing matches behind a wrong digit";
    EXPECT_EQ(std::string(game.target), arrivals.substr(0, 1));
    frame(start_ms + 40, key_backspace);
    EXPECT_EQ(std::string(game.typed), std::string{wrong}) << "backspace erases the last typed";
    frame(start_ms + 50, key_backspace);
    frame(start_ms + 60, key_backspace);  // on empty input: nothing happens
    EXPECT_STREQ(game.typed, "");
    frame(start_ms + 70, right);
    EXPECT_STREQ(game.target, "");
}

TEST_F(Play, TypedTextHoldsAtMost21Characters) {
    start_game(start_ms);
    frame(start_ms + 10);
    const char wrong = other_digit(arrivals[0]);
    for (int k = 0; k < 25; ++k) frame(start_ms + 10, wrong);
    EXPECT_EQ(std::string(game.typed), std::string(21, wrong));
    frame(start_ms + 10, key_backspace);
    EXPECT_EQ(std::string(game.typed), std::string(20, wrong));
}

TEST_F(Play, SpaceOnTheTitleSeedsTheDigitsOnceFromAFreshClockReading) {
    machine.clock_readings_ms = {start_ms + 7};
    frame(start_ms - 10);
    EXPECT_TRUE(machine.seeds.empty()) << "the title waiting for space seeds nothing";
    start_game(start_ms);
    frame(start_ms + 10);
    EXPECT_EQ(machine.seeds, (std::vector<uint32_t>{start_ms + 7}));
}

TEST_F(Play, SpaceWhilePlayingIsConsumedAndChangesNothing) {
    start_game(start_ms);
    frame(start_ms + 10);
    GameState before = game;
    frame(start_ms + 10, key_space);
    EXPECT_EQ(pending_key, no_key);
    EXPECT_EQ(std::memcmp(&before, &game, sizeof game), 0);
}

TEST_F(Play, ArrivalFrameOfThe21stDigitPlaysOnAndTheNextEndsTheGame) {
    start_game(start_ms);
    int32_t now_ms = start_ms;
    frames_while([] { return target_length() < 21; }, now_ms);
    EXPECT_EQ(game.phase, Phase::Playing) << "the row was 20 long when this frame measured it";
    frame(now_ms, game.target[0]);  // a match now comes too late
    EXPECT_EQ(game.phase, Phase::GameOver);
    EXPECT_EQ(target_length(), 20);
}

TEST_F(Play, MatchInTheArrivalFrameOfThe21stDigitKeepsTheGameGoing) {
    start_game(start_ms);
    int32_t now_ms = start_ms;
    frames_while([] { return target_length() < 20; }, now_ms);
    // One step per frame: the 21st digit falls due in the frame whose step
    // takes the countdown to zero, and the key of that frame matches the first.
    frames_while([] { return game.digit_countdown_ms > 10; }, now_ms);
    frame(now_ms += 10, game.target[0]);
    EXPECT_EQ(target_length(), 20);
    frame(now_ms += 10);
    EXPECT_EQ(game.phase, Phase::Playing);
}

// A burst struck back to back reaches the game one key a pass, the passes
// at one tick count: every key counts, in order, with no step between them.
// Either the burst is the row's first digits, or its first key is wrong and
// the whole burst waits typed.
class Burst : public Play, public ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(Burst, EveryKeyCountsInOrderOneAFrame) {
    const auto [size, row_holds_them] = GetParam();
    start_game(start_ms);
    step_frames_until(start_ms + 4000);
    ASSERT_EQ(std::string(game.target), arrivals.substr(0, 5));
    std::string keys = arrivals.substr(0, size);
    if (!row_holds_them) keys[0] = other_digit(keys[0]);
    const int32_t now_ms = game.last_step_ms;
    for (int k = 1; k <= size; ++k) {
        frame(now_ms, keys[k - 1]);
        if (row_holds_them) {
            EXPECT_EQ(std::string(game.target), arrivals.substr(k, 5 - k)) << "after key " << k;
            EXPECT_STREQ(game.typed, "") << "after key " << k;
        } else {
            EXPECT_EQ(std::string(game.target), arrivals.substr(0, 5)) << "after key " << k;
            EXPECT_EQ(text_at((20 - k) * 16, 354), keys.substr(0, k)) << "after key " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, Burst, ::testing::Combine(::testing::Values(2, 3, 5), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>> &info) {
                             return std::to_string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "_the_row_holds" : "_wrong");
                         });

}  // namespace
