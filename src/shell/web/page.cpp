// The main loop and the keys in a page, which must hand control back to the
// browser between frames.
#include "shell/keys.hpp"
#include "shell/platform.hpp"

#include "game/game.hpp"

#include <emscripten.h>

namespace {

// The most passes one animation frame runs: more than a typist strikes in a
// frame, and a bound on the frame's time. Keys beyond it wait for the next frame.
const int most_passes_a_frame = 16;

void (*game_pass)() = nullptr;

// One display frame: a pass, and one more for each key the last drain read,
// so that every key struck since the last frame is drawn by the next one shown.
void run_display_frame() {
    for (int passes = 0; passes < most_passes_a_frame; ++passes) {
        game_pass();
        if (pending_key == no_key) return;
    }
}

}  // namespace

void run_main_loop(void (*pass)()) {
    // The browser calls the frame once per display refresh instead.
    game_pass = pass;
    emscripten_set_main_loop(run_display_frame, 0, 1);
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
