// The game's 0xAARRGGBB colours in a screen's own pixel format, and a surface's pixels as a plane of words.
#include "shell.hpp"

namespace {

// `channel` (0 to 255) scaled, rounded, to the bits of `mask`, in their place.
uint32_t channel_in_mask(uint32_t channel, uint32_t mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while ((mask >> shift & 1) == 0) ++shift;
    uint64_t most = mask >> shift;
    return static_cast<uint32_t>((channel * most + 127) / 255) << shift;
}

}  // namespace

PixelPlane plane_of(SDL_Surface *surface) {
    return {static_cast<uint32_t *>(surface->pixels), surface->w, surface->h, surface->pitch / 4};
}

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
