// The game on a Wayland desktop that it opens its window on natively, with no
// X server anywhere: as SDL 1.2's compatibility layer does over SDL3
// whenever a Wayland compositor is there, and over SDL2 where no X display
// is. (The classic SDL 1.2 has no Wayland driver; these tests are the
// layer's.) Sway's headless compositor stands in for the desktop: the window
// floats at the size the game asks for, and the compositor's close request
// is what a desktop's close button or key sends.
#include "bursts.hpp"
#include "wayland_session.hpp"

#include "game/game.hpp"
#include "support/digits.hpp"
#include "support/suite_resource.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// The keypad's keys with Num Lock off, by the digit they carry with it on.
const char *const num_lock_off_keysyms[10] = {"KP_Insert", "KP_End", "KP_Down", "KP_Next", "KP_Left",
                                              "KP_Begin", "KP_Right", "KP_Home", "KP_Up", "KP_Prior"};

// How many threads of process `pid` are Mesa's software rasteriser's own.
int rasteriser_threads(pid_t pid) {
    int count = 0;
    for (const auto &task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        count += file_text(task.path().string() + "/comm").rfind("llvmpipe", 0) == 0;
    }
    return count;
}

// A desktop for the whole program, of `width_px` x `height_px` at `scale`, and the game on it for each test.
template <int width_px, int height_px, int scale>
class WaylandTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { desktop.start(width_px, height_px, scale); }
    static void TearDownTestSuite() { desktop.stop(); }
    void SetUp() override {
        ASSERT_NE(desktop.get(), nullptr) << desktop.error();
        game = std::make_unique<WaylandGame>(*desktop.get());
        ASSERT_TRUE(game->wait_until(
            [](const Picture &p) { return shows(0, 2, game_title)(p) && shows(160, 448, "cps:1.000")(p); }, appear_ms))
            << "the title screen";
    }
    void TearDown() override { game.reset(); }

    // Whether the game is still running.
    bool running() { return game->process().wait_for_exit(0) == -1; }

    // A wrong digit typed with `keysym` shows under the hint; backspace erases it.
    void expect_typed_and_erased(const std::string &keysym, char digit) {
        game->key(keysym);
        EXPECT_TRUE(game->wait_until(
            [&](const Picture &p) { return shows(80, 320, "Use backspace!")(p) && shows(272, 354, {' ', digit, ' '})(p); },
            appear_ms))
            << digit << " typed with " << keysym;
        game->key("BackSpace");
        EXPECT_TRUE(game->wait_until([](const Picture &p) { return reader().band_is_blank(p, 320); }, appear_ms))
            << "backspace erasing it";
    }

    static SuiteResource<SwayDesktop> desktop;
    std::unique_ptr<WaylandGame> game;
};

template <int w, int h, int s>
SuiteResource<SwayDesktop> WaylandTest<w, h, s>::desktop;

// An output of 1920x1080 holds the picture twice with room to spare.
using OnNativeWayland = WaylandTest<1920, 1080, 1>;

TEST_F(OnNativeWayland, TitleInCrispBlocksAtTheWholeMultipleTheOutputHolds) {
    EXPECT_EQ(game->width_px(), 2 * screen_width_px);
    EXPECT_EQ(game->height_px(), 2 * screen_height_px);
    EXPECT_EQ(differs_from_the_title_screen(game->capture_window(), 2), "")
        << "the title screen exactly, every picture pixel a crisp block of 2x2";
    // With no plain framebuffer SDL draws through a GPU renderer, which
    // without a GPU is Mesa's rasteriser; it must not run a thread a core.
    EXPECT_EQ(rasteriser_threads(game->process().pid()), 0) << "threads of Mesa's rasteriser";
    game->key("Escape");
    EXPECT_EQ(game->process().wait_for_exit(appear_ms), 0);
}

// Space starts a game; digits from the keypad with Num Lock on and off and
// from the number row each type; backspace erases; Escape ends the game
// with status 0. The digits typed are ones other than the one waiting, so
// that they stay typed whichever digits the clock-seeded draw brings.
TEST_F(OnNativeWayland, KeypadNumberRowAndBackspaceType) {
    game->key("space");
    ASSERT_TRUE(game->wait_until(
        [](const Picture &p) { return shows(160, 200, "Type this:")(p) && isdigit(reader().read_cell(p, 304, 240)); },
        appear_ms))
        << "space started a game";
    const char wrong = other_digit(reader().read_cell(game->last(), 304, 240));
    expect_typed_and_erased(std::string("KP_") + wrong, wrong);
    expect_typed_and_erased(num_lock_off_keysyms[wrong - '0'], wrong);
    expect_typed_and_erased(std::string(1, wrong), wrong);
    game->key("Escape");
    EXPECT_EQ(game->process().wait_for_exit(appear_ms), 0);
}

// Bursts of wrong digits struck back to back with wtype: every key counts, in order.
TEST_F(OnNativeWayland, BurstsOfWrongDigitsEachCountInOrder) {
    game->key("space");
    ASSERT_TRUE(game->wait_until(shows(160, 200, "Type this:"), appear_ms));
    expect_every_key_of_wrong_bursts_to_count(*game);
}

// Escape held does nothing: space, pressed while it is held, still starts a
// game, and the game runs on until Escape is released. One wtype holds
// Escape for the whole of it, as a player's one keyboard does.
TEST_F(OnNativeWayland, EscapeQuitsWhenReleased) {
    const int held_ms = 10000;  // longer than any wait below, on a loaded machine
    desktop.get()->type_in_background({"-P", "Escape", "-s", "300", "-k", "space", "-s", std::to_string(held_ms), "-p", "Escape"});
    ASSERT_TRUE(game->wait_until(shows(160, 200, "Type this:"), held_ms / 2)) << "space started a game, Escape held";
    EXPECT_TRUE(running()) << "Escape pressed and not yet released";
    desktop.get()->finish_typing();
    EXPECT_EQ(game->process().wait_for_exit(appear_ms), 0) << "Escape released";
}

TEST_F(OnNativeWayland, CompositorsCloseRequestQuits) {
    ASSERT_TRUE(running()) << "the game had already ended";
    game->request_close();
    EXPECT_EQ(game->process().wait_for_exit(appear_ms), 0);
}

// A player's own SDL_FRAMEBUFFER_ACCELERATION=0 stands, and on Wayland it
// leaves SDL no way to draw: an older layer draws through a renderer of its
// own accord, a newer one gives up, and SDL3 loses its reason on the way.
// Either the game plays, or it says why in its one line, a reason and not
// nothing, and ends with status 1.
TEST(OnNativeWaylandWithThePlayersChoice, NoAcceleratedFramebufferPlaysOrSaysWhy) {
    SwayDesktop desktop(1920, 1080);
    std::vector<std::pair<std::string, std::string>> variables = desktop.session_environment();
    variables.push_back({"SDL_FRAMEBUFFER_ACCELERATION", "0"});
    ChildProcess game(GAME_BINARY, GAME_DIRECTORY, variables, {"DISPLAY", "SDL_VIDEODRIVER"});
    if (game.wait_for_cpu_time(500, 20000)) return;  // playing: its loop never sleeps
    ASSERT_EQ(game.wait_for_exit(appear_ms), 1) << game.stdout_text() << game.stderr_text();
    const std::string &out = game.stdout_text();
    const std::string line = "Unable to set 640x480 video: ";
    ASSERT_EQ(out.rfind(line, 0), 0u) << out;
    EXPECT_GT(out.size(), line.size() + 1) << "a reason follows";
    EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line: " << out;
}

// Hundreds of games started and closed, one after another and side by side,
// each must end with status 0: nothing of the libraries' own shutdown, whose
// rasteriser's threads may still run as they unload, may crash it.
TEST(OnNativeWaylandAgainAndAgain, EveryQuitEndsWithStatusZero) {
    SwayDesktop desktop(3840, 2160);
    const int rounds = 25, side_by_side = 4;
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::unique_ptr<ChildProcess>> games;
        for (int k = 0; k < side_by_side; ++k) {
            games.push_back(std::make_unique<ChildProcess>(GAME_BINARY, GAME_DIRECTORY, desktop.session_environment(),
                                                           std::vector<std::string>{"DISPLAY", "SDL_VIDEODRIVER"}));
        }
        for (auto &game : games) ASSERT_TRUE(game->wait_for_cpu_time(200, 20000)) << game->stderr_text();
        desktop.run("swaymsg '[app_id=\"^plumvelderquisbanoth$\"] kill'");
        for (auto &game : games) ASSERT_EQ(game->wait_for_exit(appear_ms), 0) << "in round " << round;
    }
}

// A HiDPI output, 3840x2160 pixels at scale 2: the window counts its pixels,
// not its logical 1920x1080, and shows the picture four times over, crisp.
using OnHiDpiWayland = WaylandTest<3840, 2160, 2>;

TEST_F(OnHiDpiWayland, TitleInCrispBlocksOfTheOutputsPixels) {
    EXPECT_EQ(game->width_px(), 4 * screen_width_px);
    EXPECT_EQ(game->height_px(), 4 * screen_height_px);
    EXPECT_EQ(differs_from_the_title_screen(game->capture_window(), 4), "")
        << "the title screen exactly, every picture pixel a crisp block of 4x4 output pixels";
    game->key("Escape");
    EXPECT_EQ(game->process().wait_for_exit(appear_ms), 0);
}

}  // namespace
