// The game's random digits: the C library's generator, which the title seeds
// from the clock when the first game starts.
#include "game/machine.hpp"

#include <cstdlib>

void seed_random_digits(uint32_t seed) {
    std::srand(static_cast<unsigned>(seed));
}

int random_digit() {
    return std::rand() % 10;
}
