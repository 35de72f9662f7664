// The font on the desktop. The file is read whole, once, from one opening,
// and SDL decodes those very bytes, after the checks of its header; the
// picture is then converted to the screen's format and looked at.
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
// can't be converted. Blits from a surface in the screen's own format are
// plain copies, many times cheaper than converting every glyph every frame.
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
