// The keys the game listens to, and what each gives it; everything not listed is ignored.
// The drain translates by this one list, and the tests and the fuzzer take their symbols from it.
#pragma once

#include "game/game.hpp"

#include <SDL.h>

#include <cstdint>

struct KeyMapping {
    int32_t symbol;  // an SDL key symbol
    int32_t key;     // what the game sees in pending_key
};

// By SDL's names, which hold where an SDL numbers keys its own way (the
// page's). The numbers are symbols SDL 1.2 does not name: docs/design.md says whose.
inline constexpr KeyMapping key_table[] = {
    {SDLK_BACKSPACE, key_backspace},
    {SDLK_SPACE, key_space},
    {SDLK_0, '0'}, {SDLK_KP0, '0'}, {SDLK_MINUS, '0'}, {1112, '0'},
    {SDLK_1, '1'}, {SDLK_KP1, '1'}, {SDLK_HASH, '1'},
    {SDLK_2, '2'}, {SDLK_KP2, '2'}, {1105, '2'},
    {SDLK_3, '3'}, {SDLK_KP3, '3'}, {1102, '3'},
    {SDLK_4, '4'}, {SDLK_KP4, '4'}, {1104, '4'},
    {SDLK_5, '5'}, {SDLK_KP5, '5'}, {SDLK_CLEAR, '5'},
    {SDLK_6, '6'}, {SDLK_KP6, '6'}, {1103, '6'},
    {SDLK_7, '7'}, {SDLK_KP7, '7'}, {SDLK_DOLLAR, '7'},
    {SDLK_8, '8'}, {SDLK_KP8, '8'}, {1106, '8'},
    {SDLK_9, '9'}, {SDLK_KP9, '9'}, {1099, '9'},
};

// The key that quits; kept out of the table, since the game itself never sees it.
inline constexpr int32_t quit_symbol = SDLK_ESCAPE;

// The game's key for an SDL key symbol, or -1 if the symbol is not one the game uses.
int32_t translate_key(int32_t symbol);
