#include "invariants.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Whether a row holds at most 21 characters, all of them digits.
bool is_digit_row(const char *text) {
    size_t length = strnlen(text, max_row_length + 1);
    if (length > static_cast<size_t>(max_row_length)) return false;
    for (size_t k = 0; k < length; ++k) {
        if (text[k] < '0' || text[k] > '9') return false;
    }
    return true;
}

// Title leads to play, play to game over, game over back to play; nothing else.
bool is_allowed_change(Phase from, Phase to) {
    return from == to || (from == Phase::Title && to == Phase::Playing) ||
           (from == Phase::Playing && to == Phase::GameOver) || (from == Phase::GameOver && to == Phase::Playing);
}

}  // namespace

void InvariantChecker::before_frame() {
    phase_before_ = game.phase;
    interval_before_ms_ = game.digit_interval_ms;
    countdown_before_ms_ = game.digit_countdown_ms;
    last_step_before_ms_ = game.last_step_ms;
}

// Works out, from outside, which interval armed the countdown last.
void InvariantChecker::follow_countdown() {
    if (game.phase == Phase::Playing && phase_before_ != Phase::Playing) {
        armed_with_at_most_ms_ = game.digit_interval_ms;  // a new game: nothing armed yet
        return;
    }
    int32_t stepped_ms = ticks_after(game.last_step_ms, last_step_before_ms_);
    if (game.digit_countdown_ms == countdown_before_ms_ - stepped_ms) return;  // only counted down
    // Re-armed in this frame, with an interval the frame passed through: the
    // interval shrinks as the speed grows, and grows only in the first frame
    // after a restart at a lower speed, so one of the two ends bounds it.
    armed_with_at_most_ms_ = std::max(interval_before_ms_, game.digit_interval_ms);
}

std::string InvariantChecker::after_frame() {
    if (!is_digit_row(game.typed)) return "typed is not a row of at most 21 digits";
    if (!is_digit_row(game.target)) return "target is not a row of at most 21 digits";
    if (!is_allowed_change(phase_before_, game.phase)) return "the phase changed against the rules";
    if (game.speed <= 0) return "speed is " + std::to_string(game.speed);
    if (game.digit_interval_ms <= 0) return "digit_interval_ms is " + std::to_string(game.digit_interval_ms);
    if (!std::isfinite(game.scroll_x)) return "scroll_x is not finite";
    if (game.speedup_countdown_ms < 0 || game.speedup_countdown_ms > 1000) {
        return "speedup_countdown_ms is " + std::to_string(game.speedup_countdown_ms);
    }
    follow_countdown();
    if (game.digit_countdown_ms < 0 || game.digit_countdown_ms > armed_with_at_most_ms_) {
        return "digit_countdown_ms is " + std::to_string(game.digit_countdown_ms) + ", armed with at most " +
               std::to_string(armed_with_at_most_ms_);
    }
    return "";
}
