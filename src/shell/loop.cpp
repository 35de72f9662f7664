// Start-up and the main loop's pass.
//
// A pass draws a frame first and reads events after, so a key read in one
// pass's drain is acted on by the next pass's frame. The loop never sleeps:
// the game keeps its pace from the tick count, not from the number of passes.
#include "shell.hpp"

#include "video.hpp"

#include "../game/game.hpp"

#include <cstdio>
#include <cstdlib>

namespace {

// Reads every queued event: the last mapped key-down wins; Escape released or a close request quits.
void drain_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_KEYDOWN) {
            int32_t key = translate_key(event.key.keysym.sym);
            if (key != no_key) pending_key = key;
        } else if (event.type == SDL_KEYUP && event.key.keysym.sym == SDLK_ESCAPE) {
            std::exit(0);  // on release, so a held Escape does nothing yet
        } else if (event.type == SDL_QUIT) {
            std::exit(0);
        }
    }
}

}  // namespace

void start_up() {
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        std::printf("Unable to init SDL: %s\n", SDL_GetError());
        std::exit(1);
    }
    // From here on every exit shuts SDL down and closes the window.
    std::atexit(SDL_Quit);
    screen = SDL_SetVideoMode(640, 480, 32, SDL_SWSURFACE);
    if (screen == nullptr) {
        std::printf("Unable to set 640x480 video: %s\n", SDL_GetError());
        std::exit(1);
    }
    SDL_WM_SetCaption("Plumvelderquisbanoth", "Plumvelderquisbanoth");
    load_font();
}

void run_pass() {
    game_frame(read_clock_ms());
    pending_key = no_key;
    drain_events();
}
