// Preloaded into the real game by the benchmarks: lets the first frames it
// presents reach the screen (one, or as many as PLUM_PROBE_PRESENTS says),
// then ends the process at once, so the parent's clock measures from the
// process's start to its first frame shown, and its usage the memory the
// game holds once it runs.
#include <SDL.h>

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

extern "C" void SDL_UpdateRect(SDL_Surface *surface, Sint32 x, Sint32 y, Uint32 w, Uint32 h) {
    using UpdateRect = void (*)(SDL_Surface *, Sint32, Sint32, Uint32, Uint32);
    static auto real = reinterpret_cast<UpdateRect>(dlsym(RTLD_NEXT, "SDL_UpdateRect"));
    static const char *wanted = getenv("PLUM_PROBE_PRESENTS");
    static long left = wanted != nullptr ? atol(wanted) : 1;
    if (real != nullptr) real(surface, x, y, w, h);
    if (--left <= 0) _exit(0);
}
