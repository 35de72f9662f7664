// The frame routine's branches, one per phase, and the stepping, which the
// benchmarks time alone. Only the game, its tests and the benchmarks include this.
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

// A prompt shows while the tick count has a bit of its mask: hidden for the
// first 128 ms of every 1024 ms (the prompts) or of every 512 ms ("Warning!!").
const int32_t prompt_blink_mask = 0x380;
const int32_t warning_blink_mask = 0x180;

// The x at which a text of `length` cells stands centred on the screen.
inline int centred_x(int length) {
    return (screen_width_px - cell_px * length) / 2;
}
