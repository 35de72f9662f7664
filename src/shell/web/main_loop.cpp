// The main loop in a page, which hands control back to the browser between
// display frames: each frame runs a pass, and one more for each key read.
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
    game_pass = pass;  // run by the display frame the browser calls once per refresh
    emscripten_set_main_loop(run_display_frame, 0, 1);
}

void stop_main_loop() {
    // In a page, exit alone leaves the browser calling the pass; so the last frame stays on the canvas.
    emscripten_cancel_main_loop();
}
