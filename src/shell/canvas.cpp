// The drawing primitives in a page. The browser's SDL keeps each surface in a
// canvas of its own and blits by asking the screen's canvas to draw from the
// font's, one call per glyph; drawing those calls costs the browser more than
// all the rest of a frame. Here the glyphs are copied in memory into the
// screen's pixels, as the desktop's SDL copies them, and the browser gets the
// whole picture at once, when it is presented: the same picture, for the cost
// of a page that puts one image on a canvas.
#ifdef __EMSCRIPTEN__
#include "shell.hpp"

#include "game/machine.hpp"

#include <emscripten.h>

#include <cstring>

namespace {

// The font's pixels in memory, in the screen's format (both are the browser's
// 32-bit RGBA); null until the first glyph is drawn.
const uint32_t *font_pixels = nullptr;

// Whether the screen is locked: from the frame's fill until it is presented.
bool screen_locked = false;

// Copies the font's picture out of its canvas into memory, once: the font
// stays locked from then on, since nothing ever draws on it.
void lock_font() {
    // The screen is locked without a copy of its canvas (see start_up); the
    // font's one lock needs that copy.
    emscripten_run_script("SDL.defaults.discardOnLock = false;");
    SDL_LockSurface(font);
    emscripten_run_script("SDL.defaults.discardOnLock = true;");
    font_pixels = static_cast<const uint32_t *>(font->pixels);
}

// Locks the screen for the frame's drawing, unless it is locked already.
void lock_screen() {
    if (screen_locked) return;
    SDL_LockSurface(screen);
    screen_locked = true;
}

// A copy of w x h pixels, from the font to the screen.
struct GlyphCopy {
    int32_t from_x, from_y, to_x, to_y, w, h;
};

// Cuts a run of pixels as SDL's blit cuts it, so that its position on one
// surface, `start`, lies within 0..limit; its position on the other moves alike.
void cut(int32_t &start, int32_t &other, int32_t &length, int32_t limit) {
    if (start < 0) {
        length += start;
        other -= start;
        start = 0;
    }
    if (start + length > limit) length = limit - start;
}

}  // namespace

void fill_rect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t pixel) {
    lock_screen();
    uint32_t *pixels = static_cast<uint32_t *>(screen->pixels);
    for (int32_t row = 0; row < h; ++row) {
        uint32_t *first = pixels + (screen->pitch * (y + row)) / 4 + x;
        for (int32_t column = 0; column < w; ++column) first[column] = pixel;
    }
}

void draw_glyph(int16_t x, int16_t y, int8_t index) {
    if (font == nullptr) return;
    if (font_pixels == nullptr) lock_font();
    lock_screen();
    GlyphCopy copy = {0, index * cell_px, x, y, cell_px, cell_px};
    // To the font first, then to the screen, as SDL_UpperBlit does.
    cut(copy.from_x, copy.to_x, copy.w, font->w);
    cut(copy.from_y, copy.to_y, copy.h, font->h);
    cut(copy.to_x, copy.from_x, copy.w, screen->w);
    cut(copy.to_y, copy.from_y, copy.h, screen->h);
    if (copy.w <= 0 || copy.h <= 0) return;
    uint32_t *pixels = static_cast<uint32_t *>(screen->pixels);
    for (int32_t row = 0; row < copy.h; ++row) {
        std::memcpy(pixels + (screen->pitch / 4) * (copy.to_y + row) + copy.to_x,
                    font_pixels + (font->pitch / 4) * (copy.from_y + row) + copy.from_x,
                    static_cast<size_t>(copy.w) * sizeof(uint32_t));
    }
}

void present_screen() {
    // The unlock puts the picture on the canvas; the update is SDL's own step.
    if (screen_locked) SDL_UnlockSurface(screen);
    screen_locked = false;
    SDL_UpdateRect(screen, 0, 0, screen_width_px, screen_height_px);
}
#endif
