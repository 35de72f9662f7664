// What the shell provides the game besides drawing (game/machine.hpp): the
// clock, the random digits, and text as a row of glyphs, on every platform.
#include "game/machine.hpp"
#include "game/ticks.hpp"

#include <SDL.h>

#include <cstdlib>

int32_t read_clock_ms() {
    return ticks_from_clock(SDL_GetTicks());
}

// The C library's generator, which the title seeds from the clock when the first game starts.
void seed_random_digits(uint32_t seed) {
    std::srand(static_cast<unsigned>(seed));
}

int random_digit() {
    return std::rand() % 10;
}

void draw_text(int x, int y, const char *text) {
    if (text == nullptr) return;
    for (const char *c = text; *c != '\0'; ++c, x += cell_px) {
        draw_glyph(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int8_t>(*c - 32));
    }
}
