// The game on a Wayland desktop, where SDL 1.2 (either library) opens its
// window through Xwayland. Weston's headless compositor stands in for the
// desktop: its X window manager frames the window and, when the player
// presses the frame's close button, asks the window to close. Its output is
// 1920x1080, so the window is twice 640x480 on either library: the
// compatibility layer scales the picture itself, and on the classic library
// the game does.
#include "bursts.hpp"
#include "game_window.hpp"
#include "weston_desktop.hpp"

#include "game/game.hpp"
#include "support/digits.hpp"
#include "support/suite_resource.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <exception>
#include <memory>
#include <string>

namespace {

const int output_width_px = 1920;
const int output_height_px = 1080;
const int window_scale = 2;  // the largest whole multiple of 640x480 that 1920x1080 holds with room to spare

class OnWayland : public ::testing::Test {
protected:
    // One compositor for the whole program; none where Weston or Xwayland is
    // missing, and a compositor that fails to start fails every test.
    static void SetUpTestSuite() {
        if (WaylandDesktop::missing_programs().empty()) desktop.start(output_width_px, output_height_px);
    }
    static void TearDownTestSuite() { desktop.stop(); }
    void SetUp() override {
        std::string missing = WaylandDesktop::missing_programs();
        if (!missing.empty()) GTEST_SKIP() << "no Wayland desktop to play on; not installed: " << missing;
        ASSERT_NE(desktop.get(), nullptr) << desktop.error();
        window = std::make_unique<GameWindow>(*desktop.get(), GAME_DIRECTORY);
        ASSERT_TRUE(window->wait_until(
            [](const Picture &p) { return shows(0, 2, game_title)(p) && shows(160, 448, "cps:1.000")(p); }, appear_ms))
            << "the title screen, read back through Xwayland";
    }
    void TearDown() override { window.reset(); }

    // Whether the game is still running.
    bool running() { return window->process().wait_for_exit(0) == -1; }

    static SuiteResource<WaylandDesktop> desktop;
    std::unique_ptr<GameWindow> window;
};

SuiteResource<WaylandDesktop> OnWayland::desktop;

// The window at the whole multiple the output allows, a game started with space
// and a digit typed while Escape is held, and the game ending only once
// Escape is released. The digit is one other than the one waiting, so that
// it stays typed under the hint whichever digits the clock-seeded draw brings.
TEST_F(OnWayland, PlaysAtTheWholeMultipleTheOutputAllowsAndEscapeReleasedQuits) {
    const char *library = runs_on_sdl2(window->process().pid()) ? "compatibility layer" : "classic library";
    EXPECT_EQ(window->width_px(), window_scale * screen_width_px) << library;
    EXPECT_EQ(window->height_px(), window_scale * screen_height_px) << library;

    window->key_down("Escape");
    window->key("space");
    auto a_digit_waits = [](const Picture &p) {
        return shows(160, 200, "Type this:")(p) && isdigit(reader().read_cell(p, 304, 240)) != 0;
    };
    ASSERT_TRUE(window->wait_until(a_digit_waits, appear_ms)) << "space started a game, Escape held down";
    char wrong = other_digit(reader().read_cell(window->last(), 304, 240));
    window->key(std::string(1, wrong));
    EXPECT_TRUE(window->wait_until(
        [&](const Picture &p) { return shows(80, 320, "Use backspace!")(p) && shows(272, 354, {' ', wrong, ' '})(p); },
        appear_ms))
        << "the digit typed, " << wrong << ", under the hint";
    ASSERT_TRUE(running()) << "Escape pressed and not yet released";
    window->key_up("Escape");
    EXPECT_EQ(window->process().wait_for_exit(appear_ms), 0);
}

// Bursts of wrong digits struck back to back, sent to the window with no delay: every key counts, in order.
TEST_F(OnWayland, BurstsOfWrongDigitsEachCountInOrder) {
    window->key("space");
    ASSERT_TRUE(window->wait_until(shows(160, 200, "Type this:"), appear_ms));
    expect_every_key_of_wrong_bursts_to_count(*window);
}

// The frame's close button, pressed with the pointer: Weston's window
// manager then sends the window WM_DELETE_WINDOW, and the game ends with 0.
TEST_F(OnWayland, CloseButtonQuits) {
    ASSERT_TRUE(window->framed()) << "Weston's window manager put the window in a frame with a close button";
    ASSERT_TRUE(running()) << "the game had already ended";
    window->press_close_button();
    EXPECT_EQ(window->process().wait_for_exit(appear_ms), 0);
}

}  // namespace
