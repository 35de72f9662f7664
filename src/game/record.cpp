// The game record, the input slot, and the start of every game.
#include "record.hpp"

#include "machine.hpp"

namespace {

// The record at the start of a game stepped from `now_ms`: empty rows, the
// row about to enter from the right edge, the first digit due at once.
constexpr GameState fresh_record(int32_t now_ms, Phase phase) {
    return GameState{1000, starting_speed, 1000, static_cast<float>(screen_width_px), now_ms, "", "", 0, phase};
}

}  // namespace

// Constant-initialised, so the record holds these values before any code
// runs; the first game's reset sets the last step from the clock.
GameState game = fresh_record(0, Phase::Title);

int32_t pending_key = no_key;

void reset_game(int32_t now_ms) {
    game = fresh_record(now_ms, game.phase);
}

void begin_game(int32_t now_ms, int32_t speed) {
    pending_key = no_key;
    reset_game(now_ms);
    game.speed = speed;
    game.phase = Phase::Playing;
}
