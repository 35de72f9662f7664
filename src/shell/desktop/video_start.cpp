// SDL's video started where it shows a window, or start-up's one line on why
// it can't be: no display, or only a driver that shows nothing (docs/robustness.md).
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

// The drivers, by SDL_VideoDriverName's names, that SDL falls back on and
// that show no window: text-mode ones (which never report Escape's release) and memory-only ones.
const char *const windowless_drivers[] = {
    "aalib", "caca",                // the classic library's text-mode drivers
    "offscreen", "dummy", "evdev",  // SDL2's (under the compatibility layer) and both libraries' headless ones
};

// At exit: a text-mode driver that finds no terminal ends the process from
// inside SDL_Init; say why, as start-up failures do.
void explain_exit_inside_video_start() {
    if (video_starting && !game_chose_to_exit && !player_chose_video_driver()) say_no_display();
}

// Shuts SDL down, says that no display could be opened, and exits with status 1.
[[noreturn]] void fail_for_want_of_a_display() {
    SDL_Quit();  // first: a text-mode driver gives the terminal back only in its shutdown
    say_no_display();
    end_process(1);
}

}  // namespace

bool player_chose_video_driver() {
    // An empty name chooses nothing: SDL2 picks as if it were not set.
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
        // SDL3 gives up with no word of a display: say it, unless the player named the driver that failed.
        if (!player_chose_video_driver()) fail_for_want_of_a_display();
        fail_start_up("init SDL", std::string(SDL_GetError()).c_str());
    }
    // From here on every exit shuts SDL down and closes the window.
    std::atexit(SDL_Quit);
    if (!player_chose_video_driver() && video_driver_shows_no_window()) fail_for_want_of_a_display();
}
