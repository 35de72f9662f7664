// The desktop's window, and what the game asks of the SDL 1.2 underneath as
// it opens it.
//
// Three libraries give the SDL 1.2 API: the classic one; the compatibility
// layer over SDL2, which current distributions ship in its place; and that
// layer over sdl2-compat over SDL3, where distributions are going next. The
// game is built against any and runs on any (they share one ABI), so it asks
// each the same, in variables that only the layer and what lies under it
// read, unless the player set them (the player's way back to SDL's own choice):
// - a window the largest whole multiple of 640x480 that the desktop holds,
//   the picture scaled up in crisp blocks (the game still draws 640x480),
//   since a 640x480 window is a sixth of a 1920x1080 screen;
// - SDL's software renderer drawing straight into the window's plain
//   framebuffer. Left to itself the layer presents through OpenGL, which
//   without a GPU is Mesa's software rasteriser: ten times the cost of a
//   pass, a hundred megabytes and thirty threads, for the same pixels. Newer
//   layers make every window an OpenGL one for as long as OpenGL is SDL's
//   first renderer, whatever renderer is asked for: naming no OpenGL library
//   that loads is the one way to a plain window there;
// - where the video driver has no plain framebuffer to draw into (SDL's
//   Wayland drivers), that window cannot open, and the game takes SDL's own
//   way, a GPU renderer;
// - and, wherever a GPU renderer is Mesa's software rasteriser, that on the
//   one thread the game's loop needs, not on a thread for every core.
// What the game set is SDL's alone: taken away again once SDL has read it, so
// that nothing the game starts (nor a test's games, started from a process
// that ran the shell) inherits it.
#include "desktop.hpp"

#include "shell/shell.hpp"
#include "shell/system.hpp"

#include "game/game.hpp"
#include "game/machine.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Room left around a scaled window, in pixels each way, for its frame and
// title bar and the desktop's panels: a window exactly the screen's height
// can't be shown whole (2560x1440 gives 2x, not a 1440-pixel-high 3x).
const int room_for_the_desktop_px = 64;

// The variables the game set for SDL, to be taken away once SDL has read them.
const char *chosen_for_sdl[8] = {};
int chosen_count = 0;

// The window's scale for the desktop SDL reports, as a variable's value; "" if SDL reports none.
std::string window_scale_for_the_desktop() {
    // Before the video mode is set, the current size is the desktop's, on the
    // screen the window will open on.
    const SDL_VideoInfo *desktop = SDL_GetVideoInfo();
    if (desktop == nullptr || desktop->current_w <= 0 || desktop->current_h <= 0) return "";
    return std::to_string(window_scale_for_desktop(desktop->current_w, desktop->current_h));
}

// The video mode with the scale chosen and the other choices given.
SDL_Surface *video_mode_with(const std::string &scale, const char *const (*choices)[2], int count) {
    if (!scale.empty()) choose_unless_player_set("SDL12COMPAT_WINDOW_SCALING", scale.c_str());
    for (int k = 0; k < count; ++k) choose_unless_player_set(choices[k][0], choices[k][1]);
    // SDL3 reads these from a copy of the environment it takes as SDL starts: start nothing, and it takes it again.
    SDL_InitSubSystem(0);
    SDL_Surface *window = SDL_SetVideoMode(screen_width_px, screen_height_px, 32, SDL_SWSURFACE);
    put_back_players_sdl_variables();
    return window;
}

// The window on the driver's plain framebuffer, drawn by SDL's software
// renderer; null where there is none. (Where there is none, an older layer
// draws through a GPU renderer of its own accord instead.)
SDL_Surface *window_on_the_plain_framebuffer(const std::string &scale) {
    // Both the renderer and the framebuffer: either alone still presents through OpenGL.
    const char *const choices[][2] = {{"SDL_RENDER_DRIVER", "software"}, {"SDL_FRAMEBUFFER_ACCELERATION", "0"},
                                      {"SDL_VIDEO_GL_DRIVER", "/dev/null"}, {"LP_NUM_THREADS", "0"}};
    return video_mode_with(scale, choices, 4);
}

// The window as SDL opens it where there is no plain framebuffer: through a GPU renderer.
SDL_Surface *window_through_a_renderer(const std::string &scale) {
    const char *const choices[][2] = {{"LP_NUM_THREADS", "0"}};
    return video_mode_with(scale, choices, 1);
}

// Why the video mode could not be set: SDL's reason, or, where SDL lost it, what the game knows.
std::string why_no_video_mode() {
    std::string why = SDL_GetError();
    if (!why.empty()) return why;
    char driver[64] = "?";
    SDL_VideoDriverName(driver, sizeof driver);
    return "SDL gave no reason, on its " + std::string(driver) + " video driver";
}

}  // namespace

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

SDL_Surface *open_window() {
    // Read by the layer as SDL starts: every pixel of a scaled window a crisp block.
    choose_unless_player_set("SDL12COMPAT_SCALE_METHOD", "nearest");
    start_video_where_it_shows();
    put_back_players_sdl_variables();
    const std::string scale = window_scale_for_the_desktop();
    SDL_Surface *window = window_on_the_plain_framebuffer(scale);
    if (window == nullptr) window = window_through_a_renderer(scale);
    if (window == nullptr) fail_start_up("set 640x480 video", why_no_video_mode().c_str());
    return window;
}
