// A Wayland desktop of its own, on which the game opens its window natively
// (no X server anywhere), driven as a player drives it: sway's headless
// compositor on one output, keys through wtype's virtual keyboards, the
// window read back through grim, and the window closed by the compositor's
// close request, as a desktop's close button or key sends it.
#pragma once

#include "reading.hpp"

#include "support/process.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Sway's headless compositor with one output of `width_px` x `height_px`
// pixels at `scale` (a HiDPI output counts twice its logical size at scale 2),
// a runtime folder and socket of its own, and a keyboard kept on its seat:
// without one, each wtype brings the seat its only keyboard, and the game
// meets the key already held as the keyboard enters. Each wtype's keyboard
// is the seat's until it goes, and then the seat has none whose keymap it
// could give a window (SDL 2.26 then crashes in the next window's start):
// so a new keyboard is kept after each. Stopped, with everything it
// started, when this ends.
class SwayDesktop {
public:
    SwayDesktop(int width_px, int height_px, int scale = 1);
    ~SwayDesktop();
    SwayDesktop(const SwayDesktop &) = delete;
    SwayDesktop &operator=(const SwayDesktop &) = delete;

    // The programs it needs that are not installed, with their Debian packages; "" when all are.
    static std::string missing_programs();

    // The session's variables a program on this desktop starts with (and no DISPLAY).
    std::vector<std::pair<std::string, std::string>> session_environment() const;

    // Runs a command on this desktop (swaymsg, grim); its output, or throws if it fails.
    std::string run(const std::string &command) const;

    // Types with a wtype of the given arguments (e.g. "-k space"), and keeps a new keyboard after it.
    void type(const std::string &arguments);

    // The same in the background, for a script of keys that takes its time
    // (e.g. "-P Escape -s 500 -k space"): keys held across it stay held, as
    // they could not across two wtypes. Waited for, and a new keyboard kept,
    // by the next type or finish_typing.
    void type_in_background(const std::vector<std::string> &arguments);
    void finish_typing();

    // How many of the output's pixels a logical pixel takes each way.
    int output_scale() const { return scale_; }

private:
    void wait_for_compositor(int timeout_ms);
    void keep_a_keyboard();
    int keyboards() const;
    std::string runtime_directory_;
    std::string socket_;
    std::string ipc_socket_;
    std::unique_ptr<ChildProcess> compositor_;
    std::unique_ptr<ChildProcess> keyboard_;
    std::unique_ptr<ChildProcess> typing_;
    int scale_;
};

// The game's window's place on the output, in the output's logical
// coordinates, and sway's id for it.
struct WaylandWindow {
    long id = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

// The game running natively in a window of a sway desktop.
class WaylandGame {
public:
    // Starts the built game in the build folder, with `environment` added to the desktop's session.
    explicit WaylandGame(SwayDesktop &desktop,
                         const std::vector<std::pair<std::string, std::string>> &environment = {});

    // Every pixel of the window now, in the output's pixels.
    Picture capture_window() const;
    // The game's 640x480 picture now: one pixel from each block of the window.
    Picture capture() const;
    // The window's size in the output's pixels.
    int width_px() const;
    int height_px() const;

    // Captures, spaced, until `condition` holds, up to `timeout_ms`; the last
    // capture is kept in `last`, and a failure says what it showed.
    ::testing::AssertionResult wait_until(const std::function<bool(const Picture &)> &condition, int timeout_ms);
    const Picture &last() const { return last_; }

    // Presses and releases a key by its keysym name ("space", "KP_7", "KP_End", "7").
    void key(const std::string &keysym) const;

    // Strikes the keys back to back with one wtype, no delay, while the game
    // is stopped: the whole burst waits for one pass when the game goes on.
    void strike_while_held(const std::vector<std::string> &keysyms) const;

    // Asks the window to close, as the compositor does when the player closes it.
    void request_close() const;

    ChildProcess &process() { return *process_; }

private:
    SwayDesktop &desktop_;
    std::unique_ptr<ChildProcess> process_;
    WaylandWindow window_;
    Picture last_;
};
