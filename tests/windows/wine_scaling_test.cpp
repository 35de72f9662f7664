// The Windows build at Windows's display scaling, played under Wine from the
// zip unpacked into an empty folder: at 100 %, 150 % and 200 % (96, 144 and
// 192 DPI) on screens of 1920x1080 and 3840x2160. The program's manifest
// declares it aware of display scaling, so Wine (as Windows) shows its window
// pixel for pixel: the largest whole multiple of 640x480 that the screen
// holds, in crisp blocks. A program unaware of it would be stretched by the
// DPI and smoothed, which Wine does from version 10 on.
#include "e2e/game_under_test.hpp"
#include "e2e/game_window.hpp"

#include "game/game.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

struct ScalingCase {
    const char *name;
    int width_px, height_px;  // the screen's size
    int dpi;                  // Windows's display scaling: 96 is 100 %
    int scale;                // the window's, of 640x480
    const char *player_scale; // SDL12COMPAT_WINDOW_SCALING as the player set it, or null
};

void PrintTo(const ScalingCase &c, std::ostream *out) { *out << c.name; }

class WindowsScaling : public ::testing::TestWithParam<ScalingCase> {
protected:
    void SetUp() override {
        if (!game_is_packed()) GTEST_SKIP() << "plays the Windows build only: PLUM_GAME_ZIP names none";
        if (std::string missing = game_under_test_missing(); !missing.empty()) GTEST_SKIP() << missing;
        unpacked = make_temporary_directory();
    }
    void TearDown() override {
        if (!unpacked.empty()) std::filesystem::remove_all(unpacked);
    }
    std::string unpacked;
};

// The window at the whole multiple the screen holds, showing the title screen
// exactly in its blocks; Space starts a game in it, and Escape (on the larger
// screen) or a close request (on the smaller) ends it with 0.
TEST_P(WindowsScaling, WindowIsTheWholeMultipleInCrispBlocksAtAnyDpi) {
    const ScalingCase &c = GetParam();
    XServer server(c.width_px, c.height_px);
    WindowManager window_manager(server);
    // The prefix's server started again at the case's DPI, its desktop on this screen.
    capture_command("'" PLUM_WINE_PREFIX_SCRIPT "' '" PLUM_SCALING_PREFIX "' at " + server.display() + " " +
                    std::to_string(c.dpi));
    const std::string folder = game_folder(unpacked);
    std::vector<std::pair<std::string, std::string>> environment = {{"PLUM_WINE_PREFIX", PLUM_SCALING_PREFIX}};
    if (c.player_scale != nullptr) environment.push_back({"SDL12COMPAT_WINDOW_SCALING", c.player_scale});
    GameWindow window(server, folder, game_program(), environment);
    // (A window larger than the screen could not be read back, so its size comes first.)
    ASSERT_EQ(window.width_px(), c.scale * screen_width_px) << "at " << c.dpi << " DPI";
    ASSERT_EQ(window.height_px(), c.scale * screen_height_px) << "at " << c.dpi << " DPI";
    ASSERT_TRUE(window.wait_until(shows(0, 2, game_title), 4 * appear_ms)) << "the title, read through the blocks";
    EXPECT_EQ(differs_from_the_title_screen(window.capture_window(), c.scale), "")
        << "the title screen exactly, every picture pixel a crisp block of " << c.scale << "x" << c.scale;
    window.key("space");
    EXPECT_TRUE(window.wait_until(shows(160, 200, "Type this:"), appear_ms)) << "a game";
    if (c.width_px > 1920) {
        window.key("Escape");
    } else {
        window.request_close();
    }
    EXPECT_EQ(window.process().wait_for_exit(4 * appear_ms), 0);
    // SDL's start-up code removes its empty stdout.txt and stderr.txt at the game's own exit.
    EXPECT_FALSE(std::filesystem::exists(folder + "/stdout.txt")) << file_text(folder + "/stdout.txt");
    EXPECT_FALSE(std::filesystem::exists(folder + "/stderr.txt")) << file_text(folder + "/stderr.txt");
}

const ScalingCase scaling_cases[] = {
    {"full_hd_at_96_dpi", 1920, 1080, 96, 2, nullptr},   {"full_hd_at_144_dpi", 1920, 1080, 144, 2, nullptr},
    {"full_hd_at_192_dpi", 1920, 1080, 192, 2, nullptr}, {"four_k_at_96_dpi", 3840, 2160, 96, 4, nullptr},
    {"four_k_at_144_dpi", 3840, 2160, 144, 4, nullptr},  {"four_k_at_192_dpi", 3840, 2160, 192, 4, nullptr},
    {"players_own_scale_of_1_at_192_dpi", 1920, 1080, 192, 1, "1"},  // the way back to 640x480
};

INSTANTIATE_TEST_SUITE_P(Cases, WindowsScaling, ::testing::ValuesIn(scaling_cases),
                         [](const ::testing::TestParamInfo<ScalingCase> &info) { return std::string(info.param.name); });

}  // namespace
