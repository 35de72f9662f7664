// The frame routine, rebuilt from nothing on every pass: clear, the lines every
// phase shows, the phase's own branch, the target row and the rate, present.
#include "game.hpp"
#include "machine.hpp"
#include "phases.hpp"
#include "record.hpp"

#include <cstdio>
#include <cstring>

namespace {

const uint32_t black_pixel = 0xFF000000;

// Hints for a new player, one shown at a time, each within the 20 cells of a line.
const char *const credit_lines[4] = {
    "Use keypad 0-9",
    "or the number row.",
    "Backspace erases.",
    "Esc quits the game",
};

// Shows one credit line, changing every 4096 ms, centred on the screen.
void draw_credit_line(int32_t now_ms) {
    const char *line = credit_lines[(static_cast<uint32_t>(now_ms) >> 12) & 3];
    draw_text(centred_x(static_cast<int>(std::strlen(line))), 36, line);
}

// Shows how many digits a second are arriving now.
void draw_rate_readout() {
    char readout[64];
    std::snprintf(readout, sizeof readout, "cps:%3.3f", 1000.0 / game.digit_interval_ms);
    draw_text(160, 448, readout);
}

}  // namespace

void game_frame(int32_t now_ms) {
    // The rest of the frame works from the lengths the rows have now.
    int typed_length = static_cast<int>(std::strlen(game.typed));
    int target_length = static_cast<int>(std::strlen(game.target));
    fill_rect(0, 0, screen_width_px, screen_height_px, black_pixel);
    draw_text(0, 2, game_title);
    draw_credit_line(now_ms);
    switch (game.phase) {
    case Phase::Title: title_frame(now_ms); break;
    case Phase::Playing: play_frame(now_ms, typed_length, target_length); break;
    case Phase::GameOver: game_over_frame(now_ms); break;
    }
    draw_text(static_cast<int>(game.scroll_x), 280, game.target);
    draw_rate_readout();
    present_screen();
}
