#include "game_fixture.hpp"

#include <cstdlib>  // setenv

namespace {

// The record as the program starts; taken before any test changes it.
const GameState program_start_state = game;

// A fixed seed tells the tests which digits will arrive.
const uint32_t digit_seed = 1;
const int known_arrivals = 64;

}  // namespace

void GameTest::SetUpTestSuite() {
    if (screen != nullptr) return;
    // Always headless here, whatever display the shell that runs the tests has.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    start_up();
}

void GameTest::SetUp() {
    game = program_start_state;
    pending_key = no_key;
}

const ScreenReader &GameTest::reader() {
    static const ScreenReader instance(load_font_picture());
    return instance;
}

void GameTest::frame(int32_t now_ms, int32_t key) {
    pending_key = key;
    Phase phase_before = game.phase;
    game_frame(now_ms);
    // The title seeds the digits from the real clock; the tests seed them
    // themselves, so that every game replays. No digit arrives in this frame.
    if (phase_before == Phase::Title && game.phase == Phase::Playing) seed_random_digits(digit_seed);
}

void GameTest::start_game(int32_t now_ms) {
    frame(now_ms, key_space);
    ASSERT_EQ(game.phase, Phase::Playing);
    arrivals.clear();
    for (int k = 0; k < known_arrivals; ++k) arrivals += static_cast<char>('0' + random_digit());
    seed_random_digits(digit_seed);
}

void GameTest::step_frames_until(int32_t until_ms) {
    while (ticks_after(until_ms, game.last_step_ms) > 0) frame(ticks_plus(game.last_step_ms, 10));
}
