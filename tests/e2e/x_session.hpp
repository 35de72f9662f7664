// A real X display (Xvfb, or Xwayland under a Wayland compositor) with the
// real game binary in a window on it, driven as a player drives it: key
// presses through xdotool, the window read back through Xlib, and the window
// closed by a close request sent as a window manager sends it, or, under a
// compositor that draws frames, by pressing the frame's close button.
#pragma once

#include "reading.hpp"

#include "support/process.hpp"

#include "game/machine.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Looks on `display` for the window that bears the game's title, until
// `gave_up` holds or `timeout_ms` passes; its id, or 0 if none showed.
unsigned long find_game_window(const std::string &display, int timeout_ms, const std::function<bool()> &gave_up);

// An X display that the game opens its window on, and the session around it.
class XDisplay {
public:
    virtual ~XDisplay() = default;
    const std::string &display() const { return display_; }

    // Whether a window manager frames the windows and keeps the focus: keys
    // then go to the game's window itself, and nothing gives it the focus.
    virtual bool has_window_manager() const { return false; }

    // The session's variables the game starts with, besides DISPLAY.
    virtual std::vector<std::pair<std::string, std::string>> session_environment() const { return {}; }

protected:
    std::string display_;
};

// One Xvfb server on a display number of its own choosing, its one screen
// `width_px` by `height_px` at `depth` bits (by default just the window's size, at 24).
class XServer : public XDisplay {
public:
    explicit XServer(int width_px = screen_width_px, int height_px = screen_height_px, int depth = 24);
    ~XServer() override;

    // The windows that clients have on the root window now.
    std::vector<unsigned long> top_level_windows() const;

private:
    pid_t pid_ = -1;
};

// A Wayland desktop: Weston's headless compositor on one output of
// `width_px` by `height_px`, with its X window manager and Xwayland, whose
// display is the one the game opens its window on, as on a player's Wayland
// desktop. Its runtime folder and socket are its own, so nothing of the
// session the tests run in reaches it; it is stopped when this ends.
class WaylandDesktop : public XDisplay {
public:
    explicit WaylandDesktop(int width_px = 1920, int height_px = 1080);
    ~WaylandDesktop() override;
    WaylandDesktop(const WaylandDesktop &) = delete;
    WaylandDesktop &operator=(const WaylandDesktop &) = delete;

    // The programs it needs that are not installed, with their Debian packages; "" when all are.
    static std::string missing_programs();

    bool has_window_manager() const override { return true; }
    std::vector<std::pair<std::string, std::string>> session_environment() const override;

private:
    std::string compositor_log() const;
    void wait_for_compositor(int timeout_ms);
    void wait_for_x_display(int timeout_ms) const;
    pid_t pid_ = -1;
    std::string runtime_directory_;
    std::string socket_;
};

// The game running in a window of an X server.
class GameWindow {
public:
    // Starts `program` (the built game unless told otherwise) in `directory`,
    // with `environment` added to the display and the video driver.
    GameWindow(const XDisplay &server, const std::string &directory, const std::string &program = GAME_BINARY,
               const std::vector<std::pair<std::string, std::string>> &environment = {});

    // The game's 640x480 picture now: the window's pixels, one from each
    // block when the window shows the picture scaled up.
    Picture capture() const;

    // Every pixel of the window now, at the window's own size.
    Picture capture_window() const;

    // The window's size in pixels.
    int width_px() const { return width_px_; }
    int height_px() const { return height_px_; }

    // Presses and releases keys by their X keysym names, e.g. "space", "KP_7", "KP_End".
    void key(const std::string &keysyms) const;
    void key_down(const std::string &keysym) const;
    void key_up(const std::string &keysym) const;

    // Sends WM_DELETE_WINDOW, as a window manager does when the player closes the window.
    void request_close() const;

    // Paints the whole window `rgb` (0xRRGGBB) from another client, as
    // another program's drawing leaves it; no expose follows, so only a game
    // that keeps presenting its frames paints it again. With the server held
    // meanwhile, the window is read back before the game can draw: whether it
    // then showed that colour all over.
    bool paint_over(uint32_t rgb) const;

    // Whether a window manager has put the window in a frame of its own, and
    // a press of that frame's close button with the pointer, as the player
    // closes the window on a desktop whose window manager is Weston's.
    bool framed() const;
    void press_close_button() const;

    // Presses and releases the physical key that carries `keysym`, leaving the
    // modifiers as they are: xdotool would toggle Num Lock to reach a keypad digit.
    void press_physical_key(const std::string &keysym) const;

    // Strikes the keys back to back, each pressed and released, with no
    // delay, while the game is stopped: the whole burst waits for one pass
    // when the game goes on, as when a pass outlasts the gaps between keys.
    void strike_while_held(const std::vector<std::string> &keysyms) const;

    // Whether the server's Num Lock is on, and a press of it to change that.
    bool num_lock_on() const;
    void set_num_lock(bool on) const;

    // Captures, a short pause apart, until `condition` holds, up to
    // `timeout_ms`; the last capture is kept in `last`. A failure says what
    // the last capture showed, read with `font`.
    ::testing::AssertionResult wait_until(const std::function<bool(const Picture &)> &condition, int timeout_ms,
                                          const ScreenReader &font = reader());
    const Picture &last() const { return last_; }

    // The same for a state that lasts only a moment of the game's clock (a
    // prompt blinks off for 128 ms): the game is stopped, again and again a
    // short pause apart, and each time the frame it holds is read while it is
    // stopped, however slow the reading; it runs on between and after.
    ::testing::AssertionResult wait_until_held(const std::function<bool(const Picture &)> &condition, int timeout_ms);

    // Milliseconds since the game was started: no less than its clock reads.
    long ms_since_start() const;

    ChildProcess &process() { return *process_; }
    unsigned long id() const { return window_; }

private:
    void run_xdotool(const std::string &arguments) const;
    std::string key_target() const;
    Picture capture_while_stopped() const;
    const XDisplay &server_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::unique_ptr<ChildProcess> process_;
    unsigned long window_ = 0;
    int width_px_ = 0;
    int height_px_ = 0;
    Picture last_;
};

// A window manager (twm) on a server, placing windows as they come and never
// holding the server: Wine's windows want one, or every exit waits for the
// window's withdrawal for two seconds.
class WindowManager {
public:
    explicit WindowManager(const XServer &server);
    ~WindowManager();
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;

private:
    std::string home_;
    std::unique_ptr<ChildProcess> process_;
};

// The screen a suite's games show on: an X server, and for a packed game (the
// Windows build) a window manager, with room around the window for its frame.
// Starting it throws nothing: what went wrong is kept in `error` for each
// test to fail with, since an exception in a suite's set-up would mark its
// tests as skipped.
struct GameScreen {
    GameScreen();
    std::unique_ptr<XServer> server;
    std::unique_ptr<WindowManager> window_manager;
    std::string error;
};

// The game the end-to-end tests play: by default the binary built here, from
// the build folder. A program built with PLUM_GAME_ZIP naming a zip and
// PLUM_GAME_LAUNCHER a program that starts the game in the folder it is in
// (the Windows build under Wine) plays each game from the zip unpacked into an
// empty folder of its own, started by the launcher, framed by a window manager.
bool game_is_packed();

// Why the game to play is not there ("" when it is): a packed game needs its
// zip, and the launcher's programs on the path.
std::string game_under_test_missing();

// Where a game starts: the build folder; or, for a packed game, the zip
// unpacked into `empty_folder`, and the folder in it that holds the game.
std::string game_folder(const std::string &empty_folder);

// The program that starts the game: the built binary, or the launcher.
std::string game_program();


// Runs a shell command with DISPLAY set; its standard output, or throws if it fails.
std::string run_on_display(const std::string &display, const std::string &command);
