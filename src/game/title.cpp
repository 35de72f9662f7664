// The title screen's own part: a blinking prompt, and space starts the first game.
#include "machine.hpp"
#include "phases.hpp"
#include "record.hpp"

void title_frame(int32_t now_ms) {
    if ((now_ms & prompt_blink_mask) != 0) draw_text(80, 240, "Space to start.");
    if (pending_key != key_space) return;
    begin_game(now_ms, starting_speed);
    // Seeded from the moment the player pressed space, so each session's digits differ.
    seed_random_digits(static_cast<uint32_t>(read_clock_ms()));
}
