// The picture scaled into a window a whole number of times its size, in crisp
// blocks, and only where it changed: a frame mostly changes a band or two of text.
#include "pixels.hpp"

#include <cstddef>
#include <cstring>

namespace {

// The first word of row `y` of `plane`.
uint32_t *row_of(const PixelPlane &plane, int32_t y) { return plane.words + static_cast<ptrdiff_t>(plane.pitch_words) * y; }

// Whether row `y` of `picture` differs from the same row of `shown`; copies it there if so.
bool take_row_if_changed(const PixelPlane &picture, const PixelPlane &shown, int32_t y) {
    const size_t row_bytes = static_cast<size_t>(picture.width_px) * sizeof(uint32_t);
    if (std::memcmp(row_of(picture, y), row_of(shown, y), row_bytes) == 0) return false;
    std::memcpy(row_of(shown, y), row_of(picture, y), row_bytes);
    return true;
}

// Writes one row of `width_px` pixels `scale` times wider: each pixel `scale` times over.
void widen_row(const uint32_t *from, uint32_t *to, int32_t width_px, int32_t scale) {
    for (int32_t x = 0; x < width_px; ++x) {
        const uint32_t word = from[x];
        for (int32_t k = 0; k < scale; ++k) to[k] = word;
        to += scale;
    }
}

}  // namespace

int32_t take_changed_bands(const PixelPlane &picture, const PixelPlane &shown, RowBand *bands) {
    int32_t count = 0;
    bool in_band = false;
    for (int32_t y = 0; y < picture.height_px; ++y) {
        const bool changed = take_row_if_changed(picture, shown, y);
        if (changed && in_band) ++bands[count - 1].row_count;
        if (changed && !in_band) bands[count++] = {y, 1};
        in_band = changed;
    }
    return count;
}

void scale_band(const PixelPlane &picture, const PixelPlane &window, int32_t scale, RowBand band) {
    const size_t window_row_bytes = static_cast<size_t>(picture.width_px) * scale * sizeof(uint32_t);
    for (int32_t y = band.first_row; y < band.first_row + band.row_count; ++y) {
        uint32_t *first = row_of(window, y * scale);
        widen_row(row_of(picture, y), first, picture.width_px, scale);
        // The block's other rows are copies of its first.
        for (int32_t k = 1; k < scale; ++k) std::memcpy(row_of(window, y * scale + k), first, window_row_bytes);
    }
}
