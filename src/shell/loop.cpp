// Start-up, the main loop's pass, and the game's own way out.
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

bool game_chose_to_exit = false;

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

// Reads queued events up to the first key-down the game uses, which waits in
// pending_key; the rest stay queued for the next passes, one key each, so no
// key struck is lost. Escape released or a close request quits.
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

void start_up() {
    open_missing_standard_streams();
    let_writes_to_closed_pipes_fail();
    screen = open_window();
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

int init_sdl_video() {
    // Without SDL's crash handler: the classic library's calls SDL_Quit
    // inside the signal handler, which can deadlock in Xlib and leave a
    // frozen window for ever. A crash, or Ctrl+\, must end the game at once
    // by its own signal, and the X server then takes the window away. (SDL's
    // quit events for SIGINT and SIGTERM are not part of it and stay.)
    return SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE);
}

[[noreturn]] void fail_start_up(const char *what, const char *why) {
    std::printf("Unable to %s: %s\n", what, why);
    end_process(1);
}

[[noreturn]] void end_process(int status) {
    game_chose_to_exit = true;
    std::exit(status);
}
