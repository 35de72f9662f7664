// The font on the desktop: the file's bytes, once checked, decoded by SDL,
// converted to the screen's format and looked at (docs/robustness.md).
#include "desktop.hpp"

#include "shell/platform.hpp"
#include "shell/shell.hpp"

#include "game/machine.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The 0xFFRRGGBB colour of `pixel` in `format`; black beyond a palette's
// colours, which SDL_GetRGB would read past.
uint32_t colour_of(uint32_t pixel, const SDL_PixelFormat *format) {
    const SDL_Palette *palette = format->palette;
    if (palette != nullptr && pixel >= static_cast<uint32_t>(palette->ncolors)) return 0xFF000000u;
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(pixel, const_cast<SDL_PixelFormat *>(format), &r, &g, &b);
    return 0xFF000000u | uint32_t{r} << 16 | uint32_t{g} << 8 | b;
}

// The pixel value at (x, y) of a surface of 1 to 4 bytes a pixel.
uint32_t pixel_at(const SDL_Surface *picture, int x, int y) {
    int bytes = picture->format->BytesPerPixel;
    const Uint8 *at = static_cast<const Uint8 *>(picture->pixels) + y * picture->pitch + x * bytes;
    uint32_t value = 0;
    if (bytes == 3) {
        for (int i = 0; i < 3; ++i) value |= uint32_t{at[SDL_BYTEORDER == SDL_LIL_ENDIAN ? i : 2 - i]} << (8 * i);
        return value;
    }
    Uint8 one = 0;
    Uint16 two = 0;
    switch (bytes) {
    case 1: std::memcpy(&one, at, 1); return one;
    case 2: std::memcpy(&two, at, 2); return two;
    default: std::memcpy(&value, at, 4); return value;
    }
}

// A glyph's index is a signed 8-bit number, so at most 128 cells are ever
// drawn from, and only the first 32 columns of each.
const int64_t reachable_cells = 128;

// Whether every pixel that glyphs can be drawn from holds the same value.
bool all_one_colour(SDL_Surface *picture) {
    int bytes = picture->format->BytesPerPixel;
    int columns = std::min(picture->w, cell_px);
    int rows = static_cast<int>(std::min<int64_t>(picture->h, reachable_cells * cell_px));
    SDL_LockSurface(picture);
    const Uint8 *first = static_cast<const Uint8 *>(picture->pixels);
    bool same = true;
    for (int y = 0; y < rows && same; ++y) {
        const Uint8 *row = first + static_cast<std::ptrdiff_t>(y) * picture->pitch;
        for (int x = 0; x < columns && same; ++x) same = std::memcmp(row + x * bytes, first, bytes) == 0;
    }
    SDL_UnlockSurface(picture);
    return same;
}

// Whether the picture holds anything to see; says so on standard error if not.
bool draws_something(const char *name, SDL_Surface *picture) {
    if (!all_one_colour(picture)) return true;
    // A damaged depth or palette leaves every glyph blank.
    std::fprintf(stderr, "Unable to use %s: all its pixels are one colour, so it would draw nothing\n", name);
    return false;
}

// The picture in `format`, the one given freed; or the one given, if it
// can't be converted (its blits then convert every glyph as it is drawn).
SDL_Surface *in_format(SDL_Surface *picture, const SDL_PixelFormat *format, const char *name) {
    SDL_Surface *converted = is_in_the_games_format(format)
                                 ? SDL_ConvertSurface(picture, const_cast<SDL_PixelFormat *>(format), SDL_SWSURFACE)
                                 : copy_in_format(picture, format);
    if (converted == nullptr) {
        std::fprintf(stderr, "%s could not be converted to the screen's format (%s); its glyphs are converted as"
                     " they are drawn\n", name, SDL_GetError());
        return picture;
    }
    SDL_FreeSurface(picture);
    return converted;
}

}  // namespace

void load_font() {
    font = nullptr;
    size_t count = 0;
    unsigned char *bytes = read_font_file(font_file_name, max_font_file_bytes, count);
    if (bytes == nullptr) return;
    font = font_from_bytes(font_file_name, bytes, count, screen->format);
    std::free(bytes);
}

SDL_Surface *font_from_bytes(const char *name, const unsigned char *bytes, size_t count,
                             const SDL_PixelFormat *format) {
    // Looked at first: SDL would allocate whatever size a header claims.
    if (!font_header_may_be_loaded(name, bytes, count)) return nullptr;
    SDL_RWops *stream = SDL_RWFromConstMem(bytes, static_cast<int>(count));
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
    loaded = in_format(loaded, format, name);
    if (!draws_something(name, loaded)) {
        SDL_FreeSurface(loaded);
        return nullptr;
    }
    warn_if_font_is_small(name, loaded);
    return loaded;
}

SDL_Surface *copy_in_format(SDL_Surface *picture, const SDL_PixelFormat *format) {
    SDL_Surface *copy = SDL_CreateRGBSurface(SDL_SWSURFACE, picture->w, picture->h, 32, format->Rmask,
                                             format->Gmask, format->Bmask, format->Amask);
    if (copy == nullptr) return nullptr;
    SDL_LockSurface(picture);
    for (int y = 0; y < picture->h; ++y) {
        Uint32 *row = reinterpret_cast<Uint32 *>(static_cast<Uint8 *>(copy->pixels) + y * copy->pitch);
        for (int x = 0; x < picture->w; ++x) {
            row[x] = word_in_format(format, colour_of(pixel_at(picture, x, y), picture->format));
        }
    }
    SDL_UnlockSurface(picture);
    return copy;
}
