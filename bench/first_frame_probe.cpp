// Preloaded into the real game by the benchmarks: lets the first frames it
// presents reach the screen (one, or as many as PLUM_PROBE_PRESENTS says),
// then ends the process at once, so the parent's clock measures from the
// process's start to its first frame shown, and its usage the memory the
// game holds once it runs. A present is SDL_UpdateRect (the whole picture)
// or SDL_UpdateRects (the bands a window the shell scales sends).
#include <SDL.h>

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// Counts a present that has reached SDL; ends the process once the last one wanted has.
void count_present() {
    static const char *wanted = getenv("PLUM_PROBE_PRESENTS");
    static long left = wanted != nullptr ? atol(wanted) : 1;
    if (--left <= 0) _exit(0);
}

// Set while a present runs, so that one SDL makes through the other's name counts once.
bool presenting = false;

}  // namespace

extern "C" void SDL_UpdateRect(SDL_Surface *surface, Sint32 x, Sint32 y, Uint32 w, Uint32 h) {
    using UpdateRect = void (*)(SDL_Surface *, Sint32, Sint32, Uint32, Uint32);
    static auto real = reinterpret_cast<UpdateRect>(dlsym(RTLD_NEXT, "SDL_UpdateRect"));
    const bool outermost = !presenting;
    presenting = true;
    if (real != nullptr) real(surface, x, y, w, h);
    presenting = !outermost;
    if (outermost) count_present();
}

extern "C" void SDL_UpdateRects(SDL_Surface *surface, int count, SDL_Rect *rects) {
    using UpdateRects = void (*)(SDL_Surface *, int, SDL_Rect *);
    static auto real = reinterpret_cast<UpdateRects>(dlsym(RTLD_NEXT, "SDL_UpdateRects"));
    const bool outermost = !presenting;
    presenting = true;
    if (real != nullptr) real(surface, count, rects);
    presenting = !outermost;
    if (outermost) count_present();
}
