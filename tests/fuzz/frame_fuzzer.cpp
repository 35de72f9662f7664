// Coverage-guided fuzzing of whole games: the input is a start time and a
// sequence of time advances and key events (fuzz_input.hpp), played through
// the real shell's pass (frame, then event drain) under SDL's dummy video
// driver. After every frame the game's invariants must hold.
//
// The input owns everything that varies: the clock is its own, and the
// digits, which the title seeds from a fresh reading of the real clock, are
// seeded again from the input's clock right after the frame that starts the
// first game (no digit arrives in that frame). So running the fuzzer on a
// saved input plays the same game, digit for digit, every time.
#include "fuzz_input.hpp"

#include "support/invariants.hpp"

#include "game/record.hpp"
#include "shell/shell.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const GameState program_start_state = game;

// Queues one key event; Escape released would end the process, so it is left out.
void queue_key(uint8_t op, uint8_t low, uint8_t high) {
    int32_t symbol = (op & 2) == 0 ? fuzz_symbol(low) : (low | high << 8) & 0x7FF;
    bool release = (op & 4) != 0;
    if (release && symbol == SDLK_ESCAPE) return;
    SDL_Event event = {};
    event.type = release ? SDL_KEYUP : SDL_KEYDOWN;
    event.key.type = event.type;
    std::memcpy(&event.key.keysym.sym, &symbol, sizeof symbol);  // may lie beyond SDLKey's enumerators
    SDL_PushEvent(&event);  // a full queue drops it, as SDL does for a player's keys
}

// Stops the run with the broken rule and the state it was found in.
void fail(const std::string &what, int32_t now_ms) {
    std::fprintf(stderr, "invariant broken at %d ms: %s (phase %d, speed %d, typed \"%.22s\", target \"%.22s\")\n",
                 now_ms, what.c_str(), static_cast<int>(game.phase), game.speed, game.typed, game.target);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    start_up();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 4) return 0;
    game = program_start_state;
    pending_key = no_key;
    SDL_Event stale;
    while (SDL_PollEvent(&stale)) {
    }
    uint32_t start = data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24;
    int32_t now_ms = ticks_from_clock(start);
    InvariantChecker checker;
    for (size_t at = 4; at + 3 <= size; at += 3) {
        uint8_t op = data[at];
        if ((op & 1) != 0) {
            queue_key(op, data[at + 1], data[at + 2]);
            continue;
        }
        now_ms = ticks_plus(now_ms, (data[at + 1] | data[at + 2] << 8) * advance_scales_ms[op >> 1 & 3]);
        Phase phase_before = game.phase;
        checker.before_frame(now_ms);
        run_pass_at(now_ms);
        if (phase_before == Phase::Title && game.phase == Phase::Playing) std::srand(static_cast<unsigned>(now_ms));
        std::string broken = checker.after_frame();
        if (!broken.empty()) fail(broken, now_ms);
    }
    return 0;
}
