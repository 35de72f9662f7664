// Preloaded into the real game by the window benchmark: counts the frames it
// presents in a word of the file PLUM_PRESENT_COUNTER names, which the
// benchmark maps too, so it can tell how many passes a key took to the screen.
#include <SDL.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The shared count, or null where the file can't be mapped.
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

}  // namespace

extern "C" void SDL_UpdateRect(SDL_Surface *surface, Sint32 x, Sint32 y, Uint32 w, Uint32 h) {
    using UpdateRect = void (*)(SDL_Surface *, Sint32, Sint32, Uint32, Uint32);
    static auto real = reinterpret_cast<UpdateRect>(dlsym(RTLD_NEXT, "SDL_UpdateRect"));
    if (real != nullptr) real(surface, x, y, w, h);
    if (volatile long *count = shared_count()) ++*count;
}
