// Start-up and the main loop's pass.
//
// A pass draws a frame first and reads events after, so a key read in one
// pass's drain is acted on by the next pass's frame. The loop never sleeps:
// the game keeps its pace from the tick count, not from the number of passes.
#include "keys.hpp"
#include "platform.hpp"
#include "shell.hpp"
#include "system.hpp"

#include "game/game.hpp"
#include "game/machine.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The event's key symbol as a plain number. Some SDL 1.2 implementations send
// symbols beyond the SDLKey enumeration's range, and loading such a value as
// the enumeration is undefined in C++; copying its bytes is not.
int32_t key_symbol(const SDL_Event &event) {
    static_assert(sizeof event.key.keysym.sym == sizeof(int32_t), "SDLKey is a 32-bit enumeration");
    int32_t symbol;
    std::memcpy(&symbol, &event.key.keysym.sym, sizeof symbol);
    return symbol;
}

// Ends the game with status 0, as the player asked.
[[noreturn]] void quit_game() {
    stop_main_loop();
    end_process(0);
}

// Reads every queued event: the last mapped key-down wins; Escape released or a close request quits.
void drain_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_KEYDOWN) {
            int32_t key = translate_key(key_symbol(event));
            if (key != no_key) pending_key = key;
        } else if (event.type == SDL_KEYUP && key_symbol(event) == quit_symbol) {
            quit_game();  // on release, so a held Escape does nothing yet
        } else if (event.type == SDL_QUIT) {
            quit_game();
        }
    }
}

}  // namespace

void start_up() {
    open_missing_standard_streams();
    choose_sdl_paths_before_init();
    if (init_sdl_video() < 0) {
        std::printf("Unable to init SDL: %s\n", SDL_GetError());
        end_process(1);
    }
    // From here on every exit shuts SDL down and closes the window.
    std::atexit(SDL_Quit);
    // With no display, SDL falls back on a driver that shows nothing and
    // can't be quit; unless the player asked for just that, stop here.
    if (!player_chose_video_driver() && video_driver_shows_no_window()) fail_for_want_of_a_display();
    choose_window_scale_before_video_mode();
    screen = SDL_SetVideoMode(screen_width_px, screen_height_px, 32, SDL_SWSURFACE);
    // What the game chose for SDL is SDL's alone: nothing the game starts inherits it.
    put_back_players_sdl_variables();
    if (screen == nullptr) {
        std::printf("Unable to set 640x480 video: %s\n", SDL_GetError());
        end_process(1);
    }
    SDL_WM_SetCaption(game_title, game_title);
    load_font();
}

void run_pass() {
    run_pass_at(read_clock_ms());
}

void run_pass_at(int32_t now_ms) {
    game_frame(now_ms);
    pending_key = no_key;
    drain_events();
}
