// The screen, the font and the drawing primitives built on them.
#include "shell.hpp"

#include "game/machine.hpp"

#include <cstdio>
#include <cstdlib>

SDL_Surface *screen = nullptr;
SDL_Surface *font = nullptr;

namespace {

// The font's file, opened by this bare name from the working directory.
const char font_file_name[] = "bigfont.bmp";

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
    SDL_Surface *converted = has_8_bit_channels(screen->format) ? SDL_DisplayFormat(picture)
                                                                : copy_in_screen_format(picture);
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
    font = nullptr;
    size_t count = 0;
    unsigned char *bytes = read_font_file(font_file_name, count);
    if (bytes == nullptr) return;
    font = font_from_bytes(font_file_name, bytes, count);
    std::free(bytes);
}

SDL_Surface *font_from_bytes(const char *name, const unsigned char *bytes, size_t count) {
    // Looked at first: SDL would allocate whatever size a header claims.
    if (!font_header_may_be_loaded(name, bytes, count)) return nullptr;
#ifndef __EMSCRIPTEN__
    SDL_RWops *stream = SDL_RWFromConstMem(bytes, static_cast<int>(count));
#else
    // In a page, SDL decodes no stream in memory: only the images that the
    // browser decoded when the page preloaded them, looked up by their names.
    // There the file is the page's own, in its memory, and nothing swaps it.
    SDL_RWops *stream = SDL_RWFromFile(name, "rb");
#endif
    SDL_Surface *loaded = stream != nullptr ? SDL_LoadBMP_RW(stream, 1) : nullptr;
    if (loaded == nullptr) {
        // The game still runs, only without text; say why, since the screen won't.
        std::fprintf(stderr, "Unable to load %s: %s\n", name, SDL_GetError());
        return nullptr;
    }
    if (!font_picture_can_serve(name, loaded)) {
        SDL_FreeSurface(loaded);
        return nullptr;
    }
    loaded = in_screen_format(loaded, name);
    if (!font_picture_draws_something(name, loaded)) {
        SDL_FreeSurface(loaded);
        return nullptr;
    }
    check_font_size(name, loaded);
    return loaded;
}

#ifndef __EMSCRIPTEN__  // a page draws through canvas.cpp
// The fill writes every pixel of every frame, the loop never sleeps, so this
// loop of 32-bit stores is the hottest code in the game; the build compiles
// this file with -O3, from which GCC and Clang vectorise it (docs/performance.md).
void fill_rect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t pixel) {
    const uint32_t word = screen_word(pixel);
    SDL_LockSurface(screen);
    uint32_t *pixels = static_cast<uint32_t *>(screen->pixels);
    for (int32_t row = 0; row < h; ++row) {
        uint32_t *first = pixels + (screen->pitch * (y + row)) / 4 + x;
        for (int32_t column = 0; column < w; ++column) first[column] = word;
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
