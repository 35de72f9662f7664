// The fill, the glyph copy and the scaling into a larger window as plain loops over
// memory, with no SDL, so that the desktop's tests, sanitizers and fuzzer run the page's code too.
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

// A run of a picture's rows: `row_count` rows from `first_row` on.
struct RowBand {
    int32_t first_row, row_count;
};

// The runs of rows in which `picture` differs from `shown` (of its size), into `bands`
// (room for a run per two rows); `shown` then equals `picture`. How many runs.
int32_t take_changed_bands(const PixelPlane &picture, const PixelPlane &shown, RowBand *bands);

// Writes every pixel of the band's rows of `picture` as a `scale` by `scale`
// block of `window`, which holds the picture `scale` times in each direction.
void scale_band(const PixelPlane &picture, const PixelPlane &window, int32_t scale, RowBand band);
