// The screen's fill and the glyph copy as plain loops over memory, with no
// SDL: the page draws through both, the desktop fills through the first, and
// the desktop's tests, sanitizers and fuzzer run the very same code.
#pragma once

#include <cstdint>

// A picture of 32-bit words in memory: `height_px` rows of `width_px` words,
// each row `pitch_words` words after the one before.
struct PixelPlane {
    uint32_t *words;
    int32_t width_px, height_px, pitch_words;
};

// Writes `word` into every word of the rectangle, which the caller keeps on the plane.
void fill_words(const PixelPlane &plane, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t word);

// Copies font cell `index` of `font` (one column of cells of `cell_px`) to
// (x, y) of `screen`, clipped to both, as SDL_UpperBlit copies it.
void copy_glyph(const PixelPlane &font, const PixelPlane &screen, int32_t x, int32_t y, int32_t index);
