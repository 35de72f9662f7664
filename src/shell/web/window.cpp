// The page's window: the browser's SDL draws its one screen on the page's canvas.
#include "shell/platform.hpp"
#include "shell/shell.hpp"

#include "game/machine.hpp"

#include <cstdlib>
#include <string>

SDL_Surface *open_window() {
    if (init_sdl_video() < 0) fail_start_up("init SDL", std::string(SDL_GetError()).c_str());
    // From here on every exit shuts SDL down.
    std::atexit(SDL_Quit);
    SDL_Surface *window = SDL_SetVideoMode(screen_width_px, screen_height_px, 32, SDL_SWSURFACE);
    if (window == nullptr) fail_start_up("set 640x480 video", std::string(SDL_GetError()).c_str());
    return window;
}
