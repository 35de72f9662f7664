// The real game in a window of an X display, driven as a player drives it:
// keys through xdotool and XTest, the window read back through Xlib, and the
// window closed by a close request, or by its frame's close button under a
// window manager that draws frames.
#pragma once

#include "reading.hpp"
#include "x_server.hpp"

#include "support/process.hpp"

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

