// The shell, the only part that speaks to SDL: what its shared files offer each
// other and the platforms (a platform's own part is in platform.hpp).
#pragma once

#include "pixels.hpp"

#include <SDL.h>

#include <cstdint>

// The window's 32-bit software surface; SDL frees it at exit.
extern SDL_Surface *screen;
// The glyph column loaded from bigfont.bmp, or null if it could not be loaded.
extern SDL_Surface *font;
// The font's file, opened by this bare name from the working directory.
extern const char font_file_name[];

// Opens the window and loads the font; exits with status 1, saying why, if SDL can't start.
void start_up();
// One pass of the main loop at the clock's tick count: a frame, then the events up to the next key.
void run_pass();
// The same pass at a chosen tick count, so that tests and the fuzzer can drive time.
void run_pass_at(int32_t now_ms);

// SDL_Init of the video alone, without SDL's crash handler; its result.
int init_sdl_video();
// Says that start-up could not `what` because `why`, in its one line, and exits with status 1.
[[noreturn]] void fail_start_up(const char *what, const char *why);
// The game's own way out (the player quits, or start-up fails): exit, which shuts SDL down.
[[noreturn]] void end_process(int status);
// Set by end_process, so that an exit a library takes behind the game's back can be told from it.
extern bool game_chose_to_exit;

// Whether SDL's picture of the font has pixels glyphs can be copied from; says why not on standard error.
bool font_picture_can_serve(const char *path, const SDL_Surface *picture);
// Warns on standard error when a loaded font is too small for every character the game draws.
void warn_if_font_is_small(const char *name, const SDL_Surface *loaded);

// Whether `format` is 32 bits with red, green and blue in the places of the game's 0xAARRGGBB colours.
bool is_in_the_games_format(const SDL_PixelFormat *format);
// The word that shows the 0xAARRGGBB `colour` in a 32-bit `format`, each channel
// scaled, rounded, into its mask (SDL 1.2's own mapping is wrong past 8 bits).
uint32_t word_in_format(const SDL_PixelFormat *format, uint32_t colour);
// The word that shows `colour` on the screen: the colour itself in the game's format.
uint32_t screen_word(uint32_t colour);
// A 32-bit surface's pixels as a plane of words (valid while it is locked, if it must be).
PixelPlane plane_of(SDL_Surface *surface);
