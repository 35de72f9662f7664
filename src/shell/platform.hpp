// What each platform implements besides the drawing primitives the game
// declares (game/machine.hpp): the desktop's SDL window in desktop/, the
// page's canvas in web/. The build compiles one of the two folders.
#pragma once

#include <SDL.h>

// Starts SDL's video and opens the 640x480 window of 32-bit pixels: its
// surface. Ends the process with status 1, saying why, if either fails.
SDL_Surface *open_window();

// Loads bigfont.bmp from the working directory into `font`, or leaves it
// null and says why on standard error.
void load_font();

// Runs `pass` for the rest of the process's life, as the platform runs a loop.
void run_main_loop(void (*pass)());

// Stops the main loop, before the game ends the process on the player's word.
void stop_main_loop();
