// Plumvelderquisbanoth: a drill for typing digits on the numeric keypad.
#include "shell.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

// Starts up and runs the main loop until the player quits; the process ends through exit.
int main(int, char **) {
    start_up();
    // Only the game's own exits may run SDL's shutdown: one that a library
    // takes when the display is lost would hang in it. (Here, not in
    // start_up, because the tests start the shell in their own processes
    // and end those by returning from main.)
    end_at_once_on_exits_from_libraries();
#ifdef __EMSCRIPTEN__
    // A page must hand control back to the browser between frames: the
    // browser calls the pass once per display refresh instead.
    emscripten_set_main_loop(run_pass, 0, 1);
#else
    for (;;) run_pass();
#endif
}
