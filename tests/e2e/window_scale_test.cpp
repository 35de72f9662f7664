// The window's size on screens of different sizes. On every SDL 1.2 the game
// shows its 640x480 picture in the largest whole multiple of 640x480 that the
// screen holds, every picture pixel a crisp block, unless the player chose a
// scale: the compatibility layer scales by itself, and on the classic library
// the game opens the larger window and scales the picture into it as it
// presents. So the same cases hold on both, and each says which it ran on.
#include "bursts.hpp"
#include "game_window.hpp"

#include "game/game.hpp"
#include "support/digits.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

namespace {

// Long enough for an untouched game to end, about 16 s after it starts, on a busy machine.
const int whole_game_ms = 40000;

struct ScreenCase {
    const char *name;
    int width_px, height_px;   // the X screen's size
    const char *player_scale;  // SDL12COMPAT_WINDOW_SCALING as the player set it, or null
    int scale;                 // the window's scale expected
    bool to_the_end;           // whether the game is played on to its end and restarted
};

void PrintTo(const ScreenCase &c, std::ostream *out) { *out << c.name; }

class WindowScale : public ::testing::TestWithParam<ScreenCase> {};

// The window at its size, showing the title screen exactly in its blocks;
// then a game played in it: a digit that is not waiting typed and read back
// under the hint (it stays typed whichever digits the clock-seeded draw
// brings) and Backspace erasing it; where the case says so, on the classic
// library, the game left to end, its game-over screen still in crisp blocks,
// and Space restarting; and Escape quitting.
TEST_P(WindowScale, WindowFillsTheScreenInCrispBlocksAndPlays) {
    const ScreenCase &c = GetParam();
    XServer server(c.width_px, c.height_px);
    std::vector<std::pair<std::string, std::string>> environment;
    if (c.player_scale != nullptr) environment.push_back({"SDL12COMPAT_WINDOW_SCALING", c.player_scale});
    GameWindow window(server, GAME_DIRECTORY, GAME_BINARY, environment);
    ASSERT_TRUE(window.wait_until(shows(0, 2, game_title), appear_ms)) << "the title, read through the blocks";

    const bool on_the_layer = runs_on_sdl2(window.process().pid());
    const char *library = on_the_layer ? "compatibility layer" : "classic library";
    EXPECT_EQ(window.width_px(), c.scale * screen_width_px) << library;
    EXPECT_EQ(window.height_px(), c.scale * screen_height_px) << library;
    EXPECT_EQ(differs_from_the_title_screen(window.capture_window(), c.scale), "")
        << "the title screen exactly, every picture pixel a crisp block of " << c.scale << "x" << c.scale << ", on the "
        << library;
    // SDL2 left to itself presents through OpenGL, which without a GPU is a
    // slow software rasteriser; the game asks for the plain framebuffer.
    EXPECT_FALSE(has_loaded(window.process().pid(), "/libGL")) << "no OpenGL library loaded";

    window.key("space");
    auto a_digit_waits = [](const Picture &p) { return isdigit(reader().read_cell(p, 304, 240)) != 0; };
    ASSERT_TRUE(window.wait_until(a_digit_waits, appear_ms));
    char wrong = other_digit(reader().read_cell(window.last(), 304, 240));
    window.press_physical_key(std::string("KP_") + wrong);
    EXPECT_TRUE(window.wait_until(
        [&](const Picture &p) { return shows(80, 320, "Use backspace!")(p) && shows(272, 354, {' ', wrong, ' '})(p); },
        appear_ms))
        << "the digit typed, " << wrong << ", under the hint";
    window.key("BackSpace");
    EXPECT_TRUE(window.wait_until([](const Picture &p) { return reader().band_is_blank(p, 320); }, appear_ms))
        << "the hint gone with the digit";

    // Played on to its end where the game scales the picture itself, on the
    // classic library; on the layer the scaling is SDL's own.
    if (c.to_the_end && !on_the_layer) {
        ASSERT_TRUE(window.wait_until(shows(160, 160, "Game over."), whole_game_ms));
        EXPECT_EQ(block_of_two_colours(window.capture_window(), c.scale), "") << "the game-over screen in crisp blocks";
        window.key("space");
        EXPECT_TRUE(window.wait_until(shows(160, 200, "Type this:"), appear_ms)) << "a new game";
    }
    window.key("Escape");
    EXPECT_EQ(window.process().wait_for_exit(appear_ms), 0);
}

const ScreenCase screen_cases[] = {
    {"xga_1024x768_is_once", 1024, 768, nullptr, 1, true},
    {"full_hd_is_twice", 1920, 1080, nullptr, 2, true},
    {"qhd_2560x1440_is_twice", 2560, 1440, nullptr, 2, true},  // 3x would be the screen's whole height
    {"four_k_is_four_times", 3840, 2160, nullptr, 4, true},
    {"players_own_scale_of_1_wins", 1920, 1080, "1", 1, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, WindowScale, ::testing::ValuesIn(screen_cases),
                         [](const ::testing::TestParamInfo<ScreenCase> &info) { return std::string(info.param.name); });

// Bursts of wrong digits in a window at each scale: the larger the window,
// the longer a pass, and the more keys wait for each. Every key counts, in order.
class WindowScaleBursts : public WindowScale {};

TEST_P(WindowScaleBursts, BurstsOfWrongDigitsEachCountInOrder) {
    const ScreenCase &c = GetParam();
    XServer server(c.width_px, c.height_px);
    GameWindow window(server, GAME_DIRECTORY);
    ASSERT_TRUE(window.wait_until(shows(0, 2, game_title), appear_ms));
    window.key("space");
    ASSERT_TRUE(window.wait_until(shows(160, 200, "Type this:"), appear_ms));
    expect_every_key_of_wrong_bursts_to_count(window);
}

// At scales 1, 2 and 4.
const ScreenCase burst_cases[] = {screen_cases[0], screen_cases[1], screen_cases[3]};

INSTANTIATE_TEST_SUITE_P(Cases, WindowScaleBursts, ::testing::ValuesIn(burst_cases),
                         [](const ::testing::TestParamInfo<ScreenCase> &info) { return std::string(info.param.name); });

}  // namespace
