// The real binary in surroundings a player does not plan for: standard
// streams closed. It must play on and still quit.
#include "x_session.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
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

// How long the window may take to appear.
const int appear_ms = 5000;

// What the game is started with.
struct Surroundings {
    std::vector<std::pair<std::string, std::string>> set;  // variables set for the game
    std::vector<std::string> unset;                        // variables removed first
    bool on_a_terminal = false;  // standard streams on a fresh pseudo-terminal rather than pipes
    std::vector<int> closed;     // standard descriptors closed when the game starts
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
            for (const std::string &name : surroundings.unset) unsetenv(name.c_str());
            for (const auto &[name, value] : surroundings.set) setenv(name.c_str(), value.c_str(), 1);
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
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                while (read_output(0)) {
                }
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (Clock::now() >= deadline) return -1;
            read_output(10);
        }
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
    std::string output_;
    std::string errors_;
};

// Waits for the game's window on `display`; its id, or 0 if it never shows.
unsigned long find_window(const std::string &display) {
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(appear_ms);
    while (Clock::now() < deadline) {
        try {
            std::string found = run_on_display(display, "xdotool search --name '^Plumvelderquisbanoth$' 2>/dev/null");
            return std::stoul(found.substr(0, found.find('\n')));
        } catch (const std::runtime_error &) {
            // not mapped yet
        }
    }
    return 0;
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
    unsigned long id = find_window(server.display());
    ASSERT_NE(id, 0ul) << "the window appears";
    std::string window = std::to_string(id);
    run_on_display(server.display(), "xdotool windowfocus --sync " + window + " mousemove --window " + window +
                                         " 320 240 key Escape");
    EXPECT_EQ(game.wait_for_exit(appear_ms), 0) << game.output() << game.errors();
    rmdir(empty_folder.c_str());
}

const ClosedStreamsCase closed_streams_cases[] = {
    {"standard_error", {2}},
    {"standard_output_and_error", {1, 2}},
    {"all_three", {0, 1, 2}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ClosedStreams, ::testing::ValuesIn(closed_streams_cases),
                         [](const ::testing::TestParamInfo<ClosedStreamsCase> &info) { return std::string(info.param.name); });

}  // namespace
