#include "weston_desktop.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace {

// Weston's own words in its log once its X display takes connections;
// Xwayland itself starts when the first X client connects.
const char x_display_line[] = "xserver listening on display ";

// Weston's headless compositor on one output, with Xwayland, in runtime
// folder `runtime_directory` and nothing of this session's displays.
std::unique_ptr<ChildProcess> start_weston(const std::string &runtime_directory, const std::string &socket,
                                           int width_px, int height_px) {
    Surroundings surroundings;
    surroundings.arguments = {"--backend=headless-backend.so", "--use-pixman", "--width=" + std::to_string(width_px),
                              "--height=" + std::to_string(height_px), "--socket=" + socket,
                              "--shell=desktop-shell.so", "--xwayland", "--no-config", "--idle-time=0",
                              "--log=" + runtime_directory + "/weston.log"};
    surroundings.set = {{"XDG_RUNTIME_DIR", runtime_directory}};
    surroundings.unset = {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"};
    surroundings.log = runtime_directory + "/output.txt";
    surroundings.ends_with_the_test = true;
    surroundings.stop_signal = SIGTERM;  // Weston stops its Xwayland and removes its sockets
    return std::make_unique<ChildProcess>("weston", "", surroundings);
}

}  // namespace

std::string WaylandDesktop::missing_programs() {
    std::string missing;
    if (!on_path("weston")) missing = "weston (Debian: weston)";
    if (!on_path("Xwayland")) missing += (missing.empty() ? "" : ", ") + std::string("Xwayland (Debian: xwayland)");
    return missing;
}

WaylandDesktop::WaylandDesktop(int width_px, int height_px) {
    // mkdtemp makes the folder 0700, as Wayland asks of XDG_RUNTIME_DIR.
    runtime_directory_ = make_temporary_directory();
    socket_ = "plum-wayland-" + std::to_string(getpid());
    compositor_ = start_weston(runtime_directory_, socket_, width_px, height_px);
    wait_for_compositor(20000);
    wait_for_x_display(20000);
}

// Waits until Weston's log names the X display it offers.
void WaylandDesktop::wait_for_compositor(int timeout_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        std::string text = compositor_log();
        size_t at = text.find(x_display_line);
        if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
            std::string rest = text.substr(at + sizeof x_display_line - 1);
            display_ = rest.substr(0, rest.find_first_of(" \n"));
            return;
        }
        if (compositor_->wait_for_exit(0) != -1) {
            throw std::runtime_error("weston ended as it started:\n" + text + file_text(runtime_directory_ + "/output.txt"));
        }
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("weston never offered an X display:\n" + text);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the next look at its log
    }
}

std::string WaylandDesktop::compositor_log() const { return file_text(runtime_directory_ + "/weston.log"); }

// Waits until Xwayland answers on the display and Weston's X window manager
// has taken the screen, which it says on the root window: a window mapped
// before that would get no frame.
void WaylandDesktop::wait_for_x_display(int timeout_ms) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        Display *display = XOpenDisplay(display_.c_str());
        bool managed = false;
        if (display != nullptr) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, left = 0;
            unsigned char *value = nullptr;
            XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False),
                               0, 1, False, XA_WINDOW, &type, &format, &count, &left, &value);
            managed = count == 1;
            if (value != nullptr) XFree(value);
            XCloseDisplay(display);
        }
        if (managed) return;
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("no window manager on Xwayland's display " + display_ + ":\n" + compositor_log() +
                                     file_text(runtime_directory_ + "/output.txt"));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the next look
    }
}

WaylandDesktop::~WaylandDesktop() {
    compositor_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(runtime_directory_, ignored);
}

std::vector<std::pair<std::string, std::string>> WaylandDesktop::session_environment() const {
    return {{"WAYLAND_DISPLAY", socket_}, {"XDG_RUNTIME_DIR", runtime_directory_}};
}

