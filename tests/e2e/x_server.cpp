#include "x_server.hpp"

#include "reading.hpp"

#include <X11/Xlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

Display *open_display(const std::string &name) {
    Display *display = XOpenDisplay(name.c_str());
    if (display == nullptr) throw std::runtime_error("cannot open display " + name);
    return display;
}

// One has asked the root window for the requests that place them (asking for
// them here to see whether that fails would make a window manager starting meanwhile give up).
bool window_manager_runs(const std::string &display_name) {
    Display *display = open_display(display_name);
    XWindowAttributes root{};
    XGetWindowAttributes(display, DefaultRootWindow(display), &root);
    XCloseDisplay(display);
    return (root.all_event_masks & SubstructureRedirectMask) != 0;
}

std::string run_on_display(const std::string &display, const std::string &command) {
    return capture_command("DISPLAY=" + display + " " + command);
}

XServer::XServer(int width_px, int height_px, int depth) {
    Surroundings surroundings;
    surroundings.arguments = {std::to_string(width_px) + "x" + std::to_string(height_px) + "x" + std::to_string(depth)};
    surroundings.ends_with_the_test = true;
    surroundings.stop_signal = SIGTERM;  // the script stops its server, and waits for it
    server_ = std::make_unique<ChildProcess>(PLUM_TOOLS_DIRECTORY "/xvfb.sh", "", surroundings);
    if (!server_->wait_for_stdout("\n", 40000)) {
        throw std::runtime_error("Xvfb did not start: " + server_->stderr_text());
    }
    display_ = server_->stdout_text().substr(0, server_->stdout_text().find('\n'));
}

XServer::~XServer() = default;

std::vector<unsigned long> XServer::top_level_windows() const {
    Display *display = open_display(display_);
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    std::vector<unsigned long> windows;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
        windows.assign(children, children + count);
        XFree(children);
    }
    XCloseDisplay(display);
    return windows;
}

WindowManager::WindowManager(const XServer &server) : home_(make_temporary_directory()) {
    // Windows go where there is room, at once: twm would otherwise wait for
    // a click to place each one, and hold the whole server while it does.
    std::ofstream(home_ + "/.twmrc") << "RandomPlacement\nNoGrabServer\n";
    // In the C locale: in a UTF-8 one twm's title font is a font set that the
    // X server's fonts (xfonts-base) do not cover, and twm ends at once.
    process_ = std::make_unique<ChildProcess>("twm", home_,
        std::vector<std::pair<std::string, std::string>>{{"DISPLAY", server.display()}, {"HOME", home_}, {"LC_ALL", "C"}});
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(appear_ms);
    while (!window_manager_runs(server.display())) {
        if (process_->wait_for_exit(0) != -1) throw std::runtime_error("twm ended: " + process_->stderr_text());
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("twm never managed the screen");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // polled: not up yet
    }
}

WindowManager::~WindowManager() {
    process_.reset();
    std::filesystem::remove_all(home_);
}

