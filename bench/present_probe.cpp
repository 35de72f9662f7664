// Preloaded into the real game by the benchmarks: counts the frames it
// presents, a present being SDL_UpdateRect (the whole picture) or
// SDL_UpdateRects (the bands a window the shell scales sends). With
// PLUM_PROBE_PRESENTS it ends the process at once after that many, so the
// parent times the start to the first frames shown; with PLUM_PRESENT_COUNTER
// it keeps the count in a word of that file, which the parent maps too.
#include <SDL.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The shared word the count is kept in, or null where none is named.
volatile long *shared_count() {
    static volatile long *count = [] {
        const char *path = getenv("PLUM_PRESENT_COUNTER");
        int fd = path != nullptr ? open(path, O_RDWR) : -1;
        void *mapped = fd >= 0 ? mmap(nullptr, sizeof(long), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
        if (fd >= 0) close(fd);
        return mapped == MAP_FAILED ? nullptr : static_cast<volatile long *>(mapped);
    }();
    return count;
}

// Counts a present that has reached SDL; ends the process once the last one wanted has.
void count_present() {
    if (volatile long *count = shared_count()) ++*count;
    static const char *wanted = getenv("PLUM_PROBE_PRESENTS");
    static long left = wanted != nullptr ? atol(wanted) : 0;
    if (wanted != nullptr && --left <= 0) _exit(0);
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
