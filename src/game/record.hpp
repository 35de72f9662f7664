// The game record: everything a game is, in one statically allocated place,
// and the start of a game, which the title and the game-over screen share.
#pragma once

#include "game.hpp"

#include <cstdint>

enum class Phase : int32_t { Title = 0, Playing = 1, GameOver = 2 };

// Neither the waiting digits nor the typed text ever grow beyond this.
const int max_row_length = 21;

// The speed a game starts at when no earlier game set it.
const int32_t starting_speed = 100;

// What the countdown to the next growth of speed is set to; the speed grows
// once it falls below zero, at the 101st step of 10 ms: every 1010 ms of play.
const int32_t speedup_period_ms = 1000;

// The gap between two digits at `speed`: 100000 / speed ms, truncated, and at least
// 1 ms, which past speed 100000 (hours of perfect play) keeps the rate readout from dividing by 0.
constexpr int32_t digit_interval_at(int32_t speed) {
    return 100000 / speed > 1 ? 100000 / speed : 1;
}

struct GameState {
    int32_t digit_interval_ms;     // arms the next digit's countdown; 100000 / speed
    int32_t speed;                 // difficulty: +4 every 101 steps of play
    int32_t speedup_countdown_ms;  // until the next growth of speed
    float scroll_x;                // screen x of the row's first digit
    int32_t last_step_ms;          // the tick count the game has been stepped up to
    char typed[max_row_length + 1];   // typed and not yet matched, oldest first
    char target[max_row_length + 1];  // digits waiting to be typed, oldest first
    int32_t digit_countdown_ms;    // until the next digit falls due
    Phase phase;
};

extern GameState game;

// Consumes the space that asked for it and starts a game at `speed` from `now_ms`.
void begin_game(int32_t now_ms, int32_t speed);
