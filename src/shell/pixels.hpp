// The screen's fill and the glyph copy as plain loops over memory, with no
// SDL: the page draws through them, and the desktop's tests, sanitizers and
// fuzzer run the very same code.
#pragma once

#include <cstdint>

// A picture of 32-bit words in memory: `height_px` rows of `width_px` words,
// each row `pitch_words` words after the one before.
struct PixelPlane {
    uint32_t *words;
    int32_t width_px, height_px, pitch_words;
};

// A copy of w x h words, from (from_x, from_y) of one plane to (to_x, to_y) of another.
struct PlaneCopy {
    int32_t from_x, from_y, to_x, to_y, w, h;
};

// Writes `word` into every word of the rectangle, which the caller keeps on the plane.
void fill_words(const PixelPlane &plane, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t word);

// The copy of a w x h block from (from_x, from_y) of `source` to (to_x, to_y)
// of `target`, cut as SDL's blit cuts it: first to the source, then to the
// target. Nothing is left to copy when its w or h is 0 or less.
PlaneCopy clipped_copy(PlaneCopy copy, const PixelPlane &source, const PixelPlane &target);

// Copies font cell `index` of `font` (one column of cells of `cell_px`) to
// (x, y) of `screen`, clipped to both, as SDL_UpperBlit copies it.
void copy_glyph(const PixelPlane &font, const PixelPlane &screen, int32_t x, int32_t y, int32_t index);
