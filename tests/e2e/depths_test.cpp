// The real binary on X servers of every depth they offer: 30 bits (10 a
// channel, which some monitors and drivers use), 24, 16 and 8 (a colormap).
// Each must show the picture the game shows at 24: the title, and a digit
// typed in play, in white on black, read back within what the depth can
// hold of the font's greys. Where SDL can't give the game its 32-bit screen
// on such a server at all, start-up says so, as it says every failure.
//
// One picture is not the game's to mend: SDL3 takes every 10-bit window for
// an HDR10 one, and its software renderer, the only one that draws straight
// into the window, puts the picture's white at 203 nits on the HDR10 curve:
// 594 of 1023, a grey. The game could leave that renderer for OpenGL, which
// it keeps out of the process for its cost, or pick another visual, which
// SDL 1.2's API can't; so there the test expects every level of the font
// through that same curve, no more and no less.
#include "game_window.hpp"

#include "game/game.hpp"
#include "support/digits.hpp"
#include "support/process.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <string>

namespace {

// An sRGB channel (0 to 255) as SDL3's software renderer shows it in a
// 10-bit window, as HDR10 with white at 203 nits, read back to 8 bits.
uint32_t as_hdr10_shows(uint32_t channel) {
    const double v = channel / 255.0;
    const double linear = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    // SMPTE ST 2084, the HDR10 curve, from nits (of at most 10000).
    const double m1 = 0.1593017578125, m2 = 78.84375, c1 = 0.8359375, c2 = 18.8515625, c3 = 18.6875;
    const double y = std::pow(linear * 203.0 / 10000.0, m1);
    const double curve = std::pow((c1 + c2 * y) / (1.0 + c3 * y), m2);
    const uint32_t ten_bits = static_cast<uint32_t>(std::lround(curve * 1023.0));
    return (ten_bits * 255 + 511) / 1023;
}

// The font as a 10-bit window on SDL3 shows it.
Picture as_hdr10_shows(Picture font) {
    for (uint32_t &rgb : font.rgb) {
        rgb = as_hdr10_shows(rgb >> 16) << 16 | as_hdr10_shows(rgb >> 8 & 0xFF) << 8 | as_hdr10_shows(rgb & 0xFF);
    }
    return font;
}

struct DepthCase {
    const char *name;
    int depth;
    // How far a channel read back may lie from the font's: the most that
    // cutting 8 bits down to what the depth keeps (5 bits at depth 16, 2 in
    // the blue of depth 8's colour cube) can lose, and reading it back round.
    int tolerance;
    // Whether this server may give the game no screen under the compatibility
    // layer, whose SDL2 finds no way to draw into an 8-bit window, and whose
    // SDL3 does not start at all on it.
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
    // The game runs on the SDL 1.2 this test program runs on.
    const bool over_sdl3 = runs_on_sdl3(getpid());
    if (c.screen_may_be_refused_over_sdl2 && runs_on_sdl2(getpid())) {
        ChildProcess game(GAME_BINARY, GAME_DIRECTORY, {{"DISPLAY", server.display()}, {"SDL_VIDEODRIVER", "x11"}});
        ASSERT_EQ(game.wait_for_exit(appear_ms), 1) << "start-up fails";
        const char *line = over_sdl3 ? "Unable to init SDL: " : "Unable to set 640x480 video: ";
        EXPECT_EQ(game.stdout_text().rfind(line, 0), 0u) << game.stdout_text();
        EXPECT_EQ(game.stdout_text().find('\n'), game.stdout_text().size() - 1) << "one line";
        return;
    }
    Picture shown = load_font_picture(GAME_DIRECTORY "/bigfont.bmp");
    if (over_sdl3 && c.depth == 30) shown = as_hdr10_shows(shown);
    const ScreenReader font(shown, c.tolerance + (over_sdl3 && c.depth == 30 ? 1 : 0));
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
