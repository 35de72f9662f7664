// The desktop's window: the largest whole multiple of 640x480 the desktop holds,
// scaled by the layer itself, or by the shell on the classic library (docs/sdl-implementations.md).
#include "desktop.hpp"

#include "shell/shell.hpp"

#include "game/game.hpp"
#include "game/machine.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Room left around a scaled window, each way, for its frame and the desktop's
// panels: 2560x1440 gives 2x, not a 3x window of the screen's whole height.
const int room_for_the_desktop_px = 64;

// The largest scale a player may choose: its window's rectangles must fit SDL's 16-bit fields.
const int most_players_scale = 16;

// Why the video mode could not be set: SDL's reason, or, where SDL lost it, what the game knows.
std::string why_no_video_mode() {
    std::string why = SDL_GetError();
    if (!why.empty()) return why;
    char driver[64] = "?";
    SDL_VideoDriverName(driver, sizeof driver);
    return "SDL gave no reason, on its " + std::string(driver) + " video driver";
}

// The window's scale for the desktop SDL reports; 0 if SDL reports none.
int window_scale_for_the_desktop() {
    // Before the video mode is set, the current size is the desktop's, on the
    // screen the window will open on.
    const SDL_VideoInfo *desktop = SDL_GetVideoInfo();
    if (desktop == nullptr || desktop->current_w <= 0 || desktop->current_h <= 0) return 0;
    return window_scale_for_desktop(desktop->current_w, desktop->current_h);
}

// The window's scale as the layer's variable's value: "" for none, which leaves the layer its own.
std::string scale_for_the_layer() {
    const int scale = window_scale_for_the_desktop();
    return scale > 0 ? std::to_string(scale) : "";
}

// The picture in the classic library's window, at the player's scale or the
// desktop's, which the shell scales it into; a 640x480 window where the larger can't open.
SDL_Surface *picture_the_shell_scales() {
    int scale = players_window_scale() > 0 ? players_window_scale() : std::max(1, window_scale_for_the_desktop());
    SDL_Surface *window = SDL_SetVideoMode(screen_width_px * scale, screen_height_px * scale, 32, SDL_SWSURFACE);
    if (window == nullptr && scale > 1) {
        scale = 1;
        window = SDL_SetVideoMode(screen_width_px, screen_height_px, 32, SDL_SWSURFACE);
    }
    if (window == nullptr) fail_start_up("set 640x480 video", why_no_video_mode().c_str());
    SDL_Surface *picture = picture_for_window(window, scale);
    if (picture == nullptr) fail_start_up("set 640x480 video", SDL_GetError());
    return picture;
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
// renderer; null where there is none (an older layer then takes a GPU renderer itself).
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

}  // namespace

int players_window_scale() {
    const char *chosen = std::getenv("SDL12COMPAT_WINDOW_SCALING");
    if (chosen == nullptr) return 0;
    const double scale = std::atof(chosen);  // the layer reads a number with a fraction; a block is whole
    return scale < 1 ? 1 : static_cast<int>(std::min(scale, static_cast<double>(most_players_scale)));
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
    if (!sdl_scales_windows()) return picture_the_shell_scales();
    const std::string scale = scale_for_the_layer();
    SDL_Surface *window = window_on_the_plain_framebuffer(scale);
    if (window == nullptr) window = window_through_a_renderer(scale);
    if (window == nullptr) fail_start_up("set 640x480 video", why_no_video_mode().c_str());
    return window;
}
