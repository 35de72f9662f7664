// The game allocates nothing while it runs: every allocation of this process
// is counted, and whole games played through the real pass must add none.
#include "support/events.hpp"
#include "support/game_fixture.hpp"

#include <atomic>
#include <cstdlib>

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

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

[[maybe_unused]] void note_allocation() {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

#if defined(__GLIBC__)
// Every allocation in the process, SDL's and the C++ library's included, comes through these.
extern "C" void *malloc(size_t size) {
    note_allocation();
    return __libc_malloc(size);
}
extern "C" void *calloc(size_t count, size_t size) {
    note_allocation();
    return __libc_calloc(count, size);
}
extern "C" void *realloc(void *pointer, size_t size) {
    note_allocation();
    return __libc_realloc(pointer, size);
}
extern "C" void free(void *pointer) { __libc_free(pointer); }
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
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_NE(game.phase, Phase::Title) << "the passes played games";
}

}  // namespace
