// Preloaded into the real game by the start-up benchmark: lets the first
// present of a frame reach the screen, then ends the process at once, so the
// parent's clock measures from the process's start to its first frame shown.
#include <SDL.h>

#include <dlfcn.h>
#include <unistd.h>

extern "C" void SDL_UpdateRect(SDL_Surface *surface, Sint32 x, Sint32 y, Uint32 w, Uint32 h) {
    using UpdateRect = void (*)(SDL_Surface *, Sint32, Sint32, Uint32, Uint32);
    auto real = reinterpret_cast<UpdateRect>(dlsym(RTLD_NEXT, "SDL_UpdateRect"));
    if (real != nullptr) real(surface, x, y, w, h);
    _exit(0);
}
