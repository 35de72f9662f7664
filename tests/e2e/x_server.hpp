// A real X display for the game's window: an Xvfb, or another X server a
// desktop offers, and a window manager on it where one is wanted.
#pragma once

#include "support/process.hpp"

#include "game/machine.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// One Xvfb server, started by tools/xvfb.sh as the scripts start theirs, its
// one screen `width_px` by `height_px` at `depth` bits (by default the window's size, at 24).
class XServer : public XDisplay {
public:
    explicit XServer(int width_px = screen_width_px, int height_px = screen_height_px, int depth = 24);
    ~XServer() override;

    // The windows that clients have on the root window now.
    std::vector<unsigned long> top_level_windows() const;

private:
    std::unique_ptr<ChildProcess> server_;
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

// Xlib's connection, declared as Xlib does; Xlib's header defines names that clash with GoogleTest's.
typedef struct _XDisplay Display;

// Opens a client connection to the X server of `name`; throws if it can't.
Display *open_display(const std::string &name);

// Whether a client of the server of `display_name` manages its windows.
bool window_manager_runs(const std::string &display_name);

// Runs a shell command with DISPLAY set; its standard output, or throws if it fails.
std::string run_on_display(const std::string &display, const std::string &command);
