// The main loop on the desktop: passes back to back, for ever; the process
// ends through exit, from inside a pass.
#include "desktop.hpp"

#include "shell/platform.hpp"
#include "shell/shell.hpp"

#include <cstdio>
#include <cstdlib>

namespace {

// At exit, before SDL's shutdown: an exit the game did not take is Xlib's on
// a lost display, where SDL2's shutdown would wait for ever; end at once.
void end_at_once_unless_the_game_chose_to_exit() {
    if (game_chose_to_exit) return;
    std::fflush(nullptr);
    std::_Exit(1);
}

}  // namespace

void end_at_once_on_exits_from_libraries() {
    std::atexit(end_at_once_unless_the_game_chose_to_exit);
}

void run_main_loop(void (*pass)()) {
    // Here, not in start-up: the tests start the shell in processes of their own, which end by returning.
    end_at_once_on_exits_from_libraries();
    for (;;) pass();
}

void stop_main_loop() {
    // Nothing runs the loop but the loop itself: exit ends it.
}
