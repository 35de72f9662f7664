// The main loop and the keys in a page, which must hand control back to the
// browser between frames.
#include "shell/keys.hpp"
#include "shell/platform.hpp"

#include <emscripten.h>

void run_main_loop(void (*pass)()) {
    // The browser calls the pass once per display refresh instead.
    emscripten_set_main_loop(pass, 0, 1);
}

void stop_main_loop() {
    // In a page, exit alone leaves the browser calling the pass: stop that
    // first, so the last frame stays on the canvas.
    emscripten_cancel_main_loop();
}

// Whether the game uses the key with this symbol: one of the key table's, or
// the quit key. The page asks before SDL hears a key, and leaves every
// other key to the browser.
extern "C" EMSCRIPTEN_KEEPALIVE int key_is_the_games(int32_t symbol) {
    return translate_key(symbol) != no_key || symbol == quit_symbol;
}
