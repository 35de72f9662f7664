// The variables the game sets for the SDL underneath, unless the player set
// them, and takes away again once SDL has read them, so that nothing the game starts inherits them.
#include "desktop.hpp"

#include "shell/system.hpp"

#include <cstdlib>

namespace {

// The variables the game set for SDL, to be taken away once SDL has read them.
const char *chosen_for_sdl[8] = {};
int chosen_count = 0;

}  // namespace

void choose_unless_player_set(const char *name, const char *value) {
    if (std::getenv(name) != nullptr) return;  // the player's choice stands
    const int most = static_cast<int>(sizeof chosen_for_sdl / sizeof chosen_for_sdl[0]);
    if (chosen_count == most) return;
    set_environment_variable(name, value);
    chosen_for_sdl[chosen_count++] = name;
}

void put_back_players_sdl_variables() {
    for (int k = 0; k < chosen_count; ++k) remove_environment_variable(chosen_for_sdl[k]);
    chosen_count = 0;
}
