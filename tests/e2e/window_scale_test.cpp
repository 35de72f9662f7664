// The window's size on screens of different sizes. On the compatibility
// layer over SDL2 the game shows its 640x480 picture in the largest whole
// multiple of 640x480 that the screen holds, every picture pixel a crisp
// block, unless the player chose a scale; the classic library can't scale,
// and its window is 640x480 on every screen. Each case expects what the
// library the game runs on can do, so the same tests hold on both.
#include "x_session.hpp"

#include "game/game.hpp"
#include "support/digits.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

namespace {

// Copies the font's cells for `text` onto `picture` from (x, y) rightward, as the game draws text.
void draw_text_on(Picture &picture, const Picture &font, int x, int y, const std::string &text) {
    for (size_t k = 0; k < text.size(); ++k) {
        int font_top = (text[k] - 32) * cell_px;
        for (int row = 0; row < cell_px; ++row) {
            for (int column = 0; column < cell_px; ++column) {
                int at_x = x + cell_px * static_cast<int>(k) + column;
                picture.rgb[static_cast<size_t>(y + row) * picture.width + at_x] = font.at(column, font_top + row);
            }
        }
    }
}

// The title screen, pixel for pixel, as the game draws it: black, the title,
// credit line `credit`, the prompt if `prompt` (it blinks) and the rate.
Picture title_screen(const Picture &font, int credit, bool prompt) {
    Picture picture;
    picture.width = screen_width_px;
    picture.height = screen_height_px;
    picture.rgb.assign(static_cast<size_t>(screen_width_px) * screen_height_px, 0);
    draw_text_on(picture, font, 0, 2, game_title);
    draw_text_on(picture, font, credit_line_x(credit), 36, credit_lines[credit]);
    if (prompt) draw_text_on(picture, font, 80, 240, "Space to start.");
    draw_text_on(picture, font, 160, 448, "cps:1.000");
    return picture;
}

// How a window's pixels differ from `picture` shown `scale` times larger,
// every picture pixel a block of scale x scale window pixels of its colour.
struct Difference {
    long pixels = 0;       // window pixels of another colour than their picture pixel's
    int x = 0, y = 0;      // the first of them
    uint32_t seen = 0, expected = 0;
};

Difference difference(const Picture &window, const Picture &picture, int scale) {
    Difference d;
    for (int y = 0; y < window.height; ++y) {
        for (int x = 0; x < window.width; ++x) {
            uint32_t expected = picture.at(x / scale, y / scale);
            if (window.at(x, y) == expected) continue;
            if (d.pixels == 0) d = {0, x, y, window.at(x, y), expected};
            ++d.pixels;
        }
    }
    return d;
}

// Whether the window shows exactly the title screen, one of its moments,
// scaled `scale` times in crisp blocks: at scale 1, the game's picture bit for
// bit. What differs from the nearest moment, if none.
std::string differs_from_the_title_screen(const Picture &window, int scale) {
    if (window.width != scale * screen_width_px || window.height != scale * screen_height_px) {
        return "the window is " + std::to_string(window.width) + "x" + std::to_string(window.height);
    }
    static const Picture font = load_font_picture(GAME_DIRECTORY "/bigfont.bmp");
    Difference nearest;
    nearest.pixels = -1;
    for (int credit = 0; credit < 4; ++credit) {
        for (bool prompt : {true, false}) {
            Difference d = difference(window, title_screen(font, credit, prompt), scale);
            if (d.pixels == 0) return "";
            if (nearest.pixels < 0 || d.pixels < nearest.pixels) nearest = d;
        }
    }
    char where[160];
    std::snprintf(where, sizeof where, "%ld window pixels differ, the first at (%d, %d): 0x%06X where 0x%06X belongs",
                  nearest.pixels, nearest.x, nearest.y, nearest.seen, nearest.expected);
    return where;
}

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

}  // namespace
