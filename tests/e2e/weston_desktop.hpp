// A Wayland desktop with an X server in it: Weston's headless compositor
// with its X window manager and Xwayland, whose display the game opens its window on.
#pragma once

#include "x_server.hpp"

#include "support/process.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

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
    std::unique_ptr<ChildProcess> compositor_;
    std::string runtime_directory_;
    std::string socket_;
};

