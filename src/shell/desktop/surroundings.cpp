// What the game does about a desktop it did not expect: no display to open a
// window on, a display that goes away under it. (Standard streams closed when
// it starts are the system's part: system.hpp.) A player with a display and a
// terminal sees none of this.
#include "desktop.hpp"

#include "shell/shell.hpp"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Set while SDL_Init runs (see explain_exit_inside_video_start).
bool video_starting = false;

// What a player without a display is told, and how to go on from there.
const char no_display_reason[] =
    "no display could be opened; start it in a desktop session (DISPLAY or WAYLAND_DISPLAY naming a running"
    " display), or choose a video driver with SDL_VIDEODRIVER (e.g. SDL_VIDEODRIVER=x11, or dummy for no window)";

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

// Shuts SDL down, says that no display could be opened, and exits with status 1.
[[noreturn]] void fail_for_want_of_a_display() {
    // Shut SDL down before saying so: a text-mode driver has the terminal,
    // and gives it back, as it was, only in its shutdown.
    SDL_Quit();
    say_no_display();
    end_process(1);
}

}  // namespace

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

void start_video_where_it_shows() {
    std::atexit(explain_exit_inside_video_start);
    video_starting = true;
    const int started = init_sdl_video();
    video_starting = false;
    if (started < 0) {
        // Where no driver opens, SDL3 gives up rather than fall back on a
        // windowless one, with no word of a display: say it, unless the
        // player named the driver that failed, whose own reason is SDL's.
        if (!player_chose_video_driver()) fail_for_want_of_a_display();
        fail_start_up("init SDL", std::string(SDL_GetError()).c_str());
    }
    // From here on every exit shuts SDL down and closes the window.
    std::atexit(SDL_Quit);
    // With no display, SDL1 and SDL2 fall back on a driver that shows nothing
    // and can't be quit; unless the player asked for just that, stop here.
    if (!player_chose_video_driver() && video_driver_shows_no_window()) fail_for_want_of_a_display();
}

void end_at_once_on_exits_from_libraries() {
    std::atexit(end_at_once_unless_the_game_chose_to_exit);
}
