#include "wayland_session.hpp"

#include "game/game.hpp"

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// How often a wait looks again.
const auto poll_interval = std::chrono::milliseconds(30);

// What the desktop's programs must not take from the session the tests run in.
const std::vector<std::string> other_sessions = {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "SWAYSOCK", "I3SOCK"};

// The user a compositor runs as when the tests run as root: sway before 1.8
// refuses to start as root. (Root's programs still reach its sockets.)
const passwd *compositors_user() {
    return geteuid() == 0 ? getpwnam("nobody") : nullptr;
}

// Starts `program` in the background with `arguments`, `environment` added
// to the one the tests were started with (less other sessions'), its output to
// file `log`, as `user` if one is given; it ends when the test program does.
std::unique_ptr<ChildProcess> start_in_background(const std::string &program, const std::vector<std::string> &arguments,
                                                  const std::vector<std::pair<std::string, std::string>> &environment,
                                                  const std::string &log, const passwd *user = nullptr) {
    Surroundings surroundings;
    surroundings.arguments = arguments;
    surroundings.set = environment;
    surroundings.unset = other_sessions;
    surroundings.log = log;
    surroundings.user = user;
    surroundings.ends_with_the_test = true;
    surroundings.stop_signal = SIGTERM;
    return std::make_unique<ChildProcess>(program, "", surroundings);
}

// The first file in `folder` whose name starts with `prefix` and does not end with `unless`; "" if none.
std::string file_named(const std::string &folder, const std::string &prefix, const std::string &unless = "") {
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        bool ends_badly = !unless.empty() && name.size() >= unless.size() &&
                          name.compare(name.size() - unless.size(), unless.size(), unless) == 0;
        if (name.rfind(prefix, 0) == 0 && !ends_badly) return name;
    }
    return "";
}

// Sway's answer as JSON with its white space taken out, which the game's
// title (one word) and the numbers read from it do not have.
std::string compact(const std::string &json) {
    std::string out;
    for (char c : json) {
        if (c != ' ' && c != '\n' && c != '\t' && c != '\r') out += c;
    }
    return out;
}

// The number after `key` (as "\"x\":") at or after `from` in `json`.
long number_after(const std::string &json, const std::string &key, size_t from) {
    size_t at = json.find(key, from);
    if (at == std::string::npos) throw std::runtime_error("no " + key + " in sway's tree");
    return std::stol(json.substr(at + key.size()));
}

// The game's window in sway's tree (`json`, compacted): its id and its
// content's place; id 0 while no window bears the title.
WaylandWindow window_in_tree(const std::string &json) {
    WaylandWindow window;
    size_t name = json.find("\"name\":\"" + std::string(game_title) + "\"");
    if (name == std::string::npos) return window;
    // A node's keys come in order: its id, ..., its rect, ..., its window's rect within it, ..., its name.
    size_t id = json.rfind("\"id\":", name);
    size_t rect = json.rfind("\"rect\":{", name);
    size_t inner = json.rfind("\"window_rect\":{", name);
    if (id == std::string::npos || rect == std::string::npos || inner == std::string::npos) return window;
    window.id = number_after(json, "\"id\":", id);
    window.x = static_cast<int>(number_after(json, "\"x\":", rect) + number_after(json, "\"x\":", inner));
    window.y = static_cast<int>(number_after(json, "\"y\":", rect) + number_after(json, "\"y\":", inner));
    window.width = static_cast<int>(number_after(json, "\"width\":", inner));
    window.height = static_cast<int>(number_after(json, "\"height\":", inner));
    return window;
}

// A binary PPM (P6, 8 bits a channel), as grim writes one.
Picture picture_of_ppm(const std::string &ppm) {
    size_t at = 0;
    auto next_field = [&]() {
        while (at < ppm.size() && (std::isspace(static_cast<unsigned char>(ppm[at])) || ppm[at] == '#')) {
            if (ppm[at] == '#') at = ppm.find('\n', at);
            ++at;
        }
        size_t start = at;
        while (at < ppm.size() && !std::isspace(static_cast<unsigned char>(ppm[at]))) ++at;
        return ppm.substr(start, at - start);
    };
    if (next_field() != "P6") throw std::runtime_error("grim wrote no PPM");
    Picture picture;
    picture.width = std::stoi(next_field());
    picture.height = std::stoi(next_field());
    if (next_field() != "255") throw std::runtime_error("grim's PPM is not of 8 bits a channel");
    ++at;  // the one white space before the pixels
    if (ppm.size() < at + 3 * static_cast<size_t>(picture.width) * picture.height) throw std::runtime_error("short PPM");
    picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height);
    for (size_t k = 0; k < picture.rgb.size(); ++k, at += 3) {
        picture.rgb[k] = uint32_t{static_cast<unsigned char>(ppm[at])} << 16 |
                         uint32_t{static_cast<unsigned char>(ppm[at + 1])} << 8 | static_cast<unsigned char>(ppm[at + 2]);
    }
    return picture;
}

}  // namespace

std::string SwayDesktop::missing_programs() {
    std::string missing;
    for (const char *program : {"sway", "swaymsg", "wtype", "grim"}) {
        if (!on_path(program)) missing += (missing.empty() ? "" : ", ") + std::string(program);
    }
    return missing.empty() ? "" : missing + " (Debian: sway wtype grim)";
}

SwayDesktop::SwayDesktop(int width_px, int height_px, int scale) : scale_(scale) {
    // mkdtemp makes the folder 0700, as Wayland asks of XDG_RUNTIME_DIR.
    runtime_directory_ = make_temporary_directory();
    const std::string config = runtime_directory_ + "/sway.conf";
    // The game's window floats at the size it asks for, with no border: tiled,
    // sway would stretch it over the whole output.
    std::ofstream(config) << "xwayland disable\n"
                          << "output HEADLESS-1 resolution " << width_px << "x" << height_px << " scale " << scale << "\n"
                          << "default_border none\ndefault_floating_border none\n"
                          << "for_window [title=\"^" << game_title << "$\"] floating enable\n"
                          << "for_window [app_id=\"^plumvelderquisbanoth$\"] floating enable\n";
    const passwd *user = compositors_user();
    if (user != nullptr && chown(runtime_directory_.c_str(), user->pw_uid, user->pw_gid) != 0) {
        throw std::runtime_error("cannot hand the runtime folder to " + std::string(user->pw_name));
    }
    compositor_ = start_in_background("sway", {"-c", config},
                                      {{"XDG_RUNTIME_DIR", runtime_directory_}, {"WLR_BACKENDS", "headless"},
                                       {"WLR_RENDERER", "pixman"}, {"WLR_LIBINPUT_NO_DEVICES", "1"},
                                       {"HOME", runtime_directory_}},
                                      runtime_directory_ + "/sway.log", user);
    wait_for_compositor(20000);
    keep_a_keyboard();
}

SwayDesktop::~SwayDesktop() {
    typing_.reset();
    keyboard_.reset();
    compositor_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(runtime_directory_, ignored);
}

// Waits until sway has made its socket and answers on its own.
void SwayDesktop::wait_for_compositor(int timeout_ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (compositor_->wait_for_exit(0) != -1) {
            throw std::runtime_error("sway ended as it started:\n" + file_text(runtime_directory_ + "/sway.log"));
        }
        socket_ = file_named(runtime_directory_, "wayland-", ".lock");
        std::string ipc = file_named(runtime_directory_, "sway-ipc.");
        if (!socket_.empty() && !ipc.empty()) {
            ipc_socket_ = runtime_directory_ + "/" + ipc;
            try {
                run("swaymsg -t get_version");
                return;
            } catch (const std::runtime_error &) {
                // not answering yet
            }
        }
        if (Clock::now() > deadline) {
            throw std::runtime_error("sway never answered:\n" + file_text(runtime_directory_ + "/sway.log"));
        }
        std::this_thread::sleep_for(poll_interval);
    }
}

// How many keyboards the seat has.
int SwayDesktop::keyboards() const {
    const std::string inputs = compact(run("swaymsg -t get_inputs"));
    int count = 0;
    for (size_t at = inputs.find("\"type\":\"keyboard\""); at != std::string::npos;
         at = inputs.find("\"type\":\"keyboard\"", at + 1)) {
        ++count;
    }
    return count;
}

// A new keyboard, kept on the seat (a wtype that sleeps for a day), in place of the one kept before.
void SwayDesktop::keep_a_keyboard() {
    const int before = keyboards();
    auto kept = start_in_background("wtype", {"-s", "86400000"}, session_environment(), runtime_directory_ + "/wtype.log");
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (keyboards() <= before) {
        if (Clock::now() > deadline) throw std::runtime_error("no new keyboard came to sway's seat");
        std::this_thread::sleep_for(poll_interval);
    }
    keyboard_ = std::move(kept);
}

void SwayDesktop::type(const std::string &arguments) {
    finish_typing();
    run("wtype " + arguments);
    keep_a_keyboard();
}

void SwayDesktop::type_in_background(const std::vector<std::string> &arguments) {
    finish_typing();
    typing_ = start_in_background("wtype", arguments, session_environment(), runtime_directory_ + "/wtype.log");
}

void SwayDesktop::finish_typing() {
    if (typing_ == nullptr) return;
    typing_->wait_for_exit(24 * 3600 * 1000);  // its script's own time
    typing_.reset();
    keep_a_keyboard();
}

std::vector<std::pair<std::string, std::string>> SwayDesktop::session_environment() const {
    return {{"WAYLAND_DISPLAY", socket_}, {"XDG_RUNTIME_DIR", runtime_directory_}};
}

std::string SwayDesktop::run(const std::string &command) const {
    return capture_command("env -u DISPLAY WAYLAND_DISPLAY='" + socket_ + "' XDG_RUNTIME_DIR='" + runtime_directory_ +
                           "' SWAYSOCK='" + ipc_socket_ + "' " + command);
}

WaylandGame::WaylandGame(SwayDesktop &desktop, const std::vector<std::pair<std::string, std::string>> &environment)
    : desktop_(desktop) {
    std::vector<std::pair<std::string, std::string>> variables = desktop.session_environment();
    variables.insert(variables.end(), environment.begin(), environment.end());
    // As a player starts it on a Wayland desktop: no X display, no driver named.
    process_ = std::make_unique<ChildProcess>(GAME_BINARY, GAME_DIRECTORY, variables,
                                              std::vector<std::string>{"DISPLAY", "SDL_VIDEODRIVER"});
    // The window, once it has taken the size it keeps: seen the same twice.
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    WaylandWindow before;
    for (;;) {
        if (int status = process_->wait_for_exit(0); status != -1) {
            throw std::runtime_error("the game ended with status " + std::to_string(status) + " before its window showed: " +
                                     process_->stdout_text() + process_->stderr_text());
        }
        window_ = window_in_tree(compact(desktop_.run("swaymsg -t get_tree")));
        if (window_.id != 0 && window_.width > 0 && window_.id == before.id && window_.width == before.width &&
            window_.height == before.height) {
            return;
        }
        if (Clock::now() > deadline) throw std::runtime_error("the game's window never showed on sway");
        before = window_;
        std::this_thread::sleep_for(poll_interval);
    }
}

int WaylandGame::width_px() const { return window_.width * desktop_.output_scale(); }
int WaylandGame::height_px() const { return window_.height * desktop_.output_scale(); }

Picture WaylandGame::capture_window() const {
    const std::string geometry = std::to_string(window_.x) + "," + std::to_string(window_.y) + " " +
                                 std::to_string(window_.width) + "x" + std::to_string(window_.height);
    return picture_of_ppm(desktop_.run("grim -t ppm -g '" + geometry + "' -"));
}

Picture WaylandGame::capture() const { return picture_from_blocks(capture_window()); }

::testing::AssertionResult WaylandGame::wait_until(const std::function<bool(const Picture &)> &condition, int timeout_ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        last_ = capture();
        if (condition(last_)) return ::testing::AssertionSuccess();
        if (Clock::now() > deadline) {
            return ::testing::AssertionFailure() << "after " << timeout_ms << " ms the window last showed "
                                                 << lines_shown(last_);
        }
        std::this_thread::sleep_for(poll_interval);
    }
}

void WaylandGame::key(const std::string &keysym) const { desktop_.type("-k '" + keysym + "'"); }

void WaylandGame::strike_while_held(const std::vector<std::string> &keysyms) const {
    StoppedProcess stopped(process_->pid());
    std::string arguments;
    for (const std::string &keysym : keysyms) arguments += " -k '" + keysym + "'";
    desktop_.type(arguments);
}

void WaylandGame::request_close() const {
    desktop_.run("swaymsg '[con_id=" + std::to_string(window_.id) + "] kill'");
}
