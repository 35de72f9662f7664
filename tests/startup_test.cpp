// Start-up of the real binary, and what it says when something is missing.
#include "support/process.hpp"

#include <gtest/gtest.h>

#include <signal.h>

namespace {

// Each test runs the game as a child process with a chosen video driver and working directory, and
// judges it by its exit status, its output and whether it keeps running. Every wait has a limit,
// so a hang becomes a failed test.
const int generous_timeout_ms = 10000;

TEST(StartUp, UnknownVideoDriverIsReportedOnStandardOutputWithStatus1) {
    ChildProcess game(GAME_BINARY, GAME_DIRECTORY, {{"SDL_VIDEODRIVER", "no-such-driver"}});
    EXPECT_EQ(game.wait_for_exit(generous_timeout_ms), 1);
    const std::string &out = game.stdout_text();
    EXPECT_EQ(out.rfind("Unable to init SDL: ", 0), 0u) << out;
    EXPECT_GT(out.size(), std::string("Unable to init SDL: \n").size()) << "SDL's own reason follows";
    EXPECT_EQ(out.back(), '\n');
    // The first newline is also the last character, so the message cannot span two lines.
    EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line";
}

TEST(StartUp, MissingFontIsNamedOnStandardErrorAndTheGameRunsOn) {
    std::string empty_directory = make_temporary_directory();
    ChildProcess game(GAME_BINARY, empty_directory, {{"SDL_VIDEODRIVER", "dummy"}});
    ASSERT_TRUE(game.wait_for_stderr("\n", generous_timeout_ms));
    EXPECT_EQ(game.stderr_text().rfind("Unable to load bigfont.bmp: ", 0), 0u) << game.stderr_text();
    EXPECT_TRUE(game.wait_for_cpu_time(30, 10000)) << "still running without its font";
    kill(game.pid(), SIGTERM);
    // Once the child has ended, its output is complete and its directory can be removed.
    game.wait_for_exit(generous_timeout_ms);
    EXPECT_EQ(game.stdout_text(), "") << "standard output is kept for the start-up failures";
    rmdir(empty_directory.c_str());
}

}  // namespace
