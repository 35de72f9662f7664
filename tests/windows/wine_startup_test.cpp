// The Windows build's start-up when something is wrong, played under Wine
// from the zip unpacked into an empty folder: no font, a damaged font, no
// display. SDL's start-up code on Windows sends the standard streams to
// stdout.txt and stderr.txt beside the program, so that is where the game's
// reasons are read.
#include "e2e/game_under_test.hpp"
#include "e2e/game_window.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Waits up to `timeout_ms` for file `path` to hold `text`.
bool wait_for_file_text(const std::string &path, const std::string &text, int timeout_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (file_text(path).find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // polled: not written yet
    }
    return true;
}

// Whether every pixel is the game's black fill, with nothing drawn on it.
bool all_black(const Picture &picture) {
    return std::all_of(picture.rgb.begin(), picture.rgb.end(), [](uint32_t rgb) { return rgb == 0; });
}

// The colours a picture holds, and how many pixels have each, the commonest first.
std::string colours_of(const Picture &picture) {
    std::map<uint32_t, long> counts;
    for (uint32_t rgb : picture.rgb) ++counts[rgb];
    std::vector<std::pair<long, uint32_t>> common;
    for (const auto &[rgb, count] : counts) common.push_back({count, rgb});
    std::sort(common.rbegin(), common.rend());
    std::string text;
    for (size_t k = 0; k < common.size() && k < 4; ++k) {
        char entry[48];
        std::snprintf(entry, sizeof entry, "%s%ld pixels of 0x%06X", k > 0 ? ", " : "", common[k].first, common[k].second);
        text += entry;
    }
    return common.size() > 4 ? text + ", ..." : text;
}

// What the window is painted over with: no colour the game draws without its font.
const uint32_t painted_over = 0xFFFFFF;

class WindowsStartUp : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (game_is_packed() && game_under_test_missing().empty()) screen.start();
    }
    static void TearDownTestSuite() { screen.stop(); }
    void SetUp() override {
        if (!game_is_packed()) GTEST_SKIP() << "plays the Windows build only: PLUM_GAME_ZIP names none";
        if (std::string missing = game_under_test_missing(); !missing.empty()) GTEST_SKIP() << missing;
        ASSERT_NE(screen.get(), nullptr) << "the X server or the window manager did not start: " << screen.error();
        unpacked = make_temporary_directory();
        folder = game_folder(unpacked);
    }
    void TearDown() override {
        if (!unpacked.empty()) std::filesystem::remove_all(unpacked);
    }

    // Starts the game with the font as the test left it, and expects it to
    // say `why` in stderr.txt, to draw its frames with no text (all its black
    // fill), to read keys, and to end with status 0 when Escape is released.
    void expect_play_without_text(const std::string &why) {
        GameWindow window(screen.get()->server, folder, game_program());
        ASSERT_TRUE(wait_for_file_text(folder + "/stderr.txt", why, appear_ms)) << file_text(folder + "/stderr.txt");
        window.key("space");
        EXPECT_TRUE(window.wait_until(all_black, appear_ms))
            << "no title, no \"Type this:\", no rate: only black; last seen " << colours_of(window.last());
        // A window that showed black once proves little: painted over from
        // outside, it turns black again only while the game draws its frames.
        ASSERT_TRUE(window.paint_over(painted_over)) << "the window could not be painted over";
        EXPECT_TRUE(window.wait_until(all_black, appear_ms))
            << "the game draws its black frames again; last seen " << colours_of(window.last());
        window.key_down("Escape");
        EXPECT_EQ(window.process().wait_for_exit(0), -1) << "still playing";
        window.key_up("Escape");
        EXPECT_EQ(window.process().wait_for_exit(appear_ms), 0);
        EXPECT_EQ(file_text(folder + "/stdout.txt"), "") << "start-up itself went well";
    }

    static SuiteResource<GameScreen> screen;
    std::string unpacked;
    std::string folder;
};

SuiteResource<GameScreen> WindowsStartUp::screen;

TEST_F(WindowsStartUp, NoFontPlaysWithoutTextAndSaysWhyInStderrTxt) {
    std::filesystem::remove(folder + "/bigfont.bmp");
    expect_play_without_text("Unable to load bigfont.bmp: No such file or directory");
}

TEST_F(WindowsStartUp, DamagedFontPlaysWithoutTextAndSaysWhyInStderrTxt) {
    // The font cut short after its headers and a little of its picture, as a broken download leaves it.
    std::string whole = file_text(folder + "/bigfont.bmp");
    std::ofstream(folder + "/bigfont.bmp", std::ios::binary | std::ios::trunc) << whole.substr(0, 4096);
    expect_play_without_text("Unable to load bigfont.bmp: ");
}

// With no display to open a window on, Wine can make no window: SDL's video
// start fails inside the game's first step, which says so in stdout.txt and
// ends with status 1, as on Linux, though in SDL's words ("Couldn't create window").
TEST_F(WindowsStartUp, NoDisplayEndsWithStatus1AndSaysWhyInStdoutTxt) {
    ChildProcess game(game_program(), folder, {{"DISPLAY", ""}});
    EXPECT_EQ(game.wait_for_exit(4 * appear_ms), 1);
    EXPECT_EQ(file_text(folder + "/stdout.txt").rfind("Unable to init SDL: ", 0), 0u) << file_text(folder + "/stdout.txt");
}

}  // namespace
