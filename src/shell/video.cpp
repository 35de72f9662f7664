// The screen, the font and the drawing primitives built on them.
#include "shell.hpp"

#include "game/machine.hpp"

#include <cstdio>

SDL_Surface *screen = nullptr;
SDL_Surface *font = nullptr;

namespace {

// The font is one column of cells for the character codes 32 to 126.
const int font_cell_count = 95;

// Warns when a loaded font is too small for every character the game draws.
void check_font_size(const char *name, const SDL_Surface *loaded) {
    if (loaded->w >= cell_px && loaded->h >= cell_px * font_cell_count) return;
    std::fprintf(stderr, "%s is %dx%d pixels, smaller than the %dx%d the game draws from;"
                 " some characters will be missing\n",
                 name, loaded->w, loaded->h, cell_px, cell_px * font_cell_count);
}

// The font's picture in the screen's own format, the one given freed; or the
// one given, if it can't be converted.
SDL_Surface *in_screen_format(SDL_Surface *picture, const char *name) {
#ifndef __EMSCRIPTEN__
    // Blits from a surface in the screen's own format are plain copies, many
    // times cheaper than converting every glyph on every frame. (In a page
    // the browser decodes the image into a 32-bit surface already, and its
    // SDL has no such call.)
    SDL_Surface *converted = SDL_DisplayFormat(picture);
    if (converted == nullptr) {
        std::fprintf(stderr, "%s could not be converted to the screen's format (%s); its glyphs are converted as"
                     " they are drawn\n", name, SDL_GetError());
        return picture;
    }
    SDL_FreeSurface(picture);
    return converted;
#else
    (void)name;
    return picture;
#endif
}

}  // namespace

void load_font() {
    const char name[] = "bigfont.bmp";
    font = nullptr;
    // Looked at first: SDL would wait for ever on a FIFO, and allocate
    // whatever size a header claims.
    if (!font_file_may_be_loaded(name)) return;
    SDL_RWops *file = SDL_RWFromFile(name, "rb");
    SDL_Surface *loaded = file != nullptr ? SDL_LoadBMP_RW(file, 1) : nullptr;
    if (loaded == nullptr) {
        // The game still runs, only without text; say why, since the screen won't.
        std::fprintf(stderr, "Unable to load %s: %s\n", name, SDL_GetError());
        return;
    }
    if (!font_picture_can_serve(name, loaded)) {
        SDL_FreeSurface(loaded);
        return;
    }
    loaded = in_screen_format(loaded, name);
    if (!font_picture_draws_something(name, loaded)) {
        SDL_FreeSurface(loaded);
        return;
    }
    check_font_size(name, loaded);
    font = loaded;
}

#ifndef __EMSCRIPTEN__  // a page draws through canvas.cpp
// The fill writes every pixel of every frame, the loop never sleeps, so this
// loop of 32-bit stores is the hottest code in the game. Compiled for the
// widest vector stores the processor has, picked when the program loads, with
// a portable version for every other machine.
// (GCC only: clang 14 emits the clones but no symbol that other files can link to.)
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && !defined(__clang__)
#define FILL_TARGET_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define FILL_TARGET_CLONES
#endif

FILL_TARGET_CLONES
void fill_rect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t pixel) {
    SDL_LockSurface(screen);
    uint32_t *pixels = static_cast<uint32_t *>(screen->pixels);
    for (int32_t row = 0; row < h; ++row) {
        uint32_t *first = pixels + (screen->pitch * (y + row)) / 4 + x;
        for (int32_t column = 0; column < w; ++column) first[column] = pixel;
    }
    SDL_UnlockSurface(screen);
}

void draw_glyph(int16_t x, int16_t y, int8_t index) {
    // Without a font every blit would fail and draw nothing; skip it outright.
    if (font == nullptr) return;
    SDL_Rect source = {0, static_cast<Sint16>(index * cell_px), cell_px, cell_px};
    SDL_Rect destination = {x, y, cell_px, cell_px};
    SDL_UpperBlit(font, &source, screen, &destination);
}
#endif

void draw_text(int x, int y, const char *text) {
    if (text == nullptr) return;
    for (const char *c = text; *c != '\0'; ++c, x += cell_px) {
        draw_glyph(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int8_t>(*c - 32));
    }
}

#ifndef __EMSCRIPTEN__
void present_screen() {
    SDL_UpdateRect(screen, 0, 0, screen_width_px, screen_height_px);
}
#endif
