// The game's random digits: the C library's generator, which the title seeds
// from the clock when the first game starts.
#include "game/machine.hpp"

#include <cstdlib>

int random_digit() {
    return std::rand() % 10;
}
