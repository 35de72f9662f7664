// What the platforms' drawing shares: a surface's pixels as a plane of
// words, and text as a row of glyphs.
#include "shell.hpp"

#include "game/machine.hpp"

PixelPlane plane_of(SDL_Surface *surface) {
    return {static_cast<uint32_t *>(surface->pixels), surface->w, surface->h, surface->pitch / 4};
}

void draw_text(int x, int y, const char *text) {
    if (text == nullptr) return;
    for (const char *c = text; *c != '\0'; ++c, x += cell_px) {
        draw_glyph(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int8_t>(*c - 32));
    }
}
