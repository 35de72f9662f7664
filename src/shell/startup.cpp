// Start-up: the window and the font, and the one line that says why they could not be had.
#include "platform.hpp"
#include "shell.hpp"
#include "system.hpp"

#include "game/game.hpp"

#include <cstdio>

SDL_Surface *screen = nullptr;
SDL_Surface *font = nullptr;

void start_up() {
    open_missing_standard_streams();
    let_writes_to_closed_pipes_fail();
    screen = open_window();
    SDL_WM_SetCaption(game_title, game_title);
    load_font();
}

int init_sdl_video() {
    // Without SDL's crash handler, whose SDL_Quit inside a signal handler can
    // deadlock in Xlib (docs/robustness.md).
    return SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE);
}

[[noreturn]] void fail_start_up(const char *what, const char *why) {
    std::printf("Unable to %s: %s\n", what, why);
    end_process(1);
}
