// Plumvelderquisbanoth: a drill for typing digits on the numeric keypad.
#include "platform.hpp"
#include "shell.hpp"

// Starts up and runs the main loop until the player quits; the process ends through exit.
int main(int, char **) {
    start_up();
    // Only the game's own exits may run SDL's shutdown: one that a library
    // takes when the display is lost would hang in it. (Here, not in
    // start_up, because the tests start the shell in their own processes
    // and end those by returning from main.)
    end_at_once_on_exits_from_libraries();
    run_main_loop(run_pass);
    return 0;  // not reached: the process ends through exit, from inside a pass
}
