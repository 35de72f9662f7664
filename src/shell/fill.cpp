// The screen's fill, the hottest loop of the game: the build compiles this file
// with -O3, from which GCC and Clang vectorise it (docs/performance.md).
#include "pixels.hpp"

void fill_words(const PixelPlane &plane, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t word) {
    for (int32_t row = 0; row < h; ++row) {
        uint32_t *first = plane.words + plane.pitch_words * (y + row) + x;
        for (int32_t column = 0; column < w; ++column) first[column] = word;
    }
}
