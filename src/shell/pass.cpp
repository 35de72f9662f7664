// One pass of the main loop: a frame, then the events read up to the next key.
#include "keys.hpp"
#include "platform.hpp"
#include "shell.hpp"

#include "game/game.hpp"
#include "game/machine.hpp"

#include <cstring>

namespace {

// The event's key symbol as a plain number: some SDL 1.2 libraries send
// symbols beyond SDLKey's range, which C++ may not load as the enumeration.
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

// Reads queued events up to the first key-down the game uses, which waits in
// pending_key; the rest stay queued for the next passes, so no key is lost.
void drain_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_KEYDOWN) {
            int32_t key = translate_key(key_symbol(event));
            if (key == no_key) continue;
            pending_key = key;
            return;  // the events behind it wait for the passes to come
        } else if (event.type == SDL_KEYUP && key_symbol(event) == quit_symbol) {
            quit_game();  // on release, so a held Escape does nothing yet
        } else if (event.type == SDL_QUIT) {
            quit_game();
        }
    }
}

}  // namespace

void run_pass() {
    run_pass_at(read_clock_ms());
}

void run_pass_at(int32_t now_ms) {
    game_frame(now_ms);
    pending_key = no_key;
    drain_events();
}
