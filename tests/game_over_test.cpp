// The end of a game and the restart at a reduced speed.
#include "support/rules_fixture.hpp"

#include <cstring>

namespace {

const int32_t start_ms = 5000;

class GameOver : public RulesTest {
protected:
    // Plays an untouched game to its end; gives the tick count of the last frame.
    int32_t play_untouched_game(int32_t from_ms) {
        int32_t now_ms = from_ms;
        frames_while([] { return game.phase == Phase::Playing; }, now_ms);
        return now_ms;
    }
};

TEST_F(GameOver, RestartCarriesTheSpeedDividedBy175) {
    struct Case {
        int32_t final_speed;
        int32_t restart_speed;
    };
    // The quotient drops its fraction: 180 / 1.75 is 102.86 and gives 102, 250 / 1.75 is 142.86
    // and gives 142, so rounding to nearest would fail here.
    for (Case c : {Case{160, 91}, Case{180, 102}, Case{250, 142}, Case{100, 57}}) {
        // Phase and speed are set by hand, so final speeds other than the 160 of an untouched game
        // can be tried without playing.
        game.phase = Phase::GameOver;
        game.speed = c.final_speed;
        frame(start_ms, key_space);
        EXPECT_EQ(game.phase, Phase::Playing);
        EXPECT_EQ(game.speed, c.restart_speed) << "after a game that ended at " << c.final_speed;
    }
}

TEST_F(GameOver, RestartAt91ShowsTheResetRateThenTheCarriedOne) {
    start_game(start_ms);
    int32_t end_ms = play_untouched_game(start_ms);
    ASSERT_EQ(game.speed, 160);
    frame(end_ms + 500, key_space);
    EXPECT_EQ(game.speed, 91);
    EXPECT_STREQ(game.target, "");
    // Steps count from the restart, so the 500 ms spent after the game's end are not played and
    // the next frame, 10 ms on, runs a single step.
    EXPECT_EQ(game.last_step_ms, end_ms + 500);
    EXPECT_EQ(text_at(160, 448), "cps:1.000");
    frame(end_ms + 510);
    // The first digit sets the interval from the carried speed: 100000 / 91 is 1098 whole ms, and
    // 1000 / 1098 shows as 0.911.
    EXPECT_EQ(game.digit_interval_ms, 1098);
    EXPECT_EQ(text_at(160, 448), "cps:0.911");
    EXPECT_EQ(std::strlen(game.target), 1u);
}

TEST_F(GameOver, NoTimePassesAndOnlySpaceActs) {
    start_game(start_ms);
    int32_t end_ms = play_untouched_game(start_ms);
    GameState frozen = game;
    for (int32_t key : {int32_t{'4'}, key_backspace, no_key}) frame(end_ms + 60000, key);
    // Comparing the whole state also covers last_step_ms, which must stay put although a minute
    // has passed.
    EXPECT_EQ(std::memcmp(&frozen, &game, sizeof game), 0);
}

TEST_F(GameOver, SpaceBeforeTheGameOverFrameIsSpentOnPlay) {
    start_game(start_ms);
    int32_t now_ms = start_ms;
    frames_while([] { return std::strlen(game.target) < 21; }, now_ms);
    frame(now_ms += 10, key_space);  // this frame ends the game, and consumes the space
    EXPECT_EQ(game.phase, Phase::GameOver);
    // A space still pending from the frame before would restart the game here.
    frame(now_ms += 10);
    EXPECT_EQ(game.phase, Phase::GameOver);
}

}  // namespace
