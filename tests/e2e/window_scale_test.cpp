// The window's size on screens of different sizes. On the compatibility
// layer over SDL2 the game shows its 640x480 picture in the largest whole
// multiple of 640x480 that the screen holds, every picture pixel a crisp
// block, unless the player chose a scale; the classic library can't scale,
// and its window is 640x480 on every screen. Each case expects what the
// library the game runs on can do, so the same tests hold on both.
#include "bursts.hpp"
#include "x_session.hpp"

#include "game/game.hpp"
#include "support/digits.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

namespace {

struct ScreenCase {
    const char *name;
    int width_px, height_px;      // the X screen's size
    const char *player_scale;     // SDL12COMPAT_WINDOW_SCALING as the player set it, or null
    int scale_on_compatibility;   // the window's scale expected on the compatibility layer
};

void PrintTo(const ScreenCase &c, std::ostream *out) { *out << c.name; }

class WindowScale : public ::testing::TestWithParam<ScreenCase> {};

// The window at its size, its title read back through the blocks, a digit
// typed and read back and Escape quitting. The digit typed is one that is not
// waiting, so that it stays typed under the hint whichever digits the game's
// clock-seeded draw brings.
TEST_P(WindowScale, WindowFillsTheScreenInCrispBlocksAndPlays) {
    const ScreenCase &c = GetParam();
    XServer server(c.width_px, c.height_px);
    std::vector<std::pair<std::string, std::string>> environment;
    if (c.player_scale != nullptr) environment.push_back({"SDL12COMPAT_WINDOW_SCALING", c.player_scale});
    GameWindow window(server, GAME_DIRECTORY, GAME_BINARY, environment);
    ASSERT_TRUE(window.wait_until(shows(0, 2, game_title), appear_ms)) << "the title, read through the blocks";

    bool compatibility = runs_on_sdl2(window.process().pid());
    int expected = compatibility ? c.scale_on_compatibility : 1;
    EXPECT_EQ(window.width_px(), expected * screen_width_px) << (compatibility ? "compatibility layer" : "classic library");
    EXPECT_EQ(window.height_px(), expected * screen_height_px);
    EXPECT_EQ(differs_from_the_title_screen(window.capture_window(), expected), "")
        << "the title screen exactly, every picture pixel a crisp block of " << expected << "x" << expected;
    // SDL2 left to itself presents through OpenGL, which without a GPU is a
    // slow software rasteriser; the game asks for the plain framebuffer.
    EXPECT_FALSE(has_loaded(window.process().pid(), "/libGL")) << "no OpenGL library loaded";

    // A game, and a keypad digit other than the one waiting typed: it shows under the hint.
    window.key("space");
    auto a_digit_waits = [](const Picture &p) { return isdigit(reader().read_cell(p, 304, 240)) != 0; };
    ASSERT_TRUE(window.wait_until(a_digit_waits, appear_ms));
    char wrong = other_digit(reader().read_cell(window.last(), 304, 240));
    window.press_physical_key(std::string("KP_") + wrong);
    EXPECT_TRUE(window.wait_until(
        [&](const Picture &p) { return shows(80, 320, "Use backspace!")(p) && shows(272, 354, {' ', wrong, ' '})(p); },
        appear_ms))
        << "the digit typed, " << wrong << ", under the hint";
    window.key("Escape");
    EXPECT_EQ(window.process().wait_for_exit(appear_ms), 0);
}

const ScreenCase screen_cases[] = {
    {"full_hd_is_twice", 1920, 1080, nullptr, 2},
    {"four_k_is_four_times", 3840, 2160, nullptr, 4},
    {"laptop_1366x768_is_once", 1366, 768, nullptr, 1},
    {"players_own_scale_of_1_wins", 1920, 1080, "1", 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, WindowScale, ::testing::ValuesIn(screen_cases),
                         [](const ::testing::TestParamInfo<ScreenCase> &info) { return std::string(info.param.name); });

// Bursts of digits in a window at each scale: the larger the window, the
// longer a pass, and the more keys wait for each. Every key counts, in order.
class WindowScaleBursts : public WindowScale {};

TEST_P(WindowScaleBursts, BurstsOfDigitsEachCountInOrder) {
    const ScreenCase &c = GetParam();
    XServer server(c.width_px, c.height_px);
    GameWindow window(server, GAME_DIRECTORY);
    ASSERT_TRUE(window.wait_until(shows(0, 2, game_title), appear_ms));
    window.key("space");
    ASSERT_TRUE(window.wait_until(shows(160, 200, "Type this:"), appear_ms));
    expect_every_key_of_each_burst_to_count(window);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowScaleBursts, ::testing::ValuesIn(screen_cases, screen_cases + 3),
                         [](const ::testing::TestParamInfo<ScreenCase> &info) { return std::string(info.param.name); });

}  // namespace
