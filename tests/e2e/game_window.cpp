#include "game_window.hpp"

#include "support/process.hpp"

#include "game/game.hpp"
#include "game/machine.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <stdexcept>
#include <thread>

namespace {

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
