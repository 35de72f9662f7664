#include "rules_fixture.hpp"

namespace {

// The record as the program starts; taken before any test changes it.
const GameState program_start_state = game;

// More digits than any test's game lets arrive before it ends.
const char digit_script[] = "3141592653589793238462643383279502884197169399375105820974944592";

}  // namespace

void RulesTest::SetUp() {
    game = program_start_state;
    pending_key = no_key;
    machine.reset({}, digit_script);
    arrivals = digit_script;
}

void RulesTest::frame(int32_t now_ms, int32_t key) {
    pending_key = key;
    game_frame(now_ms);
}

void RulesTest::start_game(int32_t now_ms) {
    frame(now_ms, key_space);
    ASSERT_EQ(game.phase, Phase::Playing);
}

void RulesTest::step_frames_until(int32_t until_ms) {
    while (ticks_after(until_ms, game.last_step_ms) > 0) frame(ticks_plus(game.last_step_ms, 10));
}
