#include "x_session.hpp"

#include "game/game.hpp"
#include "game/machine.hpp"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

// The build names the packed game a test program plays in PLUM_GAME_ZIP (the
// Windows build's zip) and PLUM_GAME_LAUNCHER (what starts it under Wine);
// both are empty for a program that plays the binary built here.

namespace {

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

// Weston draws the close button as the rightmost square of the frame's
// title bar, 26 pixels a side, flush with the window's right edge; the bar
// is the 27 pixels above the window. A press aims at the button's middle.
const int close_button_left_of_right_edge_px = 13;
const int close_button_above_top_px = 14;

// Moves the pointer to (x, y) of the root window with XTest, and again until
// it is there: Weston 16's Xwayland drops the first motion of a session.
void move_pointer_to(Display *display, int x, int y) {
    for (int tries = 0; tries < 50; ++tries) {
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XSync(display, False);
        Window root = 0, child = 0;
        int at_x = -1, at_y = -1, in_x = 0, in_y = 0;
        unsigned int buttons = 0;
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &at_x, &at_y, &in_x, &in_y, &buttons);
        if (at_x == x && at_y == y) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // polled: the motion is on its way
    }
}

// Where the window's top-right corner is on the root window.
std::pair<int, int> top_right_on_root(Display *display, Window window, int width_px) {
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), width_px, 0, &x, &y, &child);
    return {x, y};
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
    // In the C locale: in a UTF-8 one twm's title font is a font set that the
    // X server's fonts (xfonts-base) do not cover, and twm ends at once.
    process_ = std::make_unique<ChildProcess>(twm, home_,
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

GameScreen::GameScreen() {
    try {
        if (!game_is_packed()) {
            server = std::make_unique<XServer>();
            return;
        }
        server = std::make_unique<XServer>(800, 600);
        window_manager = std::make_unique<WindowManager>(*server);
    } catch (const std::exception &failure) {
        error = failure.what();
    }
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

std::string run_on_display(const std::string &display, const std::string &command) {
    return capture_command("DISPLAY=" + display + " " + command);
}

namespace {

// Whether the Xvfb of `pid` holds display `number`: its lock file names it,
// and it listens on the display's socket.
bool holds_display(pid_t pid, int number) {
    const std::string lock = file_text("/tmp/.X" + std::to_string(number) + "-lock");
    const bool ours = lock.find_first_not_of(' ') != std::string::npos &&
                      std::stol(lock.substr(lock.find_first_not_of(' '))) == pid;
    return ours && std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number));
}

// Whether any X server may hold display `number`: a lock file or a socket says so.
bool display_taken(int number) {
    return std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock") ||
           std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number));
}

}  // namespace

// The display is named, never left to the server (-displayfd): a server keeps
// its lock file only on a display it was given, and Weston's Xwayland takes a
// display with no lock file for a free one. Another test that tries the same
// display first makes this one's server end at once, and the next is tried.
XServer::XServer(int width_px, int height_px, int depth) {
    // Depth 24 keeps the game's colours exact; -noreset keeps the server up between clients.
    const std::string size = std::to_string(width_px) + "x" + std::to_string(height_px) + "x" + std::to_string(depth);
    for (int number = 100; number < 400; ++number) {
        if (display_taken(number)) continue;
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 2);
            const std::string name = ":" + std::to_string(number);
            execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", size.c_str(), "-noreset", "-nolisten", "tcp",
                   static_cast<char *>(nullptr));
            _exit(127);
        }
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        bool ended = false;
        while (!(ended = waitpid(pid_, nullptr, WNOHANG) == pid_) && std::chrono::steady_clock::now() < deadline) {
            if (holds_display(pid_, number)) {
                display_ = ":" + std::to_string(number);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));  // polled: not listening yet
        }
        if (!ended) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    pid_ = -1;
    throw std::runtime_error("Xvfb did not start on any display from :100 to :399");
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

namespace {

// Weston's own words in its log once its X display takes connections;
// Xwayland itself starts when the first X client connects.
const char x_display_line[] = "xserver listening on display ";

// In the child: Weston's headless compositor on one output, with Xwayland,
// in runtime folder `runtime_directory` and nothing of this session's displays.
[[noreturn]] void run_weston(const std::string &runtime_directory, const std::string &socket, int width_px,
                             int height_px) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test that dies takes its compositor with it
    int output = open((runtime_directory + "/output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(output, 1);
    dup2(output, 2);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("WAYLAND_SOCKET");
    setenv("XDG_RUNTIME_DIR", runtime_directory.c_str(), 1);
    const std::string options[] = {"--width=" + std::to_string(width_px), "--height=" + std::to_string(height_px),
                                   "--socket=" + socket, "--log=" + runtime_directory + "/weston.log"};
    execlp("weston", "weston", "--backend=headless-backend.so", "--use-pixman", options[0].c_str(), options[1].c_str(),
           options[2].c_str(), "--shell=desktop-shell.so", "--xwayland", "--no-config", "--idle-time=0",
           options[3].c_str(), static_cast<char *>(nullptr));
    _exit(127);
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
    pid_ = fork();
    if (pid_ == 0) run_weston(runtime_directory_, socket_, width_px, height_px);
    if (pid_ < 0) throw std::runtime_error("fork failed");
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
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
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
    if (pid_ > 0) {
        kill(pid_, SIGTERM);  // Weston stops its Xwayland and removes its sockets
        waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(runtime_directory_, ignored);
}

std::vector<std::pair<std::string, std::string>> WaylandDesktop::session_environment() const {
    return {{"WAYLAND_DISPLAY", socket_}, {"XDG_RUNTIME_DIR", runtime_directory_}};
}

GameWindow::GameWindow(const XDisplay &server, const std::string &directory, const std::string &program,
                       const std::vector<std::pair<std::string, std::string>> &environment)
    : server_(server) {
    std::vector<std::pair<std::string, std::string>> variables = server.session_environment();
    variables.insert(variables.end(), {{"DISPLAY", server.display()}, {"SDL_VIDEODRIVER", "x11"}});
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
    // A window manager keeps the focus its own (Weston's gives it back to the
    // window it chose, and with no seat it chooses none): keys go to the
    // window itself there.
    if (server.has_window_manager()) return;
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

Picture GameWindow::capture() const { return picture_from_blocks(capture_window()); }

void GameWindow::key(const std::string &keysyms) const { run_xdotool("key " + key_target() + keysyms); }
void GameWindow::key_down(const std::string &keysym) const { run_xdotool("keydown " + key_target() + keysym); }
void GameWindow::key_up(const std::string &keysym) const { run_xdotool("keyup " + key_target() + keysym); }

// Under a window manager, xdotool's option that sends the keys to the game's
// window itself. (On Xwayland it warns that the focus is on no window: with no
// seat, Weston gives the X focus to none, and the keys need none.)
std::string GameWindow::key_target() const {
    return server_.has_window_manager() ? "--window " + std::to_string(window_) + " " : "";
}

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

bool GameWindow::paint_over(uint32_t rgb) const {
    Display *display = open_display(server_.display());
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window_, &attributes);
    XColor colour{};
    colour.red = static_cast<unsigned short>((rgb >> 16 & 0xFF) * 0x101);
    colour.green = static_cast<unsigned short>((rgb >> 8 & 0xFF) * 0x101);
    colour.blue = static_cast<unsigned short>((rgb & 0xFF) * 0x101);
    XAllocColor(display, attributes.colormap, &colour);
    XGCValues values{};
    values.foreground = colour.pixel;
    values.subwindow_mode = IncludeInferiors;  // over whatever child windows the game draws in
    GC gc = XCreateGC(display, window_, GCForeground | GCSubwindowMode, &values);
    XGrabServer(display);  // the game's next frame waits until the window is read back
    XFillRectangle(display, window_, gc, 0, 0, static_cast<unsigned>(width_px_), static_cast<unsigned>(height_px_));
    XImage *image = XGetImage(display, window_, 0, 0, width_px_, height_px_, AllPlanes, ZPixmap);
    XUngrabServer(display);
    bool painted = image != nullptr;
    if (image != nullptr) {
        Picture picture = picture_of_image(display, attributes, image);
        painted = std::all_of(picture.rgb.begin(), picture.rgb.end(), [&](uint32_t c) { return c == rgb; });
        XDestroyImage(image);
    }
    XFreeGC(display, gc);
    XCloseDisplay(display);
    return painted;
}

bool GameWindow::framed() const {
    Display *display = open_display(server_.display());
    Window root = 0, parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    bool in_frame = XQueryTree(display, window_, &root, &parent, &children, &count) != 0 && parent != root;
    if (children != nullptr) XFree(children);
    XCloseDisplay(display);
    return in_frame;
}

void GameWindow::press_close_button() const {
    Display *display = open_display(server_.display());
    // The window manager moves the frame to where the compositor places the
    // window, which may come while the press is on its way: a press the frame
    // moved under is aimed and made again.
    for (int tries = 0; tries < 5; ++tries) {
        auto [x, y] = top_right_on_root(display, window_, width_px_);
        // XTest's motion, never a warp of the pointer: Xwayland with no seat
        // crashes on a warp. The window manager reads the press where it happens.
        move_pointer_to(display, x - close_button_left_of_right_edge_px, y - close_button_above_top_px);
        XTestFakeButtonEvent(display, Button1, True, CurrentTime);
        XTestFakeButtonEvent(display, Button1, False, CurrentTime);
        XSync(display, False);
        if (top_right_on_root(display, window_, width_px_) == std::make_pair(x, y)) break;
    }
    XCloseDisplay(display);
}

namespace {

// SDL takes a key pressed again within 2 ms of its release for X's
// autorepeat, and over SDL2 a press at the very time of an earlier press of
// that key for its duplicate; no finger strikes one key so fast, and a key
// struck again in a burst waits this long.
const int restrike_ms = 10;

// The key code that carries `keysym`; throws if no key does.
KeyCode key_code(Display *display, const std::string &keysym) {
    KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym.c_str()));
    if (code == 0) throw std::runtime_error("no key carries " + keysym);
    return code;
}

// Queues a press and a release of the physical key that carries `keysym`
// with XTest, the press `delay_ms` after the events before.
void strike_physical_key(Display *display, const std::string &keysym, unsigned long delay_ms = CurrentTime) {
    KeyCode code = key_code(display, keysym);
    XTestFakeKeyEvent(display, code, True, delay_ms);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
}

// Sends `window` a press and a release of `keysym` at `time_ms` of the
// server's clock, as a window manager's desktop with no seat delivers keys.
void send_key_stroke(Display *display, Window window, const std::string &keysym, Time time_ms) {
    XKeyEvent key = {};
    key.display = display;
    key.window = window;
    key.root = DefaultRootWindow(display);
    key.time = time_ms;
    key.same_screen = True;
    key.keycode = key_code(display, keysym);
    for (int type : {KeyPress, KeyRelease}) {
        key.type = type;
        XEvent event;
        event.xkey = key;
        XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    }
}

}  // namespace

void GameWindow::press_physical_key(const std::string &keysym) const {
    Display *display = open_display(server_.display());
    strike_physical_key(display, keysym);
    XSync(display, False);
    XCloseDisplay(display);
}

void GameWindow::strike_while_held(const std::vector<std::string> &keysyms) const {
    StoppedProcess stopped(process_->pid());
    Display *display = open_display(server_.display());
    const Time first_ms = 1;  // the events' own times, read only for their gaps
    for (size_t k = 0; k < keysyms.size(); ++k) {
        const bool again = std::find(keysyms.begin(), keysyms.begin() + k, keysyms[k]) != keysyms.begin() + k;
        if (server_.has_window_manager()) {
            send_key_stroke(display, window_, keysyms[k], first_ms + k * restrike_ms);
        } else {
            strike_physical_key(display, keysyms[k], again ? restrike_ms : CurrentTime);
        }
    }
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

namespace {

// The pause between two captures of a wait: short beside any state a test
// waits for, long enough to leave the game and the X server the processor.
const auto poll_pause = std::chrono::milliseconds(30);

// The pause between two stops of the game in a held wait: not a divisor of the
// blinks' 512 and 1024 ms, so that the stops sweep through their phases.
const auto hold_pause = std::chrono::milliseconds(45);

}  // namespace

long GameWindow::ms_since_start() const {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_).count());
}

::testing::AssertionResult GameWindow::wait_until(const std::function<bool(const Picture &)> &condition,
                                                  int timeout_ms, const ScreenReader &font) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        last_ = capture();
        if (condition(last_)) return ::testing::AssertionSuccess();
        if (std::chrono::steady_clock::now() > deadline) {
            return ::testing::AssertionFailure() << "not within " << timeout_ms
                                                 << " ms; the last capture showed " << lines_shown(last_, font);
        }
        std::this_thread::sleep_for(poll_pause);
    }
}

// The frame the game holds, read while it is stopped; it runs on afterwards.
// Read until two readings agree: what the game sent before it stopped may
// still be on its way to the window.
Picture GameWindow::capture_while_stopped() const {
    StoppedProcess stopped(process_->pid());
    Picture held = capture();
    for (int reading = 0; reading < 10; ++reading) {
        Picture again = capture();
        if (again.rgb == held.rgb) break;
        held = again;
    }
    return held;
}

::testing::AssertionResult GameWindow::wait_until_held(const std::function<bool(const Picture &)> &condition,
                                                       int timeout_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        last_ = capture_while_stopped();
        if (condition(last_)) return ::testing::AssertionSuccess();
        if (std::chrono::steady_clock::now() > deadline) {
            return ::testing::AssertionFailure() << "not within " << timeout_ms
                                                 << " ms; the last frame held showed " << lines_shown(last_);
        }
        std::this_thread::sleep_for(hold_pause);
    }
}
