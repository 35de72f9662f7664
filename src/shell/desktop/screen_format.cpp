// The font copied into the format of a screen that is not the game's own
// 0xAARRGGBB: the classic library's own conversion gets channels wider than
// 8 bits wrong (every colour it maps into them comes out as 0, so the
// converted font would be one colour), so the game converts it itself.
#include "desktop.hpp"

#include "shell/shell.hpp"

#include <cstring>

namespace {

// The 0xFFRRGGBB colour of `pixel` in `format`. A pixel beyond a palette's
// colours (a damaged file can hold such) is black: SDL_GetRGB would read
// past the palette's end.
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

}  // namespace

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
