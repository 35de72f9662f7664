// The game: one record of state, and the frame routine that advances, draws
// and presents one frame at the tick count it is given.
#pragma once

#include "ticks.hpp"

#include <cstdint>

enum class Phase : int32_t { Title = 0, Playing = 1, GameOver = 2 };

// Neither the waiting digits nor the typed text ever grow beyond this.
const int max_row_length = 21;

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

// The one-slot input between the event drain and the frame routine:
// -1 none, 8 backspace, 32 space, '0'..'9' a digit.
extern int32_t pending_key;

const int32_t no_key = -1;
const int32_t key_backspace = 8;
const int32_t key_space = 32;

// Puts every field but the phase back to the start of a game stepped from `now_ms`.
void reset_game(int32_t now_ms);

// Advances, draws and presents one frame at tick count `now_ms`.
void game_frame(int32_t now_ms);


// The branches of the frame routine, one per phase.
void title_frame(int32_t now_ms);
void play_frame(int32_t now_ms, int typed_length, int target_length);
void game_over_frame(int32_t now_ms);

// The play branch's parts, exposed so that tests can drive them one by one.
void advance_steps(int32_t now_ms, int &target_length);
void apply_pending_key(int typed_length);
void match_first();
