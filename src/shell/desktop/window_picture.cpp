// The picture the game draws on, and its present: the window itself where SDL
// scales it or it is 640x480; otherwise scaled by the shell, the changed rows alone.
#include "desktop.hpp"

#include "shell/shell.hpp"

#include "game/machine.hpp"

#include <cstring>
#include <vector>

namespace {

// The window the picture is scaled into, `window_scale` times; null where the picture is the window.
SDL_Surface *scaled_window = nullptr;
int32_t window_scale = 1;
// The picture as the window shows it now, row for row, once the first present has shown it whole.
std::vector<uint32_t> shown_words;
bool shown_whole = false;
// A present's bands: runs of the picture's rows, and the window's rectangles that show them.
RowBand bands[(screen_height_px + 1) / 2];
SDL_Rect band_rects[(screen_height_px + 1) / 2];

PixelPlane shown_plane() {
    return {shown_words.data(), screen_width_px, screen_height_px, screen_width_px};
}

// The first present's band: the whole picture, which the window then shows.
int32_t take_whole_picture() {
    const PixelPlane picture = plane_of(screen);
    for (int32_t y = 0; y < screen_height_px; ++y) {
        std::memcpy(shown_words.data() + y * screen_width_px, picture.words + y * picture.pitch_words,
                    screen_width_px * sizeof(uint32_t));
    }
    shown_whole = true;
    bands[0] = {0, screen_height_px};
    return 1;
}

// The window's rectangle that shows `band` of the picture.
SDL_Rect window_rect_of(RowBand band) {
    return {0, static_cast<Sint16>(band.first_row * window_scale), static_cast<Uint16>(screen_width_px * window_scale),
            static_cast<Uint16>(band.row_count * window_scale)};
}

// Scales what changed of the picture into the window; the bands, in `bands` and `band_rects`: how many.
int32_t scale_changes_into_window() {
    const int32_t count = shown_whole ? take_changed_bands(plane_of(screen), shown_plane(), bands) : take_whole_picture();
    SDL_LockSurface(scaled_window);
    for (int32_t k = 0; k < count; ++k) {
        scale_band(plane_of(screen), plane_of(scaled_window), window_scale, bands[k]);
        band_rects[k] = window_rect_of(bands[k]);
    }
    SDL_UnlockSurface(scaled_window);
    return count;
}

}  // namespace

bool sdl_scales_windows() {
    // The compatibility layer numbers itself from 1.2.50 on; the classic library's last release is 1.2.15.
    const SDL_version *linked = SDL_Linked_Version();
    return SDL_VERSIONNUM(linked->major, linked->minor, linked->patch) >= SDL_VERSIONNUM(1, 2, 50);
}

SDL_Surface *picture_for_window(SDL_Surface *window, int32_t scale) {
    if (scale == 1) return window;
    const SDL_PixelFormat *format = window->format;
    SDL_Surface *picture = SDL_CreateRGBSurface(SDL_SWSURFACE, screen_width_px, screen_height_px, 32, format->Rmask,
                                                format->Gmask, format->Bmask, format->Amask);
    if (picture == nullptr) return nullptr;
    shown_words.assign(static_cast<size_t>(screen_width_px) * screen_height_px, 0);
    shown_whole = false;
    scaled_window = window;
    window_scale = scale;
    return picture;
}

void present_screen() {
    if (scaled_window == nullptr) {
        SDL_UpdateRect(screen, 0, 0, screen_width_px, screen_height_px);
        return;
    }
    // Every pass presents, as in a window SDL scales: with nothing changed, no band.
    SDL_UpdateRects(scaled_window, scale_changes_into_window(), band_rects);
}
