// What the platforms' drawing shares: the screen and the font that start-up
// sets, and a surface's pixels as a plane of words.
#include "shell.hpp"

SDL_Surface *screen = nullptr;
SDL_Surface *font = nullptr;

PixelPlane plane_of(SDL_Surface *surface) {
    return {static_cast<uint32_t *>(surface->pixels), surface->w, surface->h, surface->pitch / 4};
}
