#include "game_fixture.hpp"

#include <cstdlib>  // setenv

namespace {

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

const ScreenReader &GameTest::reader() {
    static const ScreenReader instance(load_font_picture());
    return instance;
}

void GameTest::frame(int32_t now_ms, int32_t key) {
    Phase phase_before = game.phase;
    FrameTest::frame(now_ms, key);
    // The title seeds the digits from the real clock; the tests seed them
    // themselves, so that every game replays. No digit arrives in this frame.
    if (phase_before == Phase::Title && game.phase == Phase::Playing) seed_random_digits(digit_seed);
}

void GameTest::start_game(int32_t now_ms) {
    FrameTest::start_game(now_ms);
    arrivals.clear();
    for (int k = 0; k < known_arrivals; ++k) arrivals += static_cast<char>('0' + random_digit());
    seed_random_digits(digit_seed);
}
