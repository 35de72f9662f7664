/*
 * Plays the game on made-up tick counts: the stepping helpers call the virtual frame, so a derived
 * fixture's override sees those frames too.
 */
#include "frame_fixture.hpp"

#include "game/phases.hpp"

namespace {

// The record as the program starts; taken before any test changes it.
const GameState program_start_state = game;

// At 10 ms a frame, 60000 frames at most.
const int32_t longest_run_ms = 10 * 60 * 1000;

}  // namespace

// The pending key is reset on its own, since restoring the record does not touch it.
void FrameTest::SetUp() {
    game = program_start_state;
    pending_key = no_key;
}

void FrameTest::frame(int32_t now_ms, int32_t key) {
    pending_key = key;
    game_frame(now_ms);
}

// A failed ASSERT returns from this function only; a caller runs on.
void FrameTest::start_game(int32_t now_ms) {
    frame(now_ms, key_space);
    ASSERT_EQ(game.phase, Phase::Playing);
}

// With the last step at 20, an until_ms of 25 still takes a frame at 30.
void FrameTest::step_frames_until(int32_t until_ms) {
    while (ticks_after(until_ms, game.last_step_ms) > 0) {
        const int32_t stepped_to_ms = game.last_step_ms;
        frame(ticks_plus(stepped_to_ms, 10));
        if (game.last_step_ms == stepped_to_ms) {
            ADD_FAILURE() << "a frame took no step at " << stepped_to_ms << " ms, short of " << until_ms << " ms";
            return;
        }
    }
}

void FrameTest::frames_while(const std::function<bool()> &going, int32_t &now_ms) {
    const int32_t give_up_ms = ticks_plus(now_ms, longest_run_ms);
    while (going()) {
        if (ticks_after(now_ms, give_up_ms) >= 0) {
            ADD_FAILURE() << "the game was still going after " << longest_run_ms / 1000 << " s of frames";
            return;
        }
        frame(now_ms = ticks_plus(now_ms, 10));
    }
}
