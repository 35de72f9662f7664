// The font in a page: the picture the browser decoded from the page's own
// bigfont.bmp as it loaded, which SDL finds by that name (docs/robustness.md).
#include "web.hpp"

#include "shell/platform.hpp"
#include "shell/shell.hpp"

#include <cstdio>

void load_font() {
    // Loading locks the font once; its canvas is read back once, when the first glyph is drawn.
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
