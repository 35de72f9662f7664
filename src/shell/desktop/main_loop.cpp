// The main loop on the desktop: passes back to back, for ever; the process
// ends through exit, from inside a pass.
#include "desktop.hpp"

#include "shell/platform.hpp"

void run_main_loop(void (*pass)()) {
    // Only the game's own exits may run SDL's shutdown: one that a library
    // takes when the display is lost would hang in it. (Here, where the game
    // runs for good, not in start-up: the tests start the shell in their own
    // processes and end those by returning from main.)
    end_at_once_on_exits_from_libraries();
    for (;;) pass();
}

void stop_main_loop() {
    // Nothing runs the loop but the loop itself: exit ends it.
}
