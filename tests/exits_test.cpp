// How the game's process ends. The game's own exits run SDL's shutdown; an
// exit that a library takes (as Xlib does when the display is lost) ends the
// process at once with status 1, without it. Each case runs the real shell,
// started as the game starts it, in a child process of its own.
#include "game/game.hpp"
#include "shell/desktop/desktop.hpp"
#include "shell/shell.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

// Where the child reports, after SDL's shutdown would have run, whether SDL is down.
int report_fd = -1;

// At exit, after every hook that start-up registers: says whether SDL's video is shut down.
void report_whether_sdl_is_down() {
    char down = SDL_WasInit(SDL_INIT_VIDEO) == 0 ? 'd' : 'u';
    if (write(report_fd, &down, 1) != 1) _exit(125);
}

struct ExitCase {
    const char *name;
    std::function<void()> leave;  // what the running game meets
    int status;
    const char *report;  // "d": SDL was shut down; "": the process ended before any report
};

void PrintTo(const ExitCase &c, std::ostream *out) { *out << c.name; }

// Queues `event` and runs a pass, whose drain reads it.
void pass_with(SDL_Event event) {
    SDL_PushEvent(&event);
    run_pass();
}

const ExitCase exit_cases[] = {
    {"escape_released",
     [] {
         SDL_Event event = {};
         event.type = SDL_KEYUP;
         event.key.keysym.sym = SDLK_ESCAPE;
         pass_with(event);
     },
     0, "d"},
    {"window_closed",
     [] {
         SDL_Event event = {};
         event.type = SDL_QUIT;
         pass_with(event);
     },
     0, "d"},
    {"a_library_exits", [] { std::exit(1); }, 1, ""},
    {"a_library_exits_with_status_0", [] { std::exit(0); }, 1, ""},
};

class ProcessEnd : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ProcessEnd, OnlyTheGamesOwnExitsRunSdlsShutdown) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        report_fd = fds[1];
        std::atexit(report_whether_sdl_is_down);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (chdir(GAME_DIRECTORY) != 0) _exit(126);
        // As main does, and the desktop's main loop as it starts.
        start_up();
        end_at_once_on_exits_from_libraries();
        run_pass();
        GetParam().leave();
        _exit(124);  // the case did not end the process
    }
    close(fds[1]);
    std::string report;
    char c;
    while (read(fds[0], &c, 1) == 1) report += c;
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), GetParam().status);
    EXPECT_EQ(report, GetParam().report);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProcessEnd, ::testing::ValuesIn(exit_cases),
                         [](const ::testing::TestParamInfo<ExitCase> &info) { return std::string(info.param.name); });

// A crash, or Ctrl+\\, ends the game at once by its own signal, with no
// handler between: the classic library's crash handler would shut SDL down
// inside the signal handler, which can hang there in Xlib. (The compatibility
// layer has no such handler.)
TEST(ProcessEndBySignal, QuitSignalEndsTheGameByThatSignal) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        struct rlimit no_core = {0, 0};
        setrlimit(RLIMIT_CORE, &no_core);  // the signal's default action would write one
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (chdir(GAME_DIRECTORY) != 0) _exit(126);
        start_up();
        end_at_once_on_exits_from_libraries();
        run_pass();
        struct sigaction quit_action = {};
        sigaction(SIGQUIT, nullptr, &quit_action);
        if (quit_action.sa_handler != SIG_DFL) _exit(123);  // a handler sits in the signal's way
        std::raise(SIGQUIT);
        _exit(124);  // the signal did not end the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "ended with status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1)
                                     << " (123: a handler was installed for the signal)";
    EXPECT_EQ(WTERMSIG(status), SIGQUIT);
}

}  // namespace
