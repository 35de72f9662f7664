// The game's colours in the screen's own pixel format. The game writes its
// colours as 0xAARRGGBB words, which every screen of 8 bits a channel in that
// order shows as meant. A screen of another format (an X server of depth 30 gives the
// classic library a 2-10-10-10 screen) gets them through its own masks; and
// the font is copied into that format here too, since the classic library's
// own conversion gets channels wider than 8 bits wrong: every colour it maps
// into them comes out as 0, so the converted font would be one colour.
#include "shell.hpp"

#include <cstring>

namespace {

// `channel` (0 to 255) scaled, rounded, to the bits of `mask`, in their place.
uint32_t channel_in_mask(uint32_t channel, uint32_t mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while ((mask >> shift & 1) == 0) ++shift;
    uint64_t most = mask >> shift;
    return static_cast<uint32_t>((channel * most + 127) / 255) << shift;
}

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

uint32_t word_in_format(const SDL_PixelFormat *format, uint32_t colour) {
    return channel_in_mask(colour >> 16 & 0xFF, format->Rmask) | channel_in_mask(colour >> 8 & 0xFF, format->Gmask) |
           channel_in_mask(colour & 0xFF, format->Bmask) | channel_in_mask(colour >> 24, format->Amask);
}

bool is_in_the_games_format(const SDL_PixelFormat *format) {
    // Widths alone would pass a screen whose channels are in another order.
    const bool in_the_games_places =
        format->Rmask == 0x00FF0000u && format->Gmask == 0x0000FF00u && format->Bmask == 0x000000FFu;
    return format->BytesPerPixel == 4 && in_the_games_places;
}

uint32_t screen_word(uint32_t colour) {
    return is_in_the_games_format(screen->format) ? colour : word_in_format(screen->format, colour);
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
