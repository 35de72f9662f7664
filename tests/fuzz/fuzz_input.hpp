// The fuzzer's input format, shared by the fuzzer that plays it and the seed
// writer that writes its first inputs, so the two cannot drift apart.
//
// 4 bytes of start tick count, little-endian, then records of 3 bytes each:
//   op even: advance the clock by (b1 | b2 << 8) * advance_scales_ms[op >> 1 & 3] ms
//            (0 ms to about 3.6 hours) and run one pass;
//   op odd, bit 3 clear: a key event, queued for the passes to come (each
//            pass acts on the next key-down queued), a release if op bit 2
//            is set, of the symbol fuzz_symbol(b1) when op bit 1 is clear, or
//            of any symbol below 2048, (b1 | b2 << 8) & 0x7FF, when it is set;
//   op odd, bit 3 set: the digits b1 % 10 and b2 % 10 join the digits that
//            arrive in the row, in the order the input names them (all the
//            input's digits, wherever they stand; from the first again after
//            the last; 0 to 9 over and over if the input names none).
#pragma once

#include "shell/keys.hpp"

#include <cstddef>
#include <cstdint>
#include <iterator>

const int32_t advance_scales_ms[4] = {1, 10, 100, 200};

// Symbols beside the game's keys, which it must ignore.
const int32_t ignored_symbols[] = {1107, 1111, SDLK_a, SDLK_RETURN, SDLK_KP_PLUS};

const size_t fuzz_symbol_count = std::size(key_table) + std::size(ignored_symbols);

// Every key of the game's table first, then the ignored ones.
inline int32_t fuzz_symbol(uint8_t index) {
    size_t at = index % fuzz_symbol_count;
    return at < std::size(key_table) ? key_table[at].symbol : ignored_symbols[at - std::size(key_table)];
}

// Whether a record with this op names digits to come.
inline bool is_digits_record(uint8_t op) {
    return (op & 1) != 0 && (op & 8) != 0;
}

// The digit character a byte of a digits record names.
inline char digit_of(uint8_t byte) {
    return static_cast<char>('0' + byte % 10);
}
