// The game record, the input slot, and the start of every game.
#include "record.hpp"

#include "machine.hpp"

namespace {

// The record at the start of a game stepped from `now_ms`: empty rows, the row
// about to enter from the right, the first digit due at once.
constexpr GameState fresh_record(int32_t now_ms, Phase phase) {
    GameState record{};
    record.digit_interval_ms = digit_interval_at(starting_speed);
    record.speed = starting_speed;
    record.speedup_countdown_ms = speedup_period_ms;
    record.scroll_x = static_cast<float>(screen_width_px);
    record.last_step_ms = now_ms;
    record.digit_countdown_ms = 0;
    record.phase = phase;
    return record;
}

}  // namespace

// Constant-initialised, so the record holds these values before any code
// runs; the first game's start sets the last step from the clock.
GameState game = fresh_record(0, Phase::Title);

int32_t pending_key = no_key;

void begin_game(int32_t now_ms, int32_t speed) {
    pending_key = no_key;
    game = fresh_record(now_ms, Phase::Playing);
    game.speed = speed;
}
