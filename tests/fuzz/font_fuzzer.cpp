// Coverage-guided fuzzing of the one input that comes from outside the game:
// the font file. Each input is a file's bytes, handed to the real loader as
// start-up hands it the bytes it read: the header checks, SDL's BMP reader,
// the checks of the picture SDL made, its conversion to the screen's format
// and the check that it draws something. A font that passes is then drawn
// from, every character the game draws, on the screen and across its edges,
// as frames do: by SDL's blit, as on the desktop, and by the page's own glyph
// copy. Each input also takes the path of a screen of 10 bits a channel,
// where the game converts SDL's picture itself. No input may crash, trip a
// sanitizer, or make anything allocate more than the 32 MiB a font's picture
// may take (the run's -malloc_limit_mb).
#include "game/machine.hpp"
#include "shell/desktop/desktop.hpp"
#include "shell/shell.hpp"

#include <cstdlib>
#include <vector>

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

// A screen's words in memory of exactly its size, so that the sanitizer
// sees any copy that strays past it.
std::vector<uint32_t> page_screen(screen_width_px *screen_height_px);

// Every glyph the font holds and one past it, copied as the page copies
// them, into the middle of the page's screen and across each of its corners.
void copy_as_the_page_does(SDL_Surface *loaded) {
    if (loaded->format->BytesPerPixel != 4) return;  // left as SDL read it, for want of memory
    const PixelPlane target = {page_screen.data(), screen_width_px, screen_height_px, screen_width_px};
    const int32_t half_px = cell_px / 2;
    const int32_t places[][2] = {{304, 240}, {-half_px, -half_px}, {screen_width_px - half_px, -half_px},
                                 {-half_px, screen_height_px - half_px},
                                 {screen_width_px - half_px, screen_height_px - half_px}};
    SDL_LockSurface(loaded);
    for (int32_t index = -1; index <= 95; ++index) {
        for (const auto &place : places) copy_glyph(plane_of(loaded), target, place[0], place[1], index);
    }
    SDL_UnlockSurface(loaded);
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
    font = font_from_bytes("bigfont.bmp", data, size, screen->format);
    if (font != nullptr) {
        draw_text(0, 0, all_characters.text);
        draw_text(-cell_px / 2, screen_height_px - cell_px / 2, all_characters.text);
        copy_as_the_page_does(font);
        SDL_FreeSurface(font);
    }
    font = shipped_font;
    SDL_Surface *ten_bit_font = font_from_bytes("bigfont.bmp", data, size, ten_bit_surface->format);
    if (ten_bit_font != nullptr) SDL_FreeSurface(ten_bit_font);
    return 0;
}
