// Key events put on SDL's real queue, as the player's keyboard puts them.
#pragma once

#include <SDL.h>

// Queues a key-down (pressed) or key-up (released) of `symbol`; false if the queue is full.
inline bool push_key(Uint8 type, SDLKey symbol) {
    SDL_Event event = {};
    event.type = type;
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = symbol;
    return SDL_PushEvent(&event) == 0;
}
