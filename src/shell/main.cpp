// Plumvelderquisbanoth: a drill for typing digits on the numeric keypad.
#include "platform.hpp"
#include "shell.hpp"

// Starts up and runs the main loop until the player quits; the process ends through exit.
int main(int, char **) {
    start_up();
    run_main_loop(run_pass);
    return 0;  // not reached: the process ends through exit, from inside a pass
}
