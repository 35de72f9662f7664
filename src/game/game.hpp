// The game as the shell sees it: the frame routine, and the one-slot input
// that the shell's drain fills between frames.
#pragma once

#include "ticks.hpp"

#include <cstdint>

// The key read by the last drain, for the next frame to act on:
// -1 none, 8 backspace, 32 space, '0'..'9' a digit.
extern int32_t pending_key;

// The game's name: the title line, and the window's caption.
const char game_title[] = "Plumvelderquisbanoth";

const int32_t no_key = -1;
const int32_t key_backspace = 8;
const int32_t key_space = 32;

// Advances, draws and presents one frame at tick count `now_ms`.
void game_frame(int32_t now_ms);
