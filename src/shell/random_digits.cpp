// The digits that arrive: the C library's generator, seeded by the title as the first game starts.
#include "game/machine.hpp"

#include <cstdlib>

void seed_random_digits(uint32_t seed) {
    std::srand(static_cast<unsigned>(seed));
}

int random_digit() {
    return std::rand() % 10;
}
