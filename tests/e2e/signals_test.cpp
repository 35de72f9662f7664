// Signals sent to the real binary in a real X window. A crash signal (or
// Ctrl+\ from the terminal) ends the game at once by that signal, as the
// player's shell and any debugger expect, and the X server takes its window
// away; Ctrl+C and SIGTERM reach the game as SDL's quit event and end it with
// status 0, as closing the window does.
#include "game_window.hpp"

#include "game/game.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// How long the game may take to end once signalled, and the X server to drop
// its window after that. A crash signal must end it at once; the quit event
// goes through a pass of the main loop and SDL's shutdown, which a loaded
// machine may hold up a little longer.
const int crash_ends_ms = 1000;
const int quit_event_ends_ms = 5000;
const int window_goes_ms = 1000;
// Each signal is sent this many times, to a fresh game each time: the
// deadlock this guards against struck in four to nine tries of ten.
const int tries = 10;

struct SignalCase {
    const char *name;
    int signal;
    int status;  // as ChildProcess reports it: 128 + the signal when it killed the game
    int ends_within_ms;
};

void PrintTo(const SignalCase &c, std::ostream *out) { *out << c.name; }

const SignalCase signal_cases[] = {
    {"sigquit", SIGQUIT, 128 + SIGQUIT, crash_ends_ms}, {"sigsegv", SIGSEGV, 128 + SIGSEGV, crash_ends_ms},
    {"sigbus", SIGBUS, 128 + SIGBUS, crash_ends_ms},    {"sigfpe", SIGFPE, 128 + SIGFPE, crash_ends_ms},
    {"sigint", SIGINT, 0, quit_event_ends_ms},          {"sigterm", SIGTERM, 0, quit_event_ends_ms},
};

// Polls until the server has no client window left, up to `timeout_ms`.
bool windows_gone(const XServer &server, int timeout_ms) {
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!server.top_level_windows().empty()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class Signalled : public ::testing::TestWithParam<SignalCase> {
protected:
    // No core files in the build folder from the crash signals (the games inherit the limit).
    static void SetUpTestSuite() {
        rlimit no_core = {0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
    }
};

TEST_P(Signalled, GameEndsAsTheSignalSaysAndItsWindowGoes) {
    const SignalCase &c = GetParam();
    XServer server;
    for (int attempt = 1; attempt <= tries; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        GameWindow window(server, GAME_DIRECTORY);
        ASSERT_TRUE(window.wait_until(
            shows(0, 2, game_title), appear_ms))
            << "playing in its main loop";
        ASSERT_EQ(kill(window.process().pid(), c.signal), 0);
        ASSERT_EQ(window.process().wait_for_exit(c.ends_within_ms), c.status) << window.process().stderr_text();
        ASSERT_TRUE(windows_gone(server, window_goes_ms)) << "no window of the game is left";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Signalled, ::testing::ValuesIn(signal_cases),
                         [](const ::testing::TestParamInfo<SignalCase> &info) { return std::string(info.param.name); });

}  // namespace
