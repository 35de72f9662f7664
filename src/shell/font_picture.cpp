// What every platform asks of the font's picture once SDL has loaded it; one
// that can't serve is named on standard error, and the game plays without text.
#include "shell.hpp"

#include "game/machine.hpp"

#include <cstdio>

namespace {

// The font is one column of cells for the character codes 32 to 126.
const int font_cell_count = 95;

}  // namespace

const char font_file_name[] = "bigfont.bmp";

bool font_picture_can_serve(const char *path, const SDL_Surface *picture) {
    // Crafted headers get such pictures from the classic library, whose
    // conversion would then crash (docs/robustness.md).
    const SDL_PixelFormat *format = picture->format;
    bool usable = picture->w > 0 && picture->h > 0 && picture->pixels != nullptr && format != nullptr &&
                  format->BytesPerPixel >= 1 && format->BytesPerPixel <= 4 && format->BitsPerPixel >= 1 &&
                  format->BitsPerPixel <= 32 && format->BytesPerPixel == (format->BitsPerPixel + 7) / 8 &&
                  (format->BitsPerPixel > 8 || format->palette != nullptr) &&
                  picture->pitch >= picture->w * format->BytesPerPixel;
    if (!usable) {
        std::fprintf(stderr, "Unable to use %s: it loads as %dx%d pixels of %d bits, which no glyph can be drawn from\n",
                     path, picture->w, picture->h, format != nullptr ? format->BitsPerPixel : 0);
    }
    return usable;
}

void warn_if_font_is_small(const char *name, const SDL_Surface *loaded) {
    if (loaded->w >= cell_px && loaded->h >= cell_px * font_cell_count) return;
    std::fprintf(stderr, "%s is %dx%d pixels, smaller than the %dx%d the game draws from;"
                 " some characters will be missing\n",
                 name, loaded->w, loaded->h, cell_px, cell_px * font_cell_count);
}
