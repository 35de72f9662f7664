// The game's millisecond clock: SDL's tick count.
#include "game/machine.hpp"
#include "game/ticks.hpp"

#include <SDL.h>

int32_t read_clock_ms() {
    return ticks_from_clock(SDL_GetTicks());
}
