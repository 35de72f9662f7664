// Coverage-guided fuzzing of the one input that comes from outside the game:
// the font file. Each input is a file's bytes, handed to the real loader as
// start-up hands it the bytes it read: the header checks, SDL's BMP reader,
// the checks of the picture SDL made, its copy in the screen's format and the
// check that it draws something. A font that passes is then drawn from, every
// character the game draws, on the screen and across its edges, as frames do.
// Each input also takes the path of a screen of 10 bits a channel, where the
// game copies SDL's picture into the screen's format itself. No input may
// crash, trip a sanitizer, or make anything allocate more than the 32 MiB a
// font's picture may take (the run's -malloc_limit_mb).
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

// A surface in the format of the classic library's screen on an X server of
// depth 30 (under the compatibility layer, which makes no such surfaces, SDL's
// nearest one).
SDL_Surface *ten_bit_surface = nullptr;

// The checks and SDL's reader as start-up takes them, and then the game's
// own copy of the picture that a screen of 10 bits a channel gets.
void copy_as_for_a_ten_bit_screen(const uint8_t *data, size_t size) {
    if (!font_header_may_be_loaded("bigfont.bmp", data, size)) return;
    SDL_RWops *stream = SDL_RWFromConstMem(data, static_cast<int>(size));
    SDL_Surface *picture = stream != nullptr ? SDL_LoadBMP_RW(stream, 1) : nullptr;
    if (picture == nullptr) return;
    if (font_picture_can_serve("bigfont.bmp", picture)) SDL_FreeSurface(copy_in_format(picture, ten_bit_surface->format));
    SDL_FreeSurface(picture);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    start_up();
    ten_bit_surface = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 32, 0x3FF00000, 0x000FFC00, 0x000003FF, 0);
    return ten_bit_surface != nullptr ? 0 : 1;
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
    copy_as_for_a_ten_bit_screen(data, size);
    return 0;
}
