// The game's own way out of the process: exit, which runs SDL's shutdown.
#include "shell.hpp"

#include <cstdlib>

bool game_chose_to_exit = false;

[[noreturn]] void end_process(int status) {
    game_chose_to_exit = true;
    std::exit(status);
}
