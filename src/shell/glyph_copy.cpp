// The glyph copy over plain memory, which the page draws with; the desktop's
// tests hold it to SDL's own blit, under the sanitizers, since a page reports no stray write.
#include "pixels.hpp"

#include "game/machine.hpp"

#include <cstddef>
#include <cstring>

namespace {

// A copy of w x h words, from (from_x, from_y) of one plane to (to_x, to_y) of another.
struct PlaneCopy {
    int32_t from_x, from_y, to_x, to_y, w, h;
};

// Cuts a run of words so that its position on one plane, `start`, lies
// within 0..limit; its position on the other plane, `other`, moves alike.
void cut(int32_t &start, int32_t &other, int32_t &length, int32_t limit) {
    if (start < 0) {
        length += start;
        other -= start;
        start = 0;
    }
    if (start + length > limit) length = limit - start;
}

// The copy cut as SDL's blit cuts it, first to `source`, then to `target`;
// nothing is left to copy when its w or h is 0 or less.
PlaneCopy clipped_copy(PlaneCopy copy, const PixelPlane &source, const PixelPlane &target) {
    cut(copy.from_x, copy.to_x, copy.w, source.width_px);
    cut(copy.from_y, copy.to_y, copy.h, source.height_px);
    cut(copy.to_x, copy.from_x, copy.w, target.width_px);
    cut(copy.to_y, copy.from_y, copy.h, target.height_px);
    return copy;
}

}  // namespace

void copy_glyph(const PixelPlane &font, const PixelPlane &screen, int32_t x, int32_t y, int32_t index) {
    PlaneCopy copy = clipped_copy({0, index * cell_px, x, y, cell_px, cell_px}, font, screen);
    if (copy.w <= 0 || copy.h <= 0) return;
    for (int32_t row = 0; row < copy.h; ++row) {
        std::memcpy(screen.words + screen.pitch_words * (copy.to_y + row) + copy.to_x,
                    font.words + font.pitch_words * (copy.from_y + row) + copy.from_x,
                    static_cast<size_t>(copy.w) * sizeof(uint32_t));
    }
}
