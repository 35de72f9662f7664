// The real binary in surroundings a player does not plan for: no display, a
// display that goes away, standard streams closed. It must end promptly, say
// why, and leave the terminal as it found it; or play on and still quit.
#include "x_session.hpp"

#include "game/game.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// How long start-up may take to give up, and a lost display to end the game.
const int start_up_gives_up_ms = 5000;
const int lost_display_ends_ms = 1000;
// How long a game under an address-space limit may take to show its window or give up, on a loaded machine.
const int start_up_may_take_ms = 60000;

// What the game is started with.
struct Surroundings {
    std::vector<std::pair<std::string, std::string>> set;  // variables set for the game
    std::vector<std::string> unset;                        // variables removed first
    bool on_a_terminal = false;  // standard streams on a fresh pseudo-terminal rather than pipes
    std::vector<int> closed;     // standard descriptors closed when the game starts
    long address_space_mib = 0;  // a limit on the game's address space (ulimit -v), or 0 for none
};

// The real binary started in chosen surroundings; reads what it writes.
class Game {
public:
    Game(const std::string &directory, const Surroundings &surroundings) {
        int out[2] = {-1, -1};
        int err[2] = {-1, -1};
        std::string slave;
        if (surroundings.on_a_terminal) {
            slave = open_terminal();
        } else if (pipe(out) != 0 || pipe(err) != 0) {
            throw std::runtime_error("pipe failed");
        }
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            if (terminal_ >= 0) {
                setsid();  // the terminal becomes the game's own, as a login shell's would
                int fd = open(slave.c_str(), O_RDWR);
                for (int std_fd = 0; std_fd <= 2; ++std_fd) dup2(fd, std_fd);
            } else {
                dup2(open("/dev/null", O_RDONLY), 0);
                dup2(out[1], 1);
                dup2(err[1], 2);
            }
            for (int fd : surroundings.closed) close(fd);
            if (surroundings.address_space_mib > 0) {
                rlimit limit{};
                limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(surroundings.address_space_mib) << 20;
                setrlimit(RLIMIT_AS, &limit);
            }
            take_the_environment_at_start(surroundings.set, surroundings.unset);
            if (chdir(directory.c_str()) != 0) _exit(126);
            execl(GAME_BINARY, GAME_BINARY, static_cast<char *>(nullptr));
            _exit(127);
        }
        if (terminal_ < 0) {
            close(out[1]);
            close(err[1]);
            output_fd_ = out[0];
            errors_fd_ = err[0];
        }
    }

    ~Game() {
        if (!exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (int fd : {output_fd_, errors_fd_, terminal_}) {
            if (fd >= 0) close(fd);
        }
    }
    Game(const Game &) = delete;
    Game &operator=(const Game &) = delete;

    // Waits up to `timeout_ms` for the game to end, reading its output; its status, or -1 while it runs.
    int wait_for_exit(int timeout_ms) {
        Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            if (exited_) return status_;
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                while (read_output(0)) {
                }
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return status_;
            }
            if (Clock::now() >= deadline) return -1;
            read_output(10);
        }
    }

    // Waits up to `timeout_ms` for the game to have used `cpu_ms` of processor
    // time: its loop never sleeps, so by then it is running its passes. False if it ended first.
    bool wait_for_cpu_time(int cpu_ms, int timeout_ms) {
        auto runs_after = [this](int wait_ms) { return wait_for_exit(wait_ms) == -1; };
        return ::wait_for_cpu_time(pid_, cpu_ms, timeout_ms, runs_after);
    }

    // Waits for the game's window on `display` or for its end, whichever comes first; the window's id, or 0.
    unsigned long window_or_exit(const std::string &display, int timeout_ms) {
        return find_game_window(display, timeout_ms, [this] { return wait_for_exit(0) != -1; });
    }

    // What the game wrote to its standard output, or everything it wrote to its terminal.
    const std::string &output() const { return output_; }
    // What it wrote to its standard error, when that was a pipe of its own.
    const std::string &errors() const { return errors_; }

    // The terminal's settings before the game started, and now, as the next program to use it finds them.
    const termios &terminal_settings_at_start() const { return settings_at_start_; }
    termios terminal_settings() const {
        termios settings{};
        tcgetattr(terminal_, &settings);
        return settings;
    }

private:
    // A pseudo-terminal of the usual size in its default (cooked) settings; the name of its game's end.
    std::string open_terminal() {
        int master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) throw std::runtime_error("no pty");
        winsize size{};
        size.ws_row = 24;
        size.ws_col = 80;
        ioctl(master, TIOCSWINSZ, &size);
        std::string name = ptsname(master);
        // Held open here too, so that the settings can be read after the game is gone.
        terminal_ = open(name.c_str(), O_RDWR | O_NOCTTY);
        if (terminal_ < 0) throw std::runtime_error("cannot open the pty");
        tcgetattr(terminal_, &settings_at_start_);
        output_fd_ = master;
        return name;
    }

    // Appends what there is to read within `timeout_ms`; false when nothing came.
    bool read_output(int timeout_ms) {
        pollfd ready[2] = {{output_fd_, POLLIN, 0}, {errors_fd_, POLLIN, 0}};
        if (poll(ready, 2, timeout_ms) <= 0) return false;
        bool got = false;
        if (ready[0].revents != 0) got |= append(output_fd_, output_);
        if (ready[1].revents != 0) got |= append(errors_fd_, errors_);
        return got;
    }

    // Reads once from `fd` into `text`; false, and `fd` closed, at its end.
    static bool append(int &fd, std::string &text) {
        char buffer[4096];
        ssize_t count = read(fd, buffer, sizeof buffer);
        if (count > 0) {
            text.append(buffer, static_cast<size_t>(count));
            return true;
        }
        close(fd);
        fd = -1;
        return false;
    }

    pid_t pid_ = -1;
    int output_fd_ = -1;
    int errors_fd_ = -1;
    int terminal_ = -1;
    termios settings_at_start_{};
    bool exited_ = false;
    int status_ = -1;  // its exit status (or 128 + signal) once it has ended
    std::string output_;
    std::string errors_;
};

// A display name with no server behind it: no socket, no lock, and far above
// the numbers that the tests' own servers take.
std::string dead_display() {
    for (int number = 59000;; ++number) {
        struct stat unused;
        std::string n = std::to_string(number);
        if (stat(("/tmp/.X11-unix/X" + n).c_str(), &unused) != 0 && stat(("/tmp/.X" + n + "-lock").c_str(), &unused) != 0) {
            return ":" + n;
        }
    }
}

// The environment of a player who chose no video driver and has `display` (or none).
Surroundings without_a_driver(const std::string &display, bool on_a_terminal, bool terminal_type) {
    Surroundings s;
    s.unset = {"SDL_VIDEODRIVER"};
    if (display.empty()) {
        s.unset.push_back("DISPLAY");
    } else {
        s.set.push_back({"DISPLAY", display});
    }
    if (terminal_type) {
        s.set.push_back({"TERM", "xterm"});
    } else {
        s.unset.push_back("TERM");
    }
    s.on_a_terminal = on_a_terminal;
    return s;
}

struct NoDisplayCase {
    const char *name;
    bool dead_display;   // DISPLAY names a server that is not there, rather than being unset
    bool on_a_terminal;  // started from a terminal, rather than with pipes
    bool terminal_type;  // TERM is set
};

void PrintTo(const NoDisplayCase &c, std::ostream *out) { *out << c.name; }

const NoDisplayCase no_display_cases[] = {
    {"no_display_on_a_terminal", false, true, true},
    {"no_display_without_a_terminal", false, false, true},
    {"no_display_and_no_terminal_type", false, false, false},
    {"dead_display_on_a_terminal", true, true, true},
    {"dead_display_without_a_terminal", true, false, true},
};

class NoDisplay : public ::testing::TestWithParam<NoDisplayCase> {};

bool same_settings(const termios &a, const termios &b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Where a text-mode driver left the terminal's alternate screen last, or 0 if it never entered it.
size_t end_of_alternate_screen(const std::string &output) {
    if (output.find("\x1b[?1049h") == std::string::npos) return 0;
    size_t left = output.rfind("\x1b[?1049l");
    return left == std::string::npos ? std::string::npos : left;
}

TEST_P(NoDisplay, StartUpFailsWithOneLineAndLeavesTheTerminalAsItWas) {
    const NoDisplayCase &c = GetParam();
    Game game(GAME_DIRECTORY, without_a_driver(c.dead_display ? dead_display() : "", c.on_a_terminal, c.terminal_type));
    ASSERT_EQ(game.wait_for_exit(start_up_gives_up_ms), 1) << game.output();
    const std::string &out = game.output();
    const std::string line = "Unable to init SDL: no display could be opened;";
    size_t at = out.find(line);
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.find(line, at + 1), std::string::npos) << "once: " << out;
    EXPECT_NE(out.find("SDL_VIDEODRIVER", at), std::string::npos) << "how to choose a driver";
    if (c.on_a_terminal) {
        EXPECT_TRUE(same_settings(game.terminal_settings(), game.terminal_settings_at_start()))
            << "the terminal's settings are restored";
        size_t left = end_of_alternate_screen(out);
        EXPECT_TRUE(left != std::string::npos && left < at) << "the line stands on the normal screen: " << out;
    } else {
        // Standard output holds that line only (after the codes by which a
        // text-mode driver took over and gave back the terminal it looked for).
        EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NoDisplay, ::testing::ValuesIn(no_display_cases),
                         [](const ::testing::TestParamInfo<NoDisplayCase> &info) { return std::string(info.param.name); });

TEST(NoDisplay, DriverThePlayerChoseIsUsedEvenWithoutAWindow) {
    Surroundings s = without_a_driver("", false, true);
    s.set.push_back({"SDL_VIDEODRIVER", "dummy"});
    Game game(GAME_DIRECTORY, s);
    EXPECT_TRUE(game.wait_for_cpu_time(30, 10000)) << "still running: " << game.output() << game.errors();
    EXPECT_EQ(game.output(), "");
}

// How the display is taken away from a running game.
struct LostDisplayCase {
    const char *name;
    bool server_dies;  // the X server ends, rather than the game's connection being killed by xkill
};

void PrintTo(const LostDisplayCase &c, std::ostream *out) { *out << c.name; }

class LostDisplay : public ::testing::TestWithParam<LostDisplayCase> {};

TEST_P(LostDisplay, GameEndsPromptlyWithStatus1) {
    auto server = std::make_unique<XServer>();
    GameWindow window(*server, GAME_DIRECTORY);
    ASSERT_TRUE(window.wait_until(
        shows(0, 2, game_title), appear_ms))
        << "playing in its main loop";
    if (GetParam().server_dies) {
        server.reset();  // ends the server and waits for it
    } else {
        run_on_display(server->display(), "xkill -id " + std::to_string(window.id()) + " >/dev/null");
    }
    EXPECT_EQ(window.process().wait_for_exit(lost_display_ends_ms), 1) << window.process().stderr_text();
}

const LostDisplayCase lost_display_cases[] = {{"server_ends", true}, {"client_killed_with_xkill", false}};

INSTANTIATE_TEST_SUITE_P(Cases, LostDisplay, ::testing::ValuesIn(lost_display_cases),
                         [](const ::testing::TestParamInfo<LostDisplayCase> &info) { return std::string(info.param.name); });

// Gives the window on `display` the keys (focus and pointer, there being no
// window manager) and presses Escape in it.
void press_escape_in(const std::string &display, unsigned long window_id) {
    std::string window = std::to_string(window_id);
    run_on_display(display, "xdotool windowfocus --sync " + window + " mousemove --window " + window + " 320 240 key Escape");
}

struct ClosedStreamsCase {
    const char *name;
    std::vector<int> closed;
};

void PrintTo(const ClosedStreamsCase &c, std::ostream *out) { *out << c.name; }

class ClosedStreams : public ::testing::TestWithParam<ClosedStreamsCase> {};

// With no font the game warns on standard error at once: into the X
// connection, if that took the closed descriptor's number.
TEST_P(ClosedStreams, MissingFontIsWarnedAboutAndEscapeStillQuits) {
    XServer server;
    std::string empty_folder = make_temporary_directory();
    Surroundings s;
    s.set = {{"DISPLAY", server.display()}, {"SDL_VIDEODRIVER", "x11"}};
    s.closed = GetParam().closed;
    Game game(empty_folder, s);
    unsigned long id = game.window_or_exit(server.display(), appear_ms);
    ASSERT_NE(id, 0ul) << "the window appears";
    press_escape_in(server.display(), id);
    EXPECT_EQ(game.wait_for_exit(appear_ms), 0) << game.output() << game.errors();
    rmdir(empty_folder.c_str());
}

const ClosedStreamsCase closed_streams_cases[] = {
    {"standard_error", {2}},
    {"standard_output_and_error", {1, 2}},
    {"standard_input_and_error", {0, 2}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ClosedStreams, ::testing::ValuesIn(closed_streams_cases),
                         [](const ::testing::TestParamInfo<ClosedStreamsCase> &info) { return std::string(info.param.name); });

// A limit on the address space, as ulimit -v sets: the game plays and quits,
// or says in its one line that it could not start, and ends with 1; never by
// a signal. (SDL2 presenting through OpenGL died inside Mesa under such
// limits; the screen of 1920x1080 makes the compatibility layer scale, and so
// need more memory.)
class AddressSpaceLimit : public ::testing::TestWithParam<long> {};

TEST_P(AddressSpaceLimit, GamePlaysOrSaysWhyNeverASignal) {
    XServer server(1920, 1080);
    Surroundings s;
    s.set = {{"DISPLAY", server.display()}, {"SDL_VIDEODRIVER", "x11"}};
    s.address_space_mib = GetParam();
    Game game(GAME_DIRECTORY, s);
    // Under load the window may be mapped late, and start-up may take as long
    // to give up: one wait for whichever comes first.
    unsigned long id = game.window_or_exit(server.display(), start_up_may_take_ms);
    if (id != 0) {
        press_escape_in(server.display(), id);
        EXPECT_EQ(game.wait_for_exit(appear_ms), 0) << "played, and quit on Escape: " << game.output() << game.errors();
        return;
    }
    int status = game.wait_for_exit(0);
    ASSERT_EQ(status, 1) << "no window, so start-up must fail with status 1 (above 128: a signal): " << game.errors();
    const std::string &out = game.output();
    EXPECT_TRUE(out.rfind("Unable to init SDL: ", 0) == 0 || out.rfind("Unable to set 640x480 video: ", 0) == 0) << out;
    EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line: " << out;
}

INSTANTIATE_TEST_SUITE_P(MiB, AddressSpaceLimit, ::testing::Values(128L, 256L, 512L, 1024L),
                         [](const ::testing::TestParamInfo<long> &info) { return std::to_string(info.param) + "_MiB"; });

}  // namespace
