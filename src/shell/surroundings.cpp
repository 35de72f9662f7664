// What the game does about surroundings it did not expect: no display to
// open a window on, a display that goes away under it, a crash. (Standard
// streams closed when it starts are the system's part: system.hpp.) A player
// with a display and a terminal sees none of this.
#include "shell.hpp"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Set by the game's own exits, so that the hooks below tell them from the
// exits that libraries take behind the game's back.
bool game_chose_to_exit = false;

// Set while SDL_Init runs (see explain_exit_inside_video_start).
bool video_starting = false;

// What a player without a display is told, and how to go on from there.
const char no_display_reason[] =
    "no display could be opened; set DISPLAY to a running X server, or choose a video driver"
    " with SDL_VIDEODRIVER (e.g. SDL_VIDEODRIVER=x11, or dummy for no window)";

// Says that start-up failed for want of a display, as start-up failures are said.
void say_no_display() {
    std::printf("Unable to init SDL: %s\n", no_display_reason);
}

// SDL's drivers that run without showing a window, by the names
// SDL_VideoDriverName gives. SDL falls back on them when nothing better
// opens, and a game in them can't be seen, and can't be quit: the text-mode
// drivers take over the terminal and never report Escape's release, the
// others draw into memory only.
const char *const windowless_drivers[] = {
    "aalib", "caca",                // the classic library's text-mode drivers
    "offscreen", "dummy", "evdev",  // SDL2's (under the compatibility layer) and both libraries' headless ones
};

// At exit: a text-mode driver that finds no terminal to take over ends the
// process from inside SDL_Init (its terminal library exits when TERM is unset
// or unknown). Nothing was shown yet; tell the player, as start-up failures do.
void explain_exit_inside_video_start() {
    if (video_starting && !game_chose_to_exit && !player_chose_video_driver()) say_no_display();
}

// At exit, before SDL's shutdown: an exit the game did not ask for comes from
// a library that gave up on the display. Xlib calls exit(1) when its
// connection to the X server breaks (the server died, or the window's client
// was killed), and SDL2's shutdown would then wait for an answer on the dead
// connection for ever. Nothing is left to close: end at once, as a failure.
void end_at_once_unless_the_game_chose_to_exit() {
    if (game_chose_to_exit) return;
    std::fflush(nullptr);
    std::_Exit(1);
}

}  // namespace

[[noreturn]] void end_process(int status) {
    game_chose_to_exit = true;
    std::exit(status);
}

int init_sdl_video() {
    std::atexit(explain_exit_inside_video_start);
    video_starting = true;
    // Without SDL's crash handler: the classic library's calls SDL_Quit
    // inside the signal handler, which can deadlock in Xlib and leave a
    // frozen window for ever. A crash, or Ctrl+\, must end the game at once
    // by its own signal, and the X server then takes the window away. (SDL's
    // quit events for SIGINT and SIGTERM are not part of it and stay.)
    int result = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE);
    video_starting = false;
    return result;
}

bool player_chose_video_driver() {
    // An empty name chooses nothing: SDL2 picks as if it were not set (and
    // the classic library finds no driver of that name and fails).
    const char *chosen = std::getenv("SDL_VIDEODRIVER");
    return chosen != nullptr && *chosen != '\0';
}

bool video_driver_shows_no_window() {
    char name[64];
    if (SDL_VideoDriverName(name, sizeof name) == nullptr) return false;
    for (const char *windowless : windowless_drivers) {
        if (std::strcmp(name, windowless) == 0) return true;
    }
    return false;
}

[[noreturn]] void fail_for_want_of_a_display() {
    // Shut SDL down before saying so: a text-mode driver has the terminal,
    // and gives it back, as it was, only in its shutdown.
    SDL_Quit();
    say_no_display();
    end_process(1);
}

void end_at_once_on_exits_from_libraries() {
    std::atexit(end_at_once_unless_the_game_chose_to_exit);
}
