// The drawing primitives in a page. The browser's SDL keeps each surface in a
// canvas of its own and blits by asking the screen's canvas to draw from the
// font's, one call per glyph; drawing those calls costs the browser more than
// all the rest of a frame. Here the glyphs are copied in memory into the
// screen's pixels, as the desktop's SDL copies them, and the browser gets the
// whole picture at once, when it is presented: the same picture, for the cost
// of a page that puts one image on a canvas.
#include "web.hpp"

#include "shell/shell.hpp"

#include "game/machine.hpp"

#include <emscripten.h>

namespace {

// The font's pixels in memory, in the screen's format (both are the browser's
// 32-bit RGBA); no words until the first glyph is drawn.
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

// Tells the browser's SDL how the canvas locks its surfaces, once. Every frame
// rewrites every pixel, so locking the screen need not first copy the canvas
// back into memory; that halves the cost of a pass. And every pixel the game
// writes is opaque already (the fill's black has its alpha byte set, the font
// is an opaque image), so SDL need not set each pixel's alpha byte again on
// every lock and unlock.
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
