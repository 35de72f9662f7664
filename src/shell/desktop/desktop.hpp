// What the desktop's files offer each other beyond the platform's interface,
// and what the tests and the fuzzer ask of them.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

// ---- The font file's bytes (font_file.cpp)

// The most bytes a font file may have.
extern const int64_t max_font_file_bytes;

// The whole regular file at `path`, of at most `most_bytes` bytes, read from
// one opening, to be freed with std::free; null, and why on standard error, if not.
unsigned char *read_font_file(const char *path, int64_t most_bytes, size_t &count);

// Whether the BMP headers of a font file's bytes claim a picture SDL may be
// given; says why not on standard error. Too few bytes, or no BMP, are SDL's to report.
bool font_header_may_be_loaded(const char *path, const unsigned char *bytes, size_t count);

// ---- The font decoded and converted (font_loading.cpp)

// The font decoded from the bytes of the file `name` and converted to the
// 32-bit `format`, once it passes the checks; null, and why on standard error, if not.
SDL_Surface *font_from_bytes(const char *name, const unsigned char *bytes, size_t count,
                             const SDL_PixelFormat *format);

// A copy of `picture` in any 32-bit `format`, converted by the game, since
// the classic library's conversion zeroes channels wider than 8 bits; null without memory.
SDL_Surface *copy_in_format(SDL_Surface *picture, const SDL_PixelFormat *format);

// ---- SDL's video started where it shows a window (video_start.cpp)

// Starts SDL's video; exits with status 1, saying why, where it can't start,
// or starts only a driver that shows nothing, which the player did not ask for.
void start_video_where_it_shows();

// Whether the player named a video driver in SDL_VIDEODRIVER.
bool player_chose_video_driver();

// Whether the driver SDL started shows no window (a text-mode or memory-only one).
bool video_driver_shows_no_window();

// ---- The main loop (main_loop.cpp)

// From here on, an exit the game did not take through end_process ends the
// process at once with status 1, without SDL's shutdown (docs/robustness.md).
void end_at_once_on_exits_from_libraries();

// ---- The choices for the SDL underneath (sdl_variables.cpp)

// Sets the environment variable `name` (a text that lives as long as the
// program) to `value` for SDL, unless the player set it, to anything.
void choose_unless_player_set(const char *name, const char *value);

// Takes away every variable that choose_unless_player_set set, once SDL has
// read them: the environment is again as the player had it.
void put_back_players_sdl_variables();

// ---- The window's size (window.cpp)

// The largest whole scale of the 640x480 window that a desktop of this size
// holds with room for the window's frame and the desktop's panels; at least 1.
int window_scale_for_desktop(int desktop_width_px, int desktop_height_px);

// The whole part, 1 to 16, of the scale the player chose in the layer's
// SDL12COMPAT_WINDOW_SCALING, honoured on the classic library too; 0 for none.
int players_window_scale();

// ---- The picture and the window (window_picture.cpp)

// Whether the SDL 1.2 underneath shows the picture in a larger window by
// itself: the compatibility layer does, the classic library does not.
bool sdl_scales_windows();

// The 640x480 surface the game draws on for a `window` `scale` times its size: the
// window itself at 1, else one in its format that each present scales in; null without memory.
SDL_Surface *picture_for_window(SDL_Surface *window, int32_t scale);
