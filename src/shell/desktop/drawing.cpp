// The drawing primitives on the desktop: the fill in memory, the glyphs SDL's
// blits (the present is window_picture.cpp's, with the window).
#include "shell/shell.hpp"

#include "game/machine.hpp"

void fill_rect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t pixel) {
    const uint32_t word = screen_word(pixel);
    SDL_LockSurface(screen);
    fill_words(plane_of(screen), x, y, w, h, word);
    SDL_UnlockSurface(screen);
}

void draw_glyph(int16_t x, int16_t y, int8_t index) {
    // Without a font every blit would fail and draw nothing; skip it outright.
    if (font == nullptr) return;
    SDL_Rect source = {0, static_cast<Sint16>(index * cell_px), cell_px, cell_px};
    SDL_Rect destination = {x, y, cell_px, cell_px};
    SDL_UpperBlit(font, &source, screen, &destination);
}
