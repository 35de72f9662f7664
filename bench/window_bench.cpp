// The game in a real X window on each SDL 1.2 implementation there is, each
// at the window scales 1, 2 and 4 (the classic library's scaled by the shell,
// the layer's by itself), interleaved round by round so that a busy machine
// weighs on all of them alike:
// - a whole pass (plum_bench's BM_pass, in its own window), and a present
//   in play, where one band of rows changed (BM_pass_in_play);
// - the real binary's start-up to its first frame shown;
// - its peak memory after a few hundred frames;
// - key-to-screen latency: a key sent through XTest until the window's
//   pixels change;
// - bursts of 2, 3 and 5 digits struck back to back through XTest: the time
//   and the passes (frames presented) from the burst until all of it shows.
// With a baseline game binary named (another commit's build), its single
// keys are timed too, on both libraries, beside this build's.
// The table at the end gives the medians and their ratios.
//
//   bench/run.sh [BASELINE_COMMIT]   (starts Xvfb and names the compatibility layer's folder)
//   plum_window_bench COMPAT_LIBRARY_FOLDER [ROUNDS [BASELINE_GAME]]   with DISPLAY set
#include "game/game.hpp"
#include "game/machine.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Environment = std::vector<std::pair<std::string, std::string>>;

// One way of running the game: which build, which library, at which window scale.
struct Setup {
    std::string name;
    Environment environment;
    bool timed_keys = true;     // whether key-to-screen latency is measured too
    std::string program = GAME_BINARY;  // a baseline's binary has its single keys timed, and nothing else
    bool timed_bursts = true;           // whether bursts are timed too
};

// The bursts timed, by their sizes.
const int burst_sizes[] = {2, 3, 5};

// The time since `start`, in milliseconds.
double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Starts `program` in the game's folder with `environment` added; its pid.
pid_t spawn(const std::string &program, const std::vector<std::string> &arguments, const Environment &environment,
            const char *output = "/dev/null") {
    pid_t pid = fork();
    if (pid == 0) {
        for (const auto &[name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        if (chdir(GAME_DIRECTORY) != 0 || freopen(output, "w", stdout) == nullptr || dup2(1, 2) < 0) _exit(126);
        std::vector<char *> argv{const_cast<char *>(program.c_str())};
        for (const std::string &a : arguments) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

// Waits for `pid`; its exit status (or 128 + signal) and its peak resident memory in MiB.
std::pair<int, double> wait_with_usage(pid_t pid) {
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return {code, usage.ru_maxrss / 1024.0};
}

// A number from one of plum_bench's summary lines, or -1 if it is not there.
double summary_figure(const std::string &text, const std::string &line) {
    size_t at = text.find(line);
    return at == std::string::npos ? -1 : std::strtod(text.c_str() + at + line.size(), nullptr);
}

// The whole of the file at `path`, which is removed; "" if it can't be read.
std::string read_and_remove(const char *path) {
    FILE *file = std::fopen(path, "r");
    std::string text;
    char buffer[4096];
    size_t count;
    while (file != nullptr && (count = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, count);
    if (file != nullptr) std::fclose(file);
    unlink(path);
    return text;
}

// What plum_bench measures of a setup in its own window, in microseconds: a
// whole pass on the frozen busy frame, its present's part, and a present in
// play (the row sliding: one band of rows changed), a pass in play less the pass's other work.
struct PassFigures {
    double pass_us, present_us, present_in_play_us;
};

// plum_bench's medians of a setup's passes, in its own window.
PassFigures pass_figures(const Setup &setup) {
    char path[] = "/tmp/plum-window-bench-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    close(fd);
    Environment environment = setup.environment;
    environment.push_back({"SDL_VIDEODRIVER", "x11"});
    pid_t pid = spawn(PLUM_BENCH, {"--benchmark_filter=^BM_pass(_in_play|_without_its_present)?$", "--benchmark_color=false"},
                      environment, path);
    int status = wait_with_usage(pid).first;
    std::string text = read_and_remove(path);
    double pass = summary_figure(text, "a whole pass (frame, present, drain)");
    double in_play = summary_figure(text, "a pass in play (the row slides)");
    double rest = summary_figure(text, "a pass without its present");
    if (status != 0 || pass < 0 || in_play < 0 || rest < 0) throw std::runtime_error(setup.name + ": plum_bench failed");
    return {pass, pass - rest, in_play - rest};
}

// From fork to the first frame presented, in milliseconds, and the peak memory after `presents` frames.
std::pair<double, double> start_up(const Setup &setup, int presents) {
    Environment environment = setup.environment;
    environment.push_back({"SDL_VIDEODRIVER", "x11"});
    environment.push_back({"LD_PRELOAD", PRESENT_PROBE});
    environment.push_back({"PLUM_PROBE_PRESENTS", std::to_string(presents)});
    Clock::time_point start = Clock::now();
    pid_t pid = spawn(GAME_BINARY, {}, environment);
    auto [status, peak_mib] = wait_with_usage(pid);
    double elapsed = ms_since(start);
    if (status != 0) throw std::runtime_error(setup.name + ": the game did not reach its frames");
    return {elapsed, peak_mib};
}

// The mapped windows on `display` that bear the game's name.
std::vector<Window> game_windows(Display *display) {
    Window root_back, parent;
    Window *children = nullptr;
    unsigned count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root_back, &parent, &children, &count);
    std::vector<Window> found;
    for (unsigned i = 0; i < count; ++i) {
        char *name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(display, children[i], &name) == 0 || name == nullptr) continue;
        if (std::strcmp(name, game_title) == 0 && XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable) {
            found.push_back(children[i]);
        }
        XFree(name);
    }
    if (children != nullptr) XFree(children);
    return found;
}

// Polls until `done` holds of the game's windows on `display`; false after `timeout_ms`.
template <class Condition>
bool poll_windows(Display *display, int timeout_ms, Condition done) {
    Clock::time_point start = Clock::now();
    while (ms_since(start) < timeout_ms) {
        if (done(game_windows(display))) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Whether the 32-bit pixel at byte `at` of a window's row is other than black. Its
// fourth byte is no colour at depth 24, and the classic library leaves the
// game's opaque alpha there.
bool lit_at(const std::string &bytes, size_t at) {
    uint32_t pixel;
    std::memcpy(&pixel, bytes.data() + at, sizeof pixel);
    return (pixel & 0xFFFFFF) != 0;
}

// The bytes of the window's one row through the middle of picture row `y`'s
// cells, at the window's `scale`: what a key typed changes, read at a cost
// that grows with the window's width alone, so that the reading weighs little
// on the latency it times at any scale.
std::string middle_row(Display *display, Window window, int y, int scale) {
    XImage *image = XGetImage(display, window, 0, (y + cell_px / 2) * scale, screen_width_px * scale, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return "";
    std::string bytes(image->data, static_cast<size_t>(image->bytes_per_line));
    XDestroyImage(image);
    return bytes;
}

// Whether the row holds anything but black.
bool row_shows_something(const std::string &bytes) {
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
        if (lit_at(bytes, at)) return true;
    }
    return false;
}

// Queues a press and a release of the key that carries `symbol` through
// XTest, as a keyboard would, the press `delay_ms` after the events before.
void queue_press(Display *display, KeySym symbol, unsigned long delay_ms = CurrentTime) {
    KeyCode code = XKeysymToKeycode(display, symbol);
    XTestFakeKeyEvent(display, code, True, delay_ms);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
}

// Presses and releases the key that carries `symbol`, through XTest as a keyboard would.
void press(Display *display, KeySym symbol) {
    queue_press(display, symbol);
    XSync(display, False);
}

// Polls the middle row of a band until `done` holds; false after `timeout_ms`.
template <class Condition>
bool poll_middle_row(Display *display, Window window, int y, int scale, int timeout_ms, Condition done) {
    Clock::time_point start = Clock::now();
    while (ms_since(start) < timeout_ms) {
        if (done(middle_row(display, window, y, scale))) return true;
    }
    return false;
}

// Starts a game in `window` and types a digit that is not the one waiting:
// it stays typed, with the hint above it, for good, so nothing typed after it
// can match. (Typed while no digit waits, it would be matched by the next to
// arrive.) Whether that worked; what went wrong is said on standard error.
bool start_a_blocked_game(Display *display, Window window, int scale, const std::string &name) {
    press(display, XK_space);
    if (!poll_middle_row(display, window, 200, scale, 5000, row_shows_something)) {
        std::fprintf(stderr, "%s: space did not start a game\n", name.c_str());
        return false;
    }
    for (KeySym digit = XK_0; digit <= XK_9; ++digit) {
        if (!poll_middle_row(display, window, 240, scale, 5000, row_shows_something)) break;
        press(display, digit);
        if (poll_middle_row(display, window, 320, scale, 300, row_shows_something)) return true;
    }
    std::fprintf(stderr, "%s: no digit stayed typed\n", name.c_str());
    return false;
}

// A digit and backspace by turns, each timed until the typed text's band changes.
std::vector<double> time_keys(Display *display, Window window, int scale, int samples, const std::string &name) {
    std::vector<double> result;
    for (int i = 0; i < samples; ++i) {
        std::string before = middle_row(display, window, 354, scale);
        Clock::time_point start = Clock::now();
        press(display, i % 2 == 0 ? XK_5 : XK_BackSpace);
        if (!poll_middle_row(display, window, 354, scale, 1000, [&](const std::string &now) { return now != before; })) {
            std::fprintf(stderr, "%s: key %d of %d never showed\n", name.c_str(), i + 1, samples);
            break;
        }
        result.push_back(ms_since(start));
    }
    return result;
}

// The first and last picture columns of a window's row at `scale` that hold anything but black; -1s for none.
std::pair<int, int> lit_columns(const std::string &bytes, int scale) {
    int first = -1, last = -1;
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
        if (!lit_at(bytes, at)) continue;
        int column = static_cast<int>(at / 4) / scale;  // 32-bit pixels at depth 24
        if (first < 0 || column < first) first = column;
        last = std::max(last, column);
    }
    return {first, last};
}

// Whether the row through the typed text shows `count` characters, centred as the game centres them.
bool shows_typed(const std::string &bytes, int scale, int count) {
    auto [first, last] = lit_columns(bytes, scale);
    const int first_cell_x = (screen_width_px - cell_px * count) / 2;
    return first >= first_cell_x && first < first_cell_x + cell_px && last >= first_cell_x + cell_px * (count - 1) &&
           last < first_cell_x + cell_px * count;
}

// The frames the game has presented, as the present counter preloaded into it counts them.
struct PresentCount {
    PresentCount() {
        int fd = mkstemp(path);
        if (fd < 0 || ftruncate(fd, sizeof(long)) != 0) throw std::runtime_error("no file for the present counter");
        void *mapped = mmap(nullptr, sizeof(long), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        close(fd);
        if (mapped == MAP_FAILED) throw std::runtime_error("the present counter could not be mapped");
        count = static_cast<volatile long *>(mapped);
    }
    ~PresentCount() {
        munmap(const_cast<long *>(count), sizeof(long));
        unlink(path);
    }
    char path[64] = "/tmp/plum-presents-XXXXXX";
    volatile long *count = nullptr;
};

// One burst's way to the screen: milliseconds and frames presented from its last key sent until all of it shows.
struct BurstTime {
    int size;
    double ms;
    long passes;
};

// Strikes `size` digits back to back after the one wrong digit typed, no
// delay, and times them until all show; then erases them with backspaces.
// False if the burst never showed whole (a key lost), said on standard error.
bool time_burst(Display *display, Window window, int scale, const PresentCount &presents, int size,
                std::vector<BurstTime> &times, const std::string &name) {
    for (int k = 0; k < size; ++k) queue_press(display, XK_1 + k);
    XSync(display, False);
    const long presents_before = *presents.count;
    Clock::time_point start = Clock::now();
    auto whole = [&](const std::string &now) { return shows_typed(now, scale, size + 1); };
    if (!poll_middle_row(display, window, 354, scale, 1000, whole)) {
        std::fprintf(stderr, "%s: a burst of %d never showed whole\n", name.c_str(), size);
        return false;
    }
    times.push_back({size, ms_since(start), *presents.count - presents_before});
    // The same key again: a press within 2 ms of its release would be taken for autorepeat.
    for (int k = 0; k < size; ++k) queue_press(display, XK_BackSpace, k == 0 ? CurrentTime : 10);
    XSync(display, False);
    return poll_middle_row(display, window, 354, scale, 1000, [&](const std::string &now) { return shows_typed(now, scale, 1); });
}

// Starts the game of `setup` in a window of its own; its pid, and its window (0 if none showed).
std::pair<pid_t, Window> start_in_a_window(Display *display, const Setup &setup) {
    Environment environment = setup.environment;
    environment.push_back({"SDL_VIDEODRIVER", "x11"});
    // The windows of games that have ended may linger a while, still mapped,
    // until the server has closed their connections: wait for them to go.
    auto none = [](const std::vector<Window> &windows) { return windows.empty(); };
    if (!poll_windows(display, 5000, none)) std::fprintf(stderr, "%s: an old window stays\n", setup.name.c_str());
    pid_t pid = spawn(setup.program, {}, environment);
    Window window = 0;
    poll_windows(display, 10000, [&](const std::vector<Window> &windows) {
        window = windows.empty() ? 0 : windows.front();
        return window != 0;
    });
    return {pid, window};
}

// What one game measured: its single keys' latencies in milliseconds, and its bursts.
struct KeyTimes {
    std::vector<double> latencies_ms;
    std::vector<BurstTime> bursts;
};

// Each round times keys in a few games, this many keys and bursts of each size
// in each: a game's latencies cluster about a value of its own (how its passes
// fall against the X server's), which varies from one game to the next.
const int games_a_round = 4;
const int keys_a_game = 24;  // even: a digit, then backspace, so the bursts start from the one wrong digit
const int bursts_a_game = 3;

// Gives `window` the keys (focus and pointer, there being no window manager)
// and times `samples` keys, then the bursts, in a blocked game in it; fewer if something went wrong.
KeyTimes time_keys_in(Display *display, Window window, const Setup &setup, const PresentCount &presents, int samples) {
    XWindowAttributes attributes;
    if (window == 0 || !XGetWindowAttributes(display, window, &attributes)) {
        std::fprintf(stderr, "%s: no window\n", setup.name.c_str());
        return {};
    }
    int scale = attributes.width / screen_width_px;
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XWarpPointer(display, None, window, 0, 0, 0, 0, attributes.width / 2, attributes.height / 2);
    if (!start_a_blocked_game(display, window, scale, setup.name)) return {};
    KeyTimes times{time_keys(display, window, scale, samples, setup.name), {}};
    for (int round = 0; setup.timed_bursts && round < bursts_a_game; ++round) {
        for (int size : burst_sizes) {
            if (!time_burst(display, window, scale, presents, size, times.bursts, setup.name)) return times;
        }
    }
    return times;
}

// Key-to-screen latencies, `samples` of them, and the bursts, in a fresh game
// (fewer if something went wrong, which is said on standard error).
KeyTimes key_times(Display *display, const Setup &setup, int samples) {
    PresentCount presents;
    Setup counted = setup;
    counted.environment.push_back({"LD_PRELOAD", PRESENT_PROBE});
    counted.environment.push_back({"PLUM_PRESENT_COUNTER", presents.path});
    auto [pid, window] = start_in_a_window(display, counted);
    KeyTimes result = time_keys_in(display, window, setup, presents, samples);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return result;
}

// The value `fraction` of the way through the sorted `values` (0 for none).
double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t at = std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())));
    return values[at];
}

// The middle value.
double median(const std::vector<double> &values) { return percentile(values, 0.5); }

// What is measured of each setup, all its rounds together; the bursts' by size.
struct Figures {
    std::vector<double> pass_us, present_share, present_in_play_us, first_frame_ms, peak_mib, latency_ms;
    std::map<int, std::vector<double>> burst_ms, burst_passes;
};

// One row of the table: `what`, then each setup's figure (a dash for none).
template <class Of>
void print_row(const std::string &what, const std::vector<Setup> &setups, std::map<std::string, Figures> &figures,
               Of of) {
    std::printf("%-34s", what.c_str());
    for (const Setup &s : setups) {
        double value = of(figures[s.name]);
        value > 0 ? std::printf(" %12.2f", value) : std::printf(" %12s", "-");
    }
    std::printf("\n");
}

// The setups measured: the classic library is the system's, which the shell
// scales itself; the compatibility layer is put in front of it. Each named
// scale is the player's own, so that it holds on any screen. A baseline game,
// if named, is timed beside this build on both libraries at 1x.
std::vector<Setup> setups_with(const std::string &compat, const std::string &baseline) {
    std::vector<Setup> setups = {
        {"classic", {{"SDL12COMPAT_WINDOW_SCALING", "1"}}},
        {"classic 2x", {{"SDL12COMPAT_WINDOW_SCALING", "2"}}},
        {"classic 4x", {{"SDL12COMPAT_WINDOW_SCALING", "4"}}},
        {"compat 1x", {{"LD_LIBRARY_PATH", compat}, {"SDL12COMPAT_WINDOW_SCALING", "1"}}},
        {"compat 2x", {{"LD_LIBRARY_PATH", compat}, {"SDL12COMPAT_WINDOW_SCALING", "2"}}},
        {"compat 4x", {{"LD_LIBRARY_PATH", compat}, {"SDL12COMPAT_WINDOW_SCALING", "4"}}},
        {"compat 1x GL", {{"LD_LIBRARY_PATH", compat}, {"SDL12COMPAT_WINDOW_SCALING", "1"},
                          {"SDL_RENDER_DRIVER", ""}, {"SDL_FRAMEBUFFER_ACCELERATION", "1"}}, false, GAME_BINARY, false},
    };
    if (baseline.empty()) return setups;
    auto environment_of = [&](const std::string &name) {
        return std::find_if(setups.begin(), setups.end(), [&](const Setup &s) { return s.name == name; })->environment;
    };
    setups.push_back({"base classic", environment_of("classic"), true, baseline, false});
    setups.push_back({"base compat 1x", environment_of("compat 1x"), true, baseline, false});
    return setups;
}

// One round's key times of one setup, added to its own. A game that went
// wrong (said on standard error) is played again, up to three times.
void measure_keys(Display *display, const Setup &setup, Figures &f) {
    for (int game = 0; game < games_a_round; ++game) {
        KeyTimes times;
        for (int attempt = 0; attempt < 3 && times.latencies_ms.size() < keys_a_game; ++attempt) {
            times = key_times(display, setup, keys_a_game);
        }
        f.latency_ms.insert(f.latency_ms.end(), times.latencies_ms.begin(), times.latencies_ms.end());
        for (const BurstTime &burst : times.bursts) {
            f.burst_ms[burst.size].push_back(burst.ms);
            f.burst_passes[burst.size].push_back(static_cast<double>(burst.passes));
        }
    }
}

// One round's figures of one setup, added to its own.
void measure(Display *display, const Setup &setup, Figures &f) {
    if (setup.program != GAME_BINARY) {
        measure_keys(display, setup, f);
        return;
    }
    PassFigures passes = pass_figures(setup);
    f.pass_us.push_back(passes.pass_us);
    f.present_share.push_back(100 * passes.present_us / passes.pass_us);
    f.present_in_play_us.push_back(passes.present_in_play_us);
    for (int i = 0; i < 4; ++i) f.first_frame_ms.push_back(start_up(setup, 1).first);
    f.peak_mib.push_back(start_up(setup, 300).second);
    if (setup.timed_keys) measure_keys(display, setup, f);
}

// The table of medians, a column a setup.
void print_medians(int rounds, const std::vector<Setup> &setups, std::map<std::string, Figures> &figures) {
    std::printf("\nMedians over %d interleaved rounds, in a window under X:\n%-34s", rounds, "");
    for (const Setup &s : setups) std::printf(" %12s", s.name.c_str());
    std::printf("\n");
    print_row("a whole pass (us)", setups, figures, [](const Figures &f) { return median(f.pass_us); });
    print_row("the present's share of a pass (%)", setups, figures, [](const Figures &f) { return median(f.present_share); });
    print_row("a present in play (us)", setups, figures, [](const Figures &f) { return median(f.present_in_play_us); });
    print_row("start to first frame shown (ms)", setups, figures, [](const Figures &f) { return median(f.first_frame_ms); });
    print_row("peak memory after 300 frames (MiB)", setups, figures, [](const Figures &f) { return median(f.peak_mib); });
    print_row("key to screen, median (ms)", setups, figures, [](const Figures &f) { return median(f.latency_ms); });
    print_row("key to screen, 99th percentile (ms)", setups, figures,
              [](const Figures &f) { return percentile(f.latency_ms, 0.99); });
    for (int size : burst_sizes) {
        const std::string burst = "burst of " + std::to_string(size) + " to screen, ";
        print_row(burst + "median (ms)", setups, figures, [&](Figures &f) { return median(f.burst_ms[size]); });
        print_row(burst + "99th pct (ms)", setups, figures, [&](Figures &f) { return percentile(f.burst_ms[size], 0.99); });
        print_row(burst + "passes", setups, figures, [&](Figures &f) { return median(f.burst_passes[size]); });
    }
}

// The ratio of two setups' figures: of their medians, and the median of each round's own ratio.
std::pair<double, double> ratio_of(std::map<std::string, Figures> &figures, std::vector<double> Figures::*field,
                                   const char *a, const char *b) {
    const std::vector<double> &x = figures[a].*field, &y = figures[b].*field;
    std::vector<double> per_round;
    for (size_t i = 0; i < x.size() && i < y.size(); ++i) per_round.push_back(x[i] / y[i]);
    return {median(x) / median(y), median(per_round)};
}

// The ratios of the passes, the presents and the latencies, each against the target it must meet.
void print_ratios(std::map<std::string, Figures> &figures) {
    auto target = [&](const char *what, std::vector<double> Figures::*field, const char *a, const char *b, double limit) {
        auto [of_medians, per_round] = ratio_of(figures, field, a, b);
        std::printf("%-50s %8.2fx (rounds' own: %5.2fx)  target %5.2fx %s\n", what, of_medians, per_round, limit,
                    of_medians <= limit ? "met" : "MISSED");
    };
    std::printf("\n");
    target("present in play, classic at 2x / at 1x", &Figures::present_in_play_us, "classic 2x", "classic", 2.0);
    target("present in play, classic at 4x / at 1x", &Figures::present_in_play_us, "classic 4x", "classic", 2.0);
    target("key to screen (median), classic at 4x / at 1x", &Figures::latency_ms, "classic 4x", "classic", 2.0);
    target("pass, compatibility layer / classic", &Figures::pass_us, "compat 1x", "classic", 2.5);
    target("pass, compatibility layer at 2x / at 1x", &Figures::pass_us, "compat 2x", "compat 1x", 2.0);
    target("pass, compatibility layer at 4x / at 1x", &Figures::pass_us, "compat 4x", "compat 1x", 2.0);
    auto [gl, gl_per_round] = ratio_of(figures, &Figures::pass_us, "compat 1x GL", "classic");
    std::printf("%-50s %8.2fx (rounds' own: %5.2fx)  (OpenGL, the layer's own default)\n",
                "pass, compatibility layer on GL / classic", gl, gl_per_round);
    for (const auto &[setup, base] : {std::pair{"classic", "base classic"}, std::pair{"compat 1x", "base compat 1x"}}) {
        if (figures[base].latency_ms.empty()) continue;
        double ratio = median(figures[setup].latency_ms) / median(figures[base].latency_ms);
        std::printf("%-44s %8.2fx  target %5.2fx %s\n", ("key to screen, " + std::string(setup) + " / baseline").c_str(),
                    ratio, 1.10, ratio <= 1.10 ? "met" : "MISSED");
    }
}

}  // namespace

// Measures every setup round by round, interleaved, then prints the tables.
int main(int argc, char **argv) {
    if (argc < 2 || std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "usage: DISPLAY=... %s COMPAT_LIBRARY_FOLDER [ROUNDS [BASELINE_GAME]]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) return 2;
    std::vector<Setup> setups = setups_with(argv[1], argc > 3 ? argv[3] : "");
    std::map<std::string, Figures> figures;
    for (int round = 0; round < rounds; ++round) {
        std::fprintf(stderr, "round %d of %d\n", round + 1, rounds);
        for (const Setup &setup : setups) measure(display, setup, figures[setup.name]);
    }
    XCloseDisplay(display);
    print_medians(rounds, setups, figures);
    print_ratios(figures);
    return 0;
}
