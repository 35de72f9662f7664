// Game over: the row freezes where it stood, and space starts again a little slower.
#include "machine.hpp"
#include "phases.hpp"
#include "record.hpp"

namespace {

// A new game starts at the last game's speed divided by this, not from scratch.
const double restart_speed_divisor = 1.75;

}  // namespace

// No time passes for the game here: the row, the rate and the timers keep
// the values they had when the game was lost.
void game_over_frame(int32_t now_ms) {
    draw_text(160, 160, "Game over.");
    if ((now_ms & prompt_blink_mask) != 0) draw_text(80, 360, "Space restarts.");
    if (pending_key != key_space) return;
    begin_game(now_ms, static_cast<int32_t>(game.speed / restart_speed_divisor));
}
