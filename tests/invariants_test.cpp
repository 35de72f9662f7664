// The rules the fuzzer and the long-play tests hold every frame to: a frame
// the rules allow passes, and a record a frame got wrong is named.
#include "support/digits.hpp"
#include "support/rules_fixture.hpp"
#include "support/invariants.hpp"

#include <cmath>
#include <cstring>
#include <functional>

namespace {

const int32_t start_ms = 5000;

class Invariants : public RulesTest {
protected:
    // Plays an untouched game to its end, then restarts it; gives the tick count of the restart.
    int32_t lose_and_restart() {
        EXPECT_EQ(checked_frame(start_ms, key_space), "");
        int32_t now_ms = start_ms;
        for (const int32_t give_up_ms = now_ms + 600000; game.phase == Phase::Playing && !HasFailure();) {
            EXPECT_LT(now_ms, give_up_ms) << "the game never ended";
            EXPECT_EQ(checked_frame(now_ms += 10), "");
        }
        EXPECT_EQ(game.speed, 160);
        EXPECT_EQ(checked_frame(now_ms += 10, key_space), "");
        EXPECT_EQ(game.speed, 91);
        return now_ms;
    }
};

// Within one frame the interval can rise and fall again: after a restart at
// speed 91 the first digit sets it to 1098, the second, after the speed grew
// to 95, to 1052, while the countdown was armed with 1098.
TEST_F(Invariants, IntervalThatRisesAndFallsWithinOneFrame) {
    int32_t restart_ms = lose_and_restart();
    EXPECT_EQ(checked_frame(restart_ms + 1030), "");
    EXPECT_EQ(game.speed, 95);
    EXPECT_EQ(game.digit_interval_ms, 1052);
    EXPECT_EQ(game.digit_countdown_ms, 1078);
    EXPECT_EQ(std::strlen(game.target), 2u);
}

// Each way a frame can get the record wrong is named by the field it got wrong.
TEST_F(Invariants, NamesTheFieldAFrameGotWrong) {
    struct Case {
        const char *field;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"phase", [] { game.phase = Phase::GameOver; }},
        {"last_step_ms", [] { game.last_step_ms += 10; }},
        {"speed", [] { game.speed += 4; }},
        {"speedup_countdown_ms", [] { game.speedup_countdown_ms -= 10; }},
        {"digit_countdown_ms", [] { game.digit_countdown_ms += 10; }},
        {"digit_interval_ms", [] { game.digit_interval_ms -= 1; }},
        {"target", [] { game.target[std::strlen(game.target) - 1] = '\0'; }},
        {"typed", [] { std::strcpy(game.typed, "1"); }},
        {"scroll_x", [] { game.scroll_x = std::nextafter(game.scroll_x, 0.0f); }},
        {"not a row of at most 21 digits", [] { game.target[0] = ':'; }},
    };
    for (const Case &c : cases) {
        SetUp();
        start_game(start_ms);
        step_frames_until(start_ms + 2500);  // three digits, one speed-up
        checker.before_frame(start_ms + 2600);
        frame(start_ms + 2600);
        ASSERT_EQ(checker.after_frame(), "") << "the game as it is keeps the rules";
        c.spoil();
        EXPECT_NE(checker.after_frame().find(c.field), std::string::npos) << c.field << ": " << checker.after_frame();
    }
}

// Where the machine says which digits it handed out, an arriving digit must be
// that one, and the frame must have taken just as many as arrived.
TEST_F(Invariants, ArrivingDigitsAreTheOnesTheMachineHandedOut) {
    start_game(start_ms);
    step_frames_until(start_ms + 1000);  // one digit; the second falls due at the next step
    checker.before_frame(start_ms + 1010);
    size_t digits_before = machine.digits_given;
    frame(start_ms + 1010);
    const std::string handed = machine.digits_handed_out_since(digits_before);
    ASSERT_EQ(handed, arrivals.substr(1, 1));
    EXPECT_EQ(checker.after_frame(handed), "");
    EXPECT_NE(checker.after_frame(std::string{other_digit(handed[0])}).find("target"), std::string::npos);
    EXPECT_NE(checker.after_frame(handed + handed).find("2 random digits taken"), std::string::npos);
}

}  // namespace
