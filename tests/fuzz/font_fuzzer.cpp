// Coverage-guided fuzzing of the one input that comes from outside the game:
// the font file. Each input is a file's bytes, handed to the real loader as
// start-up hands it the bytes it read: the header checks, SDL's BMP reader,
// the checks of the picture SDL made, its copy in the screen's format and the
// check that it draws something. A font that passes is then drawn from, every
// character the game draws, on the screen and across its edges, as frames do.
// No input may crash, trip a sanitizer, or make anything allocate more than
// the 32 MiB a font's picture may take (the run's -malloc_limit_mb).
#include "game/machine.hpp"
#include "shell/shell.hpp"

#include <cstdlib>

namespace {

// Every character the game draws: the codes 32 to 126.
struct AllCharacters {
    char text[96] = {};
    AllCharacters() {
        for (int code = 32; code <= 126; ++code) text[code - 32] = static_cast<char>(code);
    }
};

const AllCharacters all_characters;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    start_up();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    SDL_Surface *const shipped_font = font;
    font = font_from_bytes("bigfont.bmp", data, size);
    if (font != nullptr) {
        draw_text(0, 0, all_characters.text);
        draw_text(-cell_px / 2, screen_height_px - cell_px / 2, all_characters.text);
        SDL_FreeSurface(font);
    }
    font = shipped_font;
    return 0;
}
