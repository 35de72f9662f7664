// The real binary on X servers of every depth they offer: 30 bits (10 a
// channel, which some monitors and drivers use), 24, 16 and 8 (a colormap).
// Each must show the picture the game shows at 24: the title, and a digit
// typed in play, in white on black, read back within what the depth can
// hold of the font's greys. Where SDL can't give the game its 32-bit screen
// on such a server at all, start-up says so, as it says every failure.
#include "x_session.hpp"

#include "game/game.hpp"
#include "shell/shell.hpp"
#include "support/digits.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DepthCase {
    const char *name;
    int depth;
    // How far a channel read back may lie from the font's: the most that
    // cutting 8 bits down to what the depth keeps (5 bits at depth 16, 2 in
    // the blue of depth 8's colour cube) can lose, and reading it back round.
    int tolerance;
    // Whether this server may give the game no screen under the compatibility
    // layer, whose SDL2 finds no way to draw into an 8-bit window.
    bool screen_may_be_refused_over_sdl2;
};

void PrintTo(const DepthCase &c, std::ostream *out) { *out << c.name; }

const DepthCase depth_cases[] = {
    {"depth_30", 30, 1, false},
    {"depth_24", 24, 0, false},
    {"depth_16", 16, 8, false},
    {"depth_8", 8, 64, true},
};

class Depth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(Depth, TitleAndATypedDigitShowAsAtDepth24) {
    const DepthCase &c = GetParam();
    XServer server(screen_width_px, screen_height_px, c.depth);
    if (c.screen_may_be_refused_over_sdl2 && on_sdl_compatibility_layer()) {
        ChildProcess game(GAME_BINARY, GAME_DIRECTORY, {{"DISPLAY", server.display()}, {"SDL_VIDEODRIVER", "x11"}});
        ASSERT_EQ(game.wait_for_exit(appear_ms), 1) << "start-up fails";
        EXPECT_EQ(game.stdout_text().rfind("Unable to set 640x480 video: ", 0), 0u) << game.stdout_text();
        EXPECT_EQ(game.stdout_text().find('\n'), game.stdout_text().size() - 1) << "one line";
        return;
    }
    const ScreenReader font(load_font_picture(GAME_DIRECTORY "/bigfont.bmp"), c.tolerance);
    GameWindow window(server, GAME_DIRECTORY);
    ASSERT_TRUE(window.wait_until(
        [&](const Picture &p) { return shows(0, 2, game_title, font)(p) && shows(160, 448, "cps:1.000", font)(p); },
        appear_ms, font));
    EXPECT_TRUE(font.band_is_blank(window.last(), 280)) << "black where no text is";
    window.key("space");
    ASSERT_TRUE(window.wait_until(shows(160, 200, "Type this:", font), appear_ms, font));
    ASSERT_TRUE(window.wait_until([&font](const Picture &p) { return isdigit(font.read_cell(p, 304, 240)); },
                                  appear_ms, font));
    char wrong = other_digit(font.read_cell(window.last(), 304, 240));
    window.key(std::string(1, wrong));
    EXPECT_TRUE(window.wait_until(
        [&](const Picture &p) {
            return shows(80, 320, "Use backspace!", font)(p) && shows(272, 354, {' ', wrong, ' '}, font)(p);
        },
        appear_ms, font))
        << "the digit typed, " << wrong << ", under the hint";
    window.key("Escape");
    EXPECT_EQ(window.process().wait_for_exit(appear_ms), 0);
    EXPECT_EQ(window.process().stderr_text(), "") << "nothing to complain about, the font included";
}

INSTANTIATE_TEST_SUITE_P(Cases, Depth, ::testing::ValuesIn(depth_cases),
                         [](const ::testing::TestParamInfo<DepthCase> &info) { return std::string(info.param.name); });

}  // namespace
