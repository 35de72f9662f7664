// The font in a page. The page preloads its own bigfont.bmp, which the
// browser decodes into a picture when the page loads: SDL finds it by that
// name, and decodes no bytes of its own, so the desktop's checks of the
// file's bytes have nothing to look at here.
#include "web.hpp"

#include "shell/platform.hpp"
#include "shell/shell.hpp"

#include <cstdio>

void load_font() {
    // Loading locks the font's surface once, which must not read its canvas
    // back: the canvas reads it back once, when it first draws a glyph.
    choose_lock_defaults();
    SDL_RWops *stream = SDL_RWFromFile(font_file_name, "rb");
    font = stream != nullptr ? SDL_LoadBMP_RW(stream, 1) : nullptr;
    if (font == nullptr) {
        std::fprintf(stderr, "Unable to load %s: %s\n", font_file_name, SDL_GetError());
        return;
    }
    if (!font_picture_can_serve(font_file_name, font)) {
        SDL_FreeSurface(font);
        font = nullptr;
        return;
    }
    warn_if_font_is_small(font_file_name, font);
}
