// What the game asks of the SDL 1.2 it finds itself running on.
//
// Two libraries give the SDL 1.2 API: the classic one, and the compatibility
// layer over SDL2 that current distributions ship in its place. The game is
// built against either and runs on either (they share one ABI), so which one
// it has is known only once it runs: the compatibility layer reports a patch
// level of 50 and above, far beyond the classic library's last (15), just so
// that programs can tell.
//
// On the compatibility layer the game asks, unless the player said otherwise
// in the same variables, for
// - SDL2's software renderer drawing straight into the window's framebuffer.
//   Left to itself SDL2 presents through OpenGL; without a GPU that is Mesa's
//   software rasteriser, which made a pass ten times dearer than on the
//   classic library, loaded a hundred megabytes, and crashed inside Mesa
//   under a limit on the address space. The picture is the same pixels;
// - a window the largest whole multiple of 640x480 that the screen holds,
//   the picture scaled up in crisp blocks (the game still draws 640x480),
//   since a 640x480 window is a sixth of a 1920x1080 screen. The classic
//   library can't scale: there the window stays 640x480.
//
// Each variable the player set, to anything, is left as it is: that is the
// way back to SDL's own choice (SDL12COMPAT_WINDOW_SCALING=1 for a 640x480
// window, SDL_FRAMEBUFFER_ACCELERATION=1 for OpenGL). The ones the game sets
// are SDL's alone: the layer reads them in SDL_Init and SDL_SetVideoMode, and
// then they are taken away again, so that nothing the game starts (nor a
// test's games, started from a process that ran the shell) inherits them.
#include "shell.hpp"
#include "system.hpp"

#include "game/machine.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// Room left around a scaled window, in pixels each way, for its frame and
// title bar and the desktop's panels: a window exactly the screen's height
// can't be shown whole (2560x1440 gives 2x, not a 1440-pixel-high 3x).
const int room_for_the_desktop_px = 64;

// The variables the game set for SDL, to be taken away once SDL has read them.
const char *chosen_for_sdl[4] = {};
int chosen_count = 0;

}  // namespace

bool on_sdl_compatibility_layer() {
    // The classic library stopped at 1.2.15; the compatibility layer reports
    // 1.2.50 and on. (The browser's SDL, a port of its own, reports 1.3.0.)
    const int first_compatibility_layer_patch = 50;
    const SDL_version *linked = SDL_Linked_Version();
    return linked->major == 1 && linked->minor == 2 && linked->patch >= first_compatibility_layer_patch;
}

void choose_unless_player_set(const char *name, const char *value) {
    if (std::getenv(name) != nullptr) return;  // the player's choice stands
    const int most = static_cast<int>(sizeof chosen_for_sdl / sizeof chosen_for_sdl[0]);
    if (chosen_count == most) return;
    set_environment_variable(name, value);
    chosen_for_sdl[chosen_count++] = name;
}

void put_back_players_sdl_variables() {
    for (int k = 0; k < chosen_count; ++k) remove_environment_variable(chosen_for_sdl[k]);
    chosen_count = 0;
}

int window_scale_for_desktop(int desktop_width_px, int desktop_height_px) {
    int across = (desktop_width_px - room_for_the_desktop_px) / screen_width_px;
    int down = (desktop_height_px - room_for_the_desktop_px) / screen_height_px;
    return std::max(1, std::min(across, down));
}

void choose_sdl_paths_before_init() {
    if (on_sdl_compatibility_layer()) choose_sdl_paths();
}

void choose_sdl_paths() {
    // Both are needed: the renderer alone still presents its framebuffer
    // through OpenGL, and the framebuffer alone still renders through it.
    choose_unless_player_set("SDL_RENDER_DRIVER", "software");
    choose_unless_player_set("SDL_FRAMEBUFFER_ACCELERATION", "0");
    // Read by the layer in SDL_Init: every pixel of a scaled window a crisp block.
    choose_unless_player_set("SDL12COMPAT_SCALE_METHOD", "nearest");
}

void choose_window_scale_before_video_mode() {
    if (on_sdl_compatibility_layer()) choose_window_scale();
}

void choose_window_scale() {
    // Before the video mode is set, the current size is the desktop's, on the
    // screen the window will open on.
    const SDL_VideoInfo *desktop = SDL_GetVideoInfo();
    if (desktop == nullptr || desktop->current_w <= 0 || desktop->current_h <= 0) return;
    int scale = window_scale_for_desktop(desktop->current_w, desktop->current_h);
    choose_unless_player_set("SDL12COMPAT_WINDOW_SCALING", std::to_string(scale).c_str());
}
