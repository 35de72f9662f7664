// What the game needs of the machine it runs on, declared here and implemented
// by the shell, so that no file of the game names the library underneath.
#pragma once

#include <cstdint>

// The window holds 20 cells of 32x32 pixels across and 15 down.
const int screen_width_px = 640;
const int screen_height_px = 480;
const int cell_px = 32;

// Fills the rectangle, which the caller keeps on the screen, with the colour
// 0xAARRGGBB `pixel`: the word itself on a screen of the game's format.
void fill_rect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t pixel);

// Copies font cell `index` (character code minus 32) whole to (x, y), clipped to the screen.
void draw_glyph(int16_t x, int16_t y, int8_t index);

// Draws a NUL-terminated text rightward from (x, y), one 32-pixel cell per character.
void draw_text(int x, int y, const char *text);

// Shows the whole frame that was drawn.
void present_screen();

// Reads the millisecond clock afresh.
int32_t read_clock_ms();

// Starts the random digits afresh from `seed`; the same seed gives the same digits.
void seed_random_digits(uint32_t seed);

// A random digit, 0 to 9, for the next digit to arrive in the row.
int random_digit();
