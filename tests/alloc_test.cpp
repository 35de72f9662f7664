// The game allocates nothing while it runs: every allocation of this process
// is counted, and whole games played through the real pass must add none of
// the game's own. The game and the shell are linked into this program, so an
// allocation is theirs when the code that asked for it lies in this
// program's own code; the libraries' allocations (some SDL 1.2s allocate on
// every present) are counted apart and named, but are not the game's doing.
#include "support/events.hpp"
#include "support/game_fixture.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

// Counting goes through the C library's own allocator, which glibc names
// __libc_malloc and its kin; elsewhere (musl, macOS) the test skips.
#if defined(__GLIBC__)
extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *pointer, size_t size);
void __libc_free(void *pointer);
}
#endif

// Where this program's own code lies, as the linker marks it.
extern "C" char __executable_start[];
extern "C" char etext[];

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
std::atomic<long> library_allocations{0};

// Counts an allocation asked for by the code at `caller`: this program's (the
// game's, the shell's), or a library's.
[[maybe_unused]] void note_allocation(const void *caller) {
    if (!counting.load(std::memory_order_relaxed)) return;
    const char *code = static_cast<const char *>(caller);
    const bool ours = code >= __executable_start && code < etext;
    (ours ? allocations : library_allocations).fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

#if defined(__GLIBC__)
// Every allocation in the process, SDL's and the C++ library's included,
// comes through these; each notes who asked.
extern "C" void *malloc(size_t size) {
    note_allocation(__builtin_return_address(0));
    return __libc_malloc(size);
}
extern "C" void *calloc(size_t count, size_t size) {
    note_allocation(__builtin_return_address(0));
    return __libc_calloc(count, size);
}
extern "C" void *realloc(void *pointer, size_t size) {
    note_allocation(__builtin_return_address(0));
    return __libc_realloc(pointer, size);
}
extern "C" void free(void *pointer) { __libc_free(pointer); }

// C++'s own allocations, made in the code that asks for them (a string or a
// vector in the game would call these from the game's code).
void *operator new(size_t size) {
    note_allocation(__builtin_return_address(0));
    if (void *block = __libc_malloc(size > 0 ? size : 1)) return block;
    throw std::bad_alloc();
}
void *operator new[](size_t size) {
    note_allocation(__builtin_return_address(0));
    if (void *block = __libc_malloc(size > 0 ? size : 1)) return block;
    throw std::bad_alloc();
}
void operator delete(void *pointer) noexcept { __libc_free(pointer); }
void operator delete[](void *pointer) noexcept { __libc_free(pointer); }
void operator delete(void *pointer, size_t) noexcept { __libc_free(pointer); }
void operator delete[](void *pointer, size_t) noexcept { __libc_free(pointer); }
#endif

namespace {

class Allocations : public GameTest {};

TEST_F(Allocations, NoneWhileGamesArePlayed) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "counting allocations needs glibc's __libc_malloc, which this C library lacks";
#endif
    const SDLKey keys[] = {SDLK_SPACE, SDLK_KP4, SDLK_BACKSPACE, SDLK_7, SDLK_a, SDLK_SPACE};
    run_pass_at(0);  // anything done once, on the first pass, is start-up
    counting = true;
    int32_t now_ms = 0;
    for (int pass = 0; pass < 20000; ++pass) {
        if (pass % 7 == 0) push_key(SDL_KEYDOWN, keys[(pass / 7) % 6]);
        if (pass % 500 == 499) now_ms += 3600 * 1000;  // a stall of an hour now and then
        Phase phase_before = game.phase;
        run_pass_at(now_ms += 3);
        // The title seeds the digits from the real clock: seed them here, so every run plays alike.
        if (phase_before == Phase::Title && game.phase == Phase::Playing) seed_random_digits(1);
    }
    counting = false;
    EXPECT_EQ(allocations.load(), 0) << "allocations the game's and the shell's code asked for (the libraries' own: "
                                     << library_allocations.load() << ")";
    EXPECT_NE(game.phase, Phase::Title) << "the passes played games";
}

}  // namespace
