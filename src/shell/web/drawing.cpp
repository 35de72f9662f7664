// The drawing primitives in a page: glyphs copied in memory, as the desktop's
// SDL copies them, and the whole picture put on the canvas once a frame (docs/web.md).
#include "web.hpp"

#include "shell/shell.hpp"

#include "game/machine.hpp"

#include <emscripten.h>

namespace {

// The font's pixels in memory, in the screen's format (the browser's 32-bit
// RGBA for both); no words until the first glyph is drawn.
PixelPlane font_plane = {nullptr, 0, 0, 0};

// Whether the screen is locked: from the frame's fill until it is presented.
bool screen_locked = false;

// Copies the font's picture out of its canvas into memory, once: the font
// stays locked from then on, since nothing ever draws on it.
void lock_font() {
    choose_lock_defaults();
    // The screen is locked without a copy of its canvas; the font's one lock needs that copy.
    emscripten_run_script("SDL.defaults.discardOnLock = false;");
    SDL_LockSurface(font);
    emscripten_run_script("SDL.defaults.discardOnLock = true;");
    font_plane = plane_of(font);
}

// Locks the screen for the frame's drawing, unless it is locked already.
void lock_screen() {
    if (screen_locked) return;
    choose_lock_defaults();
    SDL_LockSurface(screen);
    screen_locked = true;
}

}  // namespace

// Tells the browser's SDL, once, that a lock need not copy the canvas back
// (every frame rewrites every pixel) nor set alpha bytes (every pixel is opaque).
void choose_lock_defaults() {
    static bool chosen = false;
    if (chosen) return;
    emscripten_run_script("SDL.defaults.discardOnLock = true; SDL.defaults.opaqueFrontBuffer = false;");
    chosen = true;
}

void fill_rect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t pixel) {
    lock_screen();
    fill_words(plane_of(screen), x, y, w, h, screen_word(pixel));
}

void draw_glyph(int16_t x, int16_t y, int8_t index) {
    if (font == nullptr) return;
    if (font_plane.words == nullptr) lock_font();
    lock_screen();
    copy_glyph(font_plane, plane_of(screen), x, y, index);
}

void present_screen() {
    // The unlock puts the picture on the canvas; the update is SDL's own step.
    if (screen_locked) SDL_UnlockSurface(screen);
    screen_locked = false;
    SDL_UpdateRect(screen, 0, 0, screen_width_px, screen_height_px);
}
