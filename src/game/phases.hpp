// The frame routine's branches, one per phase, and the play branch's parts,
// which the tests drive one by one. Only the game and its tests include this.
#pragma once

#include "machine.hpp"
#include "record.hpp"

#include <cstdint>

// The title screen: a blinking prompt, and space starts the first game.
void title_frame(int32_t now_ms);

// The Playing phase: step, key, match, overflow, then its own lines.
void play_frame(int32_t now_ms, int typed_length, int target_length);

// The game-over screen over the frozen row; space starts again a little slower.
void game_over_frame(int32_t now_ms);

// Steps the game up to `now_ms`; `target_length` follows the row each time a digit falls due.
void advance_steps(int32_t now_ms, int &target_length);

// Applies the key read last pass to the typed text, and consumes it whatever it was.
void apply_pending_key(int typed_length);

// Consumes one correctly typed digit; the row's start moves right so the rest stays put.
void match_first();

// The x at which a text of `length` cells stands centred on the screen.
inline int centred_x(int length) {
    return (screen_width_px - cell_px * length) / 2;
}
