// The Playing phase: digits arrive in fixed 10-ms steps, and the player types them.
// Time advances only here; a full row takes no more steps (docs/design.md).
#include "machine.hpp"
#include "phases.hpp"
#include "record.hpp"

#include <cstring>

namespace {

const int32_t step_ms = 10;
const int32_t speed_growth = 4;
const int row_cells_on_screen = screen_width_px / cell_px;

// Removes the first character of a text; the rest moves one place forward.
void drop_first_char(char *text) {
    std::memmove(text, text + 1, std::strlen(text));
}

// Arms the next countdown and appends a random digit to the row, whose true
// length `row_length` follows; the guard keeps the text in bounds whatever calls this.
void take_due_digit(int &row_length) {
    game.digit_countdown_ms = game.digit_interval_ms;
    game.digit_interval_ms = digit_interval_at(game.speed);
    if (row_length >= max_row_length) return;
    game.target[row_length] = static_cast<char>('0' + random_digit());
    game.target[++row_length] = '\0';
}

// One 10-ms step but for the easing: the two countdowns run, the speed may
// grow, a digit may arrive; a due digit measures the row for the frame.
void run_step(int &target_length, int &row_length) {
    game.digit_countdown_ms -= step_ms;
    game.speedup_countdown_ms -= step_ms;
    if (game.speedup_countdown_ms < 0) {
        game.speed += speed_growth;
        game.speedup_countdown_ms = speedup_period_ms;
    }
    if (game.digit_countdown_ms <= 0) {
        target_length = row_length;
        take_due_digit(row_length);
    }
    game.last_step_ms = ticks_plus(game.last_step_ms, step_ms);
}

// The row's position one step later: an eighth of the way toward the place
// where a row of `target_length` digits ends at the right edge.
float eased(float scroll_x, int target_length) {
    double resting_x = (row_cells_on_screen - target_length) * cell_px;
    return static_cast<float>((resting_x + 7.0 * scroll_x) * 0.125);
}

// Whether the step that brings the next digit would start before `now_ms`.
bool next_digit_due_before(int32_t now_ms) {
    int32_t steps_until_due = (game.digit_countdown_ms + step_ms - 1) / step_ms;
    int32_t due_step_starts_ms = ticks_plus(game.last_step_ms, (steps_until_due - 1) * step_ms);
    return ticks_after(now_ms, due_step_starts_ms) > 0;
}

// The hints under the row: the next digit, and the typed text while it blocks.
void draw_play_screen(int32_t now_ms, int target_length) {
    if (target_length > 10 && (now_ms & warning_blink_mask) != 0) draw_text(176, 120, "Warning!!");
    draw_text(160, 200, "Type this:");
    if (game.target[0] != '\0') draw_glyph(304, 240, static_cast<int8_t>(game.target[0] - 32));
    if (game.typed[0] == '\0') return;
    draw_text(80, 320, "Use backspace!");
    draw_text(centred_x(static_cast<int>(std::strlen(game.typed))), 354, game.typed);
}

// Applies the key read last pass to the typed text, and consumes it whatever it was.
void apply_pending_key(int typed_length) {
    if (pending_key == no_key) return;
    if (pending_key == key_backspace) {
        if (typed_length > 0) game.typed[typed_length - 1] = '\0';
    } else if (pending_key >= '0' && pending_key <= '9' && typed_length < max_row_length) {
        game.typed[typed_length] = static_cast<char>(pending_key);
        game.typed[typed_length + 1] = '\0';
    }
    pending_key = no_key;
}

// Consumes one correctly typed digit; the row's start moves right so the rest stays put.
void match_first() {
    if (game.typed[0] == '\0' || game.typed[0] != game.target[0]) return;
    drop_first_char(game.typed);
    drop_first_char(game.target);
    game.scroll_x += static_cast<float>(cell_px);
}

}  // namespace

// Runs every step the frame is owed, easing the row after each, until the row is full.
void advance_steps(int32_t now_ms, int &target_length) {
    // Each step's position depends on the last, so in a frame of many steps
    // this chain is the loop's cost: keeping it in a register keeps it short.
    float scroll_x = game.scroll_x;
    int row_length = static_cast<int>(std::strlen(game.target));
    while (row_length < max_row_length && ticks_after(now_ms, game.last_step_ms) > 0) {
        run_step(target_length, row_length);
        scroll_x = eased(scroll_x, target_length);
    }
    game.scroll_x = scroll_x;
    if (row_length >= max_row_length && next_digit_due_before(now_ms)) target_length = row_length;
}

// Steps before the key and judges overflow after the match, so a digit typed in time saves a full row.
void play_frame(int32_t now_ms, int typed_length, int target_length) {
    advance_steps(now_ms, target_length);
    apply_pending_key(typed_length);
    match_first();
    if (target_length >= max_row_length) game.phase = Phase::GameOver;
    draw_play_screen(now_ms, target_length);
}
