// The main loop on the desktop: passes back to back, for ever; the process
// ends through exit, from inside a pass.
#include "shell/platform.hpp"

void run_main_loop(void (*pass)()) {
    for (;;) pass();
}

void stop_main_loop() {
    // Nothing runs the loop but the loop itself: exit ends it.
}
