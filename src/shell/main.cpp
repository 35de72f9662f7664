// Plumvelderquisbanoth: a drill for typing digits on the numeric keypad.
#include "shell.hpp"

// Starts up and runs the main loop until the player quits; the process ends through exit.
int main(int, char **) {
    start_up();
    for (;;) run_pass();
}
