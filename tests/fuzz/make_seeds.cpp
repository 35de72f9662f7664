// Writes the fuzzer's first inputs: a few whole games in its input format,
// one file each, into the folder named on the command line.
#include "fuzz_input.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Bytes = std::string;

Bytes start(uint32_t tick) {
    return {static_cast<char>(tick), static_cast<char>(tick >> 8), static_cast<char>(tick >> 16),
            static_cast<char>(tick >> 24)};
}

// Advances the clock by `count` units of advance_scales_ms[scale] and runs a pass.
Bytes advance(int count, int scale = 0) {
    return {static_cast<char>(scale << 1), static_cast<char>(count & 0xFF), static_cast<char>(count >> 8 & 0xFF)};
}

// The fuzzer's index of a symbol of the key table.
char index_of(int32_t symbol) {
    for (int index = 0; index < static_cast<int>(fuzz_symbol_count); ++index) {
        if (fuzz_symbol(static_cast<uint8_t>(index)) == symbol) return static_cast<char>(index);
    }
    std::fprintf(stderr, "symbol %d is not among the fuzzer's keys\n", symbol);
    std::exit(1);
}

// Names the digits that arrive, two per record, in order.
Bytes digits(const std::string &names) {
    Bytes out;
    for (size_t k = 0; k + 1 < names.size(); k += 2) out += Bytes{1 | 8, static_cast<char>(names[k] - '0'),
                                                                  static_cast<char>(names[k + 1] - '0')};
    return out;
}

// A key pressed and released.
Bytes press(int32_t symbol) {
    char index = index_of(symbol);
    return Bytes{1, index, 0} + Bytes{1 | 4, index, 0};
}

Bytes repeat(const Bytes &bytes, int times) {
    Bytes out;
    for (int k = 0; k < times; ++k) out += bytes;
    return out;
}

Bytes game_with_typing(uint32_t tick) {
    Bytes out = start(tick) + digits("2718281828459045") + advance(5) + press(SDLK_SPACE) + advance(5);
    for (int digit = 0; digit < 30; ++digit) {
        out += advance(10, 1) + press(SDLK_KP0 + digit % 10) + advance(3);
        out += press(SDLK_BACKSPACE) + advance(2) + press(SDLK_0 + (digit * 7) % 10) + advance(4);
    }
    return out;
}

Bytes untouched_game_and_restart(uint32_t tick) {
    Bytes out = start(tick) + press(SDLK_SPACE) + advance(1);
    out += repeat(advance(20, 1), 90);  // 18 s: the game ends
    return out + press(SDLK_SPACE) + advance(1) + repeat(advance(20, 1), 20);
}

// After a restart at speed 91 one frame of 1030 ms runs 103 steps, within
// which the interval goes 1000, 1098 (the first digit), 1052 (the second,
// after the speed grew to 95), and the countdown stands at 1078.
Bytes restart_then_one_long_frame(uint32_t tick) {
    Bytes out = start(tick) + press(SDLK_SPACE) + advance(1);
    out += repeat(advance(20, 1), 90);  // 18 s: the game ends at speed 160
    return out + press(SDLK_SPACE) + advance(1) + advance(103, 1);
}

Bytes stalls(uint32_t tick) {
    Bytes out = start(tick) + press(SDLK_SPACE) + advance(1);
    for (int k = 0; k < 3; ++k) out += advance(65535, 3) + press(SDLK_SPACE) + advance(1);  // about 3.6 hours each
    return out;
}

void write(const std::string &folder, const char *name, const Bytes &bytes) {
    std::string path = folder + "/" + name;
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    write(argv[1], "typing", game_with_typing(1000));
    write(argv[1], "untouched", untouched_game_and_restart(0));
    write(argv[1], "across_2_31", untouched_game_and_restart(0x80000000u - 5000));
    write(argv[1], "across_2_32", game_with_typing(0u - 3000));
    write(argv[1], "stalls", stalls(123456));
    write(argv[1], "restart_then_one_long_frame", restart_then_one_long_frame(2000));
    return 0;
}
