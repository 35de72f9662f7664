// What each platform (desktop/, web/: the build compiles one) implements
// besides the drawing primitives the game declares in game/machine.hpp.
#pragma once

#include <SDL.h>

// Starts SDL's video and opens the window: the 640x480 surface of 32-bit pixels
// the game draws on. Ends the process with status 1, saying why, if either fails.
SDL_Surface *open_window();

// Loads bigfont.bmp from the working directory into `font`, or leaves it
// null and says why on standard error.
void load_font();

// Runs `pass` for the rest of the process's life, as the platform runs a loop.
void run_main_loop(void (*pass)());

// Stops the main loop, before the game ends the process on the player's word.
void stop_main_loop();
