// The shell: the only part of the program that speaks to SDL. It starts SDL,
// owns the window and the font, and runs the main loop's passes. What is
// declared here is every platform's; what one platform does its own way is
// in platform.hpp, and what one system does its own way in system.hpp.
#pragma once

#include "pixels.hpp"

#include <SDL.h>

#include <cstddef>
#include <cstdint>

// The window's 32-bit software surface; SDL frees it at exit.
extern SDL_Surface *screen;
// The glyph column loaded from bigfont.bmp, or null if it could not be loaded.
extern SDL_Surface *font;

// Starts SDL's video, opens the window and loads the font; exits with status 1 if SDL fails.
void start_up();

// SDL_Init of the video alone, without SDL's crash handler, its result; a
// process that a video driver ends from inside it still tells the player why
// (see surroundings.cpp).
int init_sdl_video();

// Whether the SDL 1.2 the game runs on is the compatibility layer over SDL2
// rather than the classic library (see sdl_layer.cpp). The one place that
// tells them apart: the tests ask it too.
bool on_sdl_compatibility_layer();

// On the compatibility layer, before SDL_Init: choose_sdl_paths.
void choose_sdl_paths_before_init();

// SDL2's software renderer on the window's plain framebuffer, and nearest
// scaling, unless the player chose.
void choose_sdl_paths();

// On the compatibility layer, before the video mode is set: choose_window_scale.
void choose_window_scale_before_video_mode();

// The window's scale for the desktop SDL reports, unless the player chose one.
void choose_window_scale();

// Sets the environment variable `name` (a text that lives as long as the
// program) to `value` for SDL, unless the player set it, to anything.
void choose_unless_player_set(const char *name, const char *value);

// Takes away every variable that choose_unless_player_set set, once SDL has
// read them: the environment is again as the player had it.
void put_back_players_sdl_variables();

// The largest whole scale of the 640x480 window that a desktop of this size
// holds with room for the window's frame and the desktop's panels; at least 1.
int window_scale_for_desktop(int desktop_width_px, int desktop_height_px);

// Whether the player named a video driver in SDL_VIDEODRIVER.
bool player_chose_video_driver();

// Whether the driver SDL started shows no window (a text-mode or memory-only one).
bool video_driver_shows_no_window();

// Shuts SDL down, says that no display could be opened, and exits with status 1.
[[noreturn]] void fail_for_want_of_a_display();

// Ends the process with `status` through exit, which shuts SDL down: the
// game's own way out (the player quits, or start-up fails).
[[noreturn]] void end_process(int status);

// From here on, an exit that the game did not take through end_process ends
// the process at once with status 1, without SDL's shutdown.
void end_at_once_on_exits_from_libraries();

// The font's file, opened by this bare name from the working directory.
extern const char font_file_name[];

// The most bytes a font file may have (see font_file.cpp).
extern const int64_t max_font_file_bytes;

// The whole of the file at `path` if it is a regular file of at most
// `most_bytes` bytes, read once from one opening, its `count` bytes to be
// freed with std::free; null, and why on standard error, if not.
unsigned char *read_font_file(const char *path, int64_t most_bytes, size_t &count);

// Whether the BMP headers at the start of a font file's `count` bytes claim a
// picture SDL may be given (bytes too few or not a BMP are left to SDL, which
// says what is wrong). Says why not on standard error.
bool font_header_may_be_loaded(const char *path, const unsigned char *bytes, size_t count);

// Whether SDL's picture of the font has pixels that glyphs can be copied
// from; says why not on standard error.
bool font_picture_can_serve(const char *path, const SDL_Surface *picture);

// Warns on standard error when a loaded font is too small for every character the game draws.
void warn_if_font_is_small(const char *name, const SDL_Surface *loaded);

// Whether `format` is 32 bits in which red, green and blue take 8 bits each
// in the places of the game's 0xAARRGGBB colours, which it then shows unchanged.
bool is_in_the_games_format(const SDL_PixelFormat *format);

// The word that shows the 0xAARRGGBB `colour` on the screen: the colour
// itself on a screen in the game's format, else the colour through its masks.
uint32_t screen_word(uint32_t colour);

// The word that shows the 0xAARRGGBB `colour` in a 32-bit `format`, each
// channel scaled, rounded, into its mask: right for channels of any width,
// where SDL 1.2's own mapping is wrong for channels wider than 8 bits.
uint32_t word_in_format(const SDL_PixelFormat *format, uint32_t colour);

// A copy of `picture` in any 32-bit `format`, converted by the game itself,
// for a format that is not of 8 bits a channel; null if SDL has no memory for it.
SDL_Surface *copy_in_format(SDL_Surface *picture, const SDL_PixelFormat *format);

// A 32-bit surface's pixels as a plane of words (valid while it is locked, if it must be).
PixelPlane plane_of(SDL_Surface *surface);

// One pass of the main loop: a frame at the current tick count, then the event drain.
void run_pass();

// The same pass at a chosen tick count, so that tests and the fuzzer can drive time.
void run_pass_at(int32_t now_ms);
