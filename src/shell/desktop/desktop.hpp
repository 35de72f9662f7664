// What the desktop's files offer each other beyond the platform's interface,
// and what the tests and the fuzzer ask of them: the font file read and
// decoded, the font in a screen's format, SDL's start in a desktop's
// surroundings, the choices the game makes for the SDL underneath, and the
// picture scaled into a larger window where that SDL can't.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

// ---- The font file (font_file.cpp, font.cpp, screen_format.cpp)

// The most bytes a font file may have.
extern const int64_t max_font_file_bytes;

// The whole of the file at `path` if it is a regular file of at most
// `most_bytes` bytes, read once from one opening, its `count` bytes to be
// freed with std::free; null, and why on standard error, if not.
unsigned char *read_font_file(const char *path, int64_t most_bytes, size_t &count);

// Whether the BMP headers at the start of a font file's `count` bytes claim a
// picture SDL may be given (bytes too few or not a BMP are left to SDL, which
// says what is wrong). Says why not on standard error.
bool font_header_may_be_loaded(const char *path, const unsigned char *bytes, size_t count);

// The font decoded from the bytes of the file `name` by SDL's BMP reader and
// converted to `format` (32 bits a pixel), once its header and picture pass
// the checks; null, and why on standard error, if they don't.
SDL_Surface *font_from_bytes(const char *name, const unsigned char *bytes, size_t count,
                             const SDL_PixelFormat *format);

// A copy of `picture` in any 32-bit `format`, converted by the game itself,
// for a format that is not of 8 bits a channel; null if SDL has no memory for it.
SDL_Surface *copy_in_format(SDL_Surface *picture, const SDL_PixelFormat *format);

// ---- SDL's start in a desktop's surroundings (surroundings.cpp)

// SDL's video started where it shows a window; exits with status 1, saying
// why, where it can't start, or starts only a driver that shows nothing and
// the player did not ask for it.
void start_video_where_it_shows();

// Whether the player named a video driver in SDL_VIDEODRIVER.
bool player_chose_video_driver();

// Whether the driver SDL started shows no window (a text-mode or memory-only one).
bool video_driver_shows_no_window();

// From here on, an exit that the game did not take through end_process ends
// the process at once with status 1, without SDL's shutdown.
void end_at_once_on_exits_from_libraries();

// ---- The choices for the SDL underneath (window.cpp)

// Sets the environment variable `name` (a text that lives as long as the
// program) to `value` for SDL, unless the player set it, to anything.
void choose_unless_player_set(const char *name, const char *value);

// Takes away every variable that choose_unless_player_set set, once SDL has
// read them: the environment is again as the player had it.
void put_back_players_sdl_variables();

// The largest whole scale of the 640x480 window that a desktop of this size
// holds with room for the window's frame and the desktop's panels; at least 1.
int window_scale_for_desktop(int desktop_width_px, int desktop_height_px);

// The window's scale that the player chose in SDL12COMPAT_WINDOW_SCALING (the
// compatibility layer's own variable, honoured alike on the classic
// library): its whole part, from 1 to 16; 0 where the player chose none.
int players_window_scale();

// ---- The picture and the window (window_picture.cpp)

// Whether the SDL 1.2 underneath shows the picture in a larger window by
// itself: the compatibility layer does, the classic library does not.
bool sdl_scales_windows();

// The 640x480 surface the game draws on for `window`, which is `scale` times
// its size each way: the window itself at scale 1; otherwise a surface in the
// window's format, which each present scales into the window. Null if SDL has
// no memory for it.
SDL_Surface *picture_for_window(SDL_Surface *window, int32_t scale);
