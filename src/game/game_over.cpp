// Game over: the row freezes where it stood, and space starts again a little slower.
#include "game.hpp"

#include "../shell/video.hpp"

namespace {

// A new game starts at the last game's speed divided by this, not from scratch.
const double restart_speed_divisor = 1.75;

}  // namespace

// Shows the end of the game and restarts on space; no time passes for the game here.
void game_over_frame(int32_t now_ms) {
    draw_text(160, 160, "Game over.");
    if ((now_ms & 0x380) != 0) draw_text(80, 360, "Space restarts.");
    if (pending_key != key_space) return;
    int32_t final_speed = game.speed;
    pending_key = no_key;
    reset_game(now_ms);
    game.speed = static_cast<int32_t>(final_speed / restart_speed_divisor);
    game.phase = Phase::Playing;
}
