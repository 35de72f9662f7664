// Coverage-guided fuzzing of whole games: the input is a start time and a
// sequence of time advances, key events and digits to come (fuzz_input.hpp),
// played through the real frame routine on the recording machine, with the
// keys read as the shell's drain reads them: the key-downs the key table
// knows wait in order, and each frame acts on the next one. After every frame
// the game's invariants must hold.
//
// The input owns everything that varies: the clock is its own and so are the
// digits, which the recording machine hands out from the input's script. So
// running the fuzzer on a saved input plays the same game, digit for digit,
// every time.
#include "fuzz_input.hpp"

#include "support/invariants.hpp"
#include "support/recording_machine.hpp"

#include "game/record.hpp"

#include <cstdio>
#include <cstdlib>
#include <deque>

namespace {

const GameState program_start_state = game;

// Stops the run with the broken rule and the state it was found in.
void fail(const std::string &what, int32_t now_ms) {
    std::fprintf(stderr, "invariant broken at %d ms: %s (phase %d, speed %d, typed \"%.22s\", target \"%.22s\")\n",
                 now_ms, what.c_str(), static_cast<int>(game.phase), game.speed, game.typed, game.target);
    std::abort();
}

// The key-down that one key record delivers to the drain, or no_key.
int32_t key_of(uint8_t op, uint8_t low, uint8_t high) {
    if ((op & 4) != 0) return no_key;  // a release: only Escape's acts, and it would end the game
    int32_t symbol = (op & 2) == 0 ? fuzz_symbol(low) : (low | high << 8) & 0x7FF;
    return translate_key(symbol);
}

// The digits the input names, in order; none, and they run 0 to 9.
std::string digits_of(const uint8_t *data, size_t size) {
    std::string digits;
    for (size_t at = 4; at + 3 <= size; at += 3) {
        if (is_digits_record(data[at])) digits += {digit_of(data[at + 1]), digit_of(data[at + 2])};
    }
    return digits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 4) return 0;
    game = program_start_state;
    pending_key = no_key;
    machine.reset({}, digits_of(data, size));
    uint32_t start = data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24;
    int32_t now_ms = ticks_from_clock(start);
    InvariantChecker checker;
    std::deque<int32_t> queued_keys;
    for (size_t at = 4; at + 3 <= size; at += 3) {
        uint8_t op = data[at];
        if (is_digits_record(op)) continue;
        if ((op & 1) != 0) {
            int32_t key = key_of(op, data[at + 1], data[at + 2]);
            if (key != no_key) queued_keys.push_back(key);
            continue;
        }
        pending_key = queued_keys.empty() ? no_key : queued_keys.front();
        if (!queued_keys.empty()) queued_keys.pop_front();
        now_ms = ticks_plus(now_ms, (data[at + 1] | data[at + 2] << 8) * advance_scales_ms[op >> 1 & 3]);
        machine.clock_readings_ms = {now_ms};
        checker.before_frame(now_ms);
        size_t digits_before = machine.digits_given;
        game_frame(now_ms);
        std::string broken = checker.after_frame(machine.digits_handed_out_since(digits_before));
        if (!broken.empty()) fail(broken, now_ms);
        pending_key = no_key;
    }
    return 0;
}
