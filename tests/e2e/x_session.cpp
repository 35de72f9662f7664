#include "x_session.hpp"

#include "game/game.hpp"
#include "game/machine.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

// The packed game a test program was built to play (the Windows build's zip,
// and the launcher that starts it under Wine), or none: the built binary.
#ifndef PLUM_GAME_ZIP
#define PLUM_GAME_ZIP ""
#define PLUM_GAME_LAUNCHER ""
#endif

namespace {

// The output of a command, byte for byte; throws if it exits with an error.
std::string capture_command(const std::string &command) {
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
    std::string out;
    char buffer[65536];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, count);
    int status = pclose(pipe);
    if (status != 0) throw std::runtime_error("command failed (" + std::to_string(status) + "): " + command);
    return out;
}

// Opens a client connection to the server, for the few things xdotool does not do.
Display *open_display(const std::string &name) {
    Display *display = XOpenDisplay(name.c_str());
    if (display == nullptr) throw std::runtime_error("cannot open display " + name);
    return display;
}

// Set by note_x_error when a request fails; Xlib's own handler would end the test.
bool x_error_seen = false;

int note_x_error(Display *, XErrorEvent *) {
    x_error_seen = true;
    return 0;
}

// Whether `command` is on the path.
bool on_path(const std::string &command) {
    return std::system(("command -v " + command + " >/dev/null 2>&1").c_str()) == 0;
}

// Whether a client of the server manages its windows: one has asked the root
// window for the requests that place them. (Asking for them here to see
// whether that fails would make a window manager starting meanwhile give up.)
bool window_manager_runs(const std::string &display_name) {
    Display *display = open_display(display_name);
    XWindowAttributes root{};
    XGetWindowAttributes(display, DefaultRootWindow(display), &root);
    XCloseDisplay(display);
    return (root.all_event_masks & SubstructureRedirectMask) != 0;
}

// A channel of `pixel` under `mask`, scaled to 0-255, rounded.
uint32_t channel_of(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while ((mask >> shift & 1) == 0) ++shift;
    unsigned long most = mask >> shift;
    return static_cast<uint32_t>(((pixel & mask) >> shift) * 255 + most / 2) / static_cast<uint32_t>(most);
}

// The colours of a window's image, as the X server shows them: through the
// visual's masks where the pixel holds its colour, through the colormap where
// it holds a colormap index (depth 8). ImageMagick's reading of xwd's files
// gets depth 16 wrong (black comes out purple), so the image is read here.
Picture picture_of_image(Display *display, const XWindowAttributes &attributes, XImage *image) {
    const Visual *visual = attributes.visual;
    bool direct = visual->c_class == TrueColor || visual->c_class == DirectColor;
    std::map<unsigned long, uint32_t> palette;
    Picture picture;
    picture.width = image->width;
    picture.height = image->height;
    picture.rgb.resize(static_cast<size_t>(image->width) * image->height);
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            uint32_t &rgb = picture.rgb[static_cast<size_t>(y) * image->width + x];
            if (direct) {
                rgb = channel_of(pixel, visual->red_mask) << 16 | channel_of(pixel, visual->green_mask) << 8 |
                      channel_of(pixel, visual->blue_mask);
                continue;
            }
            auto known = palette.find(pixel);
            if (known == palette.end()) {
                XColor colour{};
                colour.pixel = pixel;
                XQueryColor(display, attributes.colormap, &colour);
                known = palette.emplace(pixel, uint32_t{colour.red} >> 8 << 16 | uint32_t{colour.green} >> 8 << 8 |
                                                   uint32_t{colour.blue} >> 8).first;
            }
            rgb = known->second;
        }
    }
    return picture;
}

}  // namespace

const ScreenReader &reader() {
    static const ScreenReader instance(load_font_picture(GAME_DIRECTORY "/bigfont.bmp"));
    return instance;
}

std::function<bool(const Picture &)> shows(int x, int y, const std::string &text, const ScreenReader &font) {
    return [&font, x, y, text](const Picture &picture) {
        return font.read_text(picture, x, y, static_cast<int>(text.size())) == text;
    };
}

unsigned long find_game_window(const std::string &display, int timeout_ms, const std::function<bool()> &gave_up) {
    const std::string search = "xdotool search --name '^" + std::string(game_title) + "$' 2>/dev/null";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline && !gave_up()) {
        try {
            std::string found = run_on_display(display, search);
            return std::stoul(found.substr(0, found.find('\n')));
        } catch (const std::runtime_error &) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));  // not mapped yet
        }
    }
    return 0;
}

WindowManager::WindowManager(const XServer &server) : home_(make_temporary_directory()) {
    // Windows go where there is room, at once: twm would otherwise wait for
    // a click to place each one, and hold the whole server while it does.
    std::ofstream(home_ + "/.twmrc") << "RandomPlacement\nNoGrabServer\n";
    std::string twm = capture_command("command -v twm");
    twm.erase(twm.find_last_not_of('\n') + 1);
    process_ = std::make_unique<ChildProcess>(twm, home_,
        std::vector<std::pair<std::string, std::string>>{{"DISPLAY", server.display()}, {"HOME", home_}});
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

bool game_is_packed() { return PLUM_GAME_ZIP[0] != '\0'; }

std::string game_under_test_missing() {
    if (!game_is_packed()) return "";
    const std::string zip = PLUM_GAME_ZIP;
    if (!std::filesystem::exists(zip)) return "no Windows build at " + zip + " (tools/build_windows.sh makes it)";
    for (const char *tool : {"wine", "unzip", "twm"}) {
        if (!on_path(tool)) return std::string(tool) + " is missing (Debian: wine wine64 unzip twm; tools/build_windows.sh installs them)";
    }
    return "";
}

std::string game_folder(const std::string &empty_folder) {
    if (!game_is_packed()) return GAME_DIRECTORY;
    capture_command("unzip -q '" + std::string(PLUM_GAME_ZIP) + "' -d '" + empty_folder + "'");
    // The zip holds one folder, and the game in it.
    for (const auto &entry : std::filesystem::directory_iterator(empty_folder)) return entry.path().string();
    throw std::runtime_error("the zip holds nothing");
}

std::string game_program() {
    return game_is_packed() ? PLUM_GAME_LAUNCHER : GAME_BINARY;
}

std::string file_text(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string run_on_display(const std::string &display, const std::string &command) {
    return capture_command("DISPLAY=" + display + " " + command);
}

XServer::XServer(int width_px, int height_px, int depth) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        std::string fd = std::to_string(fds[1]);
        // Depth 24 keeps the game's colours exact; -noreset keeps the server up between clients.
        std::string size = std::to_string(width_px) + "x" + std::to_string(height_px) + "x" + std::to_string(depth);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", size.c_str(), "-noreset", "-nolisten",
               "tcp", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) throw std::runtime_error("Xvfb did not start");
    display_ = ":" + number;
}

XServer::~XServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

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

GameWindow::GameWindow(const XServer &server, const std::string &directory, const std::string &program,
                       const std::vector<std::pair<std::string, std::string>> &environment)
    : server_(server) {
    std::vector<std::pair<std::string, std::string>> variables = {{"DISPLAY", server.display()},
                                                                  {"SDL_VIDEODRIVER", "x11"}};
    variables.insert(variables.end(), environment.begin(), environment.end());
    process_ = std::make_unique<ChildProcess>(program, directory, variables);
    int status = -1;
    window_ = find_game_window(server.display(), 20000, [&] { return (status = process_->wait_for_exit(0)) != -1; });
    if (status != -1) {
        throw std::runtime_error("the game ended with status " + std::to_string(status) +
                                 " before its window appeared: " + process_->stdout_text());
    }
    if (window_ == 0) throw std::runtime_error("the game's window never appeared");
    Display *display = open_display(server.display());
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window_, &attributes) != 0) {
        width_px_ = attributes.width;
        height_px_ = attributes.height;
    }
    XCloseDisplay(display);
    // With no window manager, a classic SDL 1.2 window gets keys only while it
    // has the focus or the pointer: give it both.
    run_xdotool("windowfocus --sync " + std::to_string(window_));
    run_xdotool("mousemove --window " + std::to_string(window_) + " 320 240");
}

void GameWindow::run_xdotool(const std::string &arguments) const {
    run_on_display(server_.display(), "xdotool " + arguments);
}

Picture GameWindow::capture_window() const {
    Display *display = open_display(server_.display());
    XErrorHandler previous = XSetErrorHandler(note_x_error);
    x_error_seen = false;
    XWindowAttributes attributes{};
    XImage *image = nullptr;
    if (XGetWindowAttributes(display, window_, &attributes) != 0) {
        image = XGetImage(display, window_, 0, 0, width_px_, height_px_, AllPlanes, ZPixmap);
    }
    XSync(display, False);
    Picture picture;
    if (image != nullptr && !x_error_seen) picture = picture_of_image(display, attributes, image);
    if (image != nullptr) XDestroyImage(image);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    if (picture.rgb.empty()) throw std::runtime_error("the window could not be read");
    return picture;
}

int GameWindow::scale() const {
    int across = width_px_ / screen_width_px;
    bool whole = across > 0 && width_px_ == across * screen_width_px && height_px_ == across * screen_height_px;
    return whole ? across : 0;
}

Picture GameWindow::capture() const {
    Picture window = capture_window();
    int k = scale();
    if (k == 1) return window;
    if (k == 0) throw std::runtime_error("the window is " + std::to_string(width_px_) + "x" + std::to_string(height_px_) +
                                         ", no whole multiple of the picture");
    // The top-left pixel of each block; tests that a block holds nothing else look at the whole window.
    Picture picture;
    picture.width = screen_width_px;
    picture.height = screen_height_px;
    picture.rgb.resize(static_cast<size_t>(screen_width_px) * screen_height_px);
    for (int y = 0; y < screen_height_px; ++y) {
        for (int x = 0; x < screen_width_px; ++x) picture.rgb[static_cast<size_t>(y) * screen_width_px + x] = window.at(x * k, y * k);
    }
    return picture;
}

void GameWindow::key(const std::string &keysyms) const { run_xdotool("key " + keysyms); }
void GameWindow::key_down(const std::string &keysym) const { run_xdotool("keydown " + keysym); }
void GameWindow::key_up(const std::string &keysym) const { run_xdotool("keyup " + keysym); }

void GameWindow::request_close() const {
    Display *display = open_display(server_.display());
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window_, False, NoEventMask, &event);
    XCloseDisplay(display);
}

void GameWindow::press_physical_key(const std::string &keysym) const {
    Display *display = open_display(server_.display());
    KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym.c_str()));
    if (code == 0) throw std::runtime_error("no key carries " + keysym);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
}

bool GameWindow::num_lock_on() const {
    Display *display = open_display(server_.display());
    Bool on = False;
    XkbGetNamedIndicator(display, XInternAtom(display, "Num Lock", False), nullptr, &on, nullptr, nullptr);
    XCloseDisplay(display);
    return on == True;
}

void GameWindow::set_num_lock(bool on) const {
    if (num_lock_on() != on) press_physical_key("Num_Lock");
}

bool GameWindow::wait_until(const std::function<bool(const Picture &)> &condition, int timeout_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        last_ = capture();
        if (condition(last_)) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
    }
}
