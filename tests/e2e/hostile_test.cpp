// The real binary in surroundings a player does not plan for: no display, a
// display that goes away, standard streams closed. It must end promptly, say
// why, and leave the terminal as it found it; or play on and still quit.
#include "game_window.hpp"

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

// Waits for the game's window on `display` or for its end, whichever comes first; the window's id, or 0.
unsigned long window_or_exit(ChildProcess &game, const std::string &display, int timeout_ms) {
    return find_game_window(display, timeout_ms, [&game] { return game.wait_for_exit(0) != -1; });
}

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
    ChildProcess game(GAME_BINARY, GAME_DIRECTORY, without_a_driver(c.dead_display ? dead_display() : "", c.on_a_terminal, c.terminal_type));
    ASSERT_EQ(game.wait_for_exit(start_up_gives_up_ms), 1) << game.stdout_text();
    const std::string &out = game.stdout_text();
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
    ChildProcess game(GAME_BINARY, GAME_DIRECTORY, s);
    EXPECT_TRUE(game.wait_for_cpu_time(30, 10000)) << "still running: " << game.stdout_text() << game.stderr_text();
    EXPECT_EQ(game.stdout_text(), "");
}

// The line is printed at exit into a pipe whose reader has gone (as after
// `| head` has quit): the write fails, and the status is still the failure's,
// not death by SIGPIPE. The same signal would end a game whose X server goes
// away just as it draws.
TEST(NoDisplay, LineIntoAPipeNobodyReadsStillEndsWithStatus1) {
    Surroundings s = without_a_driver("", false, true);
    s.output_unread = true;
    ChildProcess game(GAME_BINARY, GAME_DIRECTORY, s);
    EXPECT_EQ(game.wait_for_exit(start_up_gives_up_ms), 1) << game.stderr_text();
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
    ChildProcess game(GAME_BINARY, empty_folder, s);
    unsigned long id = window_or_exit(game, server.display(), appear_ms);
    ASSERT_NE(id, 0ul) << "the window appears";
    press_escape_in(server.display(), id);
    EXPECT_EQ(game.wait_for_exit(appear_ms), 0) << game.stdout_text() << game.stderr_text();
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
    ChildProcess game(GAME_BINARY, GAME_DIRECTORY, s);
    // Under load the window may be mapped late, and start-up may take as long
    // to give up: one wait for whichever comes first.
    unsigned long id = window_or_exit(game, server.display(), start_up_may_take_ms);
    if (id != 0) {
        press_escape_in(server.display(), id);
        EXPECT_EQ(game.wait_for_exit(appear_ms), 0) << "played, and quit on Escape: " << game.stdout_text() << game.stderr_text();
        return;
    }
    int status = game.wait_for_exit(0);
    ASSERT_EQ(status, 1) << "no window, so start-up must fail with status 1 (above 128: a signal): " << game.stderr_text();
    const std::string &out = game.stdout_text();
    EXPECT_TRUE(out.rfind("Unable to init SDL: ", 0) == 0 || out.rfind("Unable to set 640x480 video: ", 0) == 0) << out;
    EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line: " << out;
}

INSTANTIATE_TEST_SUITE_P(MiB, AddressSpaceLimit, ::testing::Values(128L, 256L, 512L, 1024L),
                         [](const ::testing::TestParamInfo<long> &info) { return std::to_string(info.param) + "_MiB"; });

}  // namespace
