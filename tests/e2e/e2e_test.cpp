// The shipped binary played as a player plays it: a real X window under Xvfb,
// real key events, and the window's pixels read back against the font.
#include "bursts.hpp"
#include "game_under_test.hpp"
#include "game_window.hpp"

#include "game/game.hpp"
#include "support/digits.hpp"
#include "support/suite_resource.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const int whole_game_ms = 40000;

auto blank_at(int y) {
    return [=](const Picture &picture) { return reader().band_is_blank(picture, y); };
}

// The rate a game restarted at `speed` shows for a digit's interval: the
// speed grows by 4 every 1010 ms of play, and each digit that arrives sets
// the interval from the speed of its moment. So by `elapsed_ms` after the
// restart it shows one of these. A game restarted at a speed near it shows
// none of them if the two differ by other than a multiple of 4, and one that
// differs by 4 shows one only to a poll that came a second or more late.
std::vector<std::string> restart_rates(int speed, long elapsed_ms) {
    std::vector<std::string> rates;
    for (long k = 0; k <= elapsed_ms / 1010; ++k) {
        char rate[32];
        std::snprintf(rate, sizeof rate, "cps:%3.3f", 1000.0 / (100000 / (speed + 4 * k)));
        rates.push_back(rate);
    }
    return rates;
}

class EndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (game_under_test_missing().empty()) screen.start();
    }
    static void TearDownTestSuite() { screen.stop(); }
    void SetUp() override {
        if (std::string missing = game_under_test_missing(); !missing.empty()) GTEST_SKIP() << missing;
        ASSERT_NE(screen.get(), nullptr) << "the X server or the window manager did not start: " << screen.error();
        if (game_is_packed()) unpacked = make_temporary_directory();
        folder = game_folder(unpacked);
        window = std::make_unique<GameWindow>(screen.get()->server, folder, game_program());
    }
    void TearDown() override {
        window.reset();
        if (!unpacked.empty()) std::filesystem::remove_all(unpacked);
    }

    // Presses space on the title screen and waits for the play screen.
    void start_playing() {
        window->key("space");
        ASSERT_TRUE(window->wait_until(shows(160, 200, "Type this:"), appear_ms));
    }

    // Waits for a digit to wait under "Type this:" and gives it.
    char wait_for_next_digit() {
        EXPECT_TRUE(window->wait_until([](const Picture &p) { return next_digit(p) != '\0'; }, appear_ms));
        return next_digit(window->last());
    }

    // Waits until two different digits wait first; gives those two. While
    // the first two are alike, typing the first would leave the next digit on
    // the screen as it was, so it is typed beforehand, with a wrong digit after
    // it whose hint, once shown, proves both keys were read; then the hint is erased.
    std::pair<char, char> wait_for_two_different_digits() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            auto two_wait = [](const Picture &p) {
                std::string row = waiting_digits(p);
                return row.size() >= 2 && next_digit(p) == row[0];
            };
            if (!window->wait_until(two_wait, 3 * appear_ms)) break;
            std::string row = waiting_digits(window->last());
            if (row[0] != row[1]) return {row[0], row[1]};
            char probe = other_digit(row[0]);
            window->key(std::string{row[0], ' ', probe});
            if (!window->wait_until(shows(272, 354, std::string{' ', probe, ' '}), appear_ms)) break;
            window->key("BackSpace");
            if (!window->wait_until(blank_at(320), appear_ms)) break;
        }
        ADD_FAILURE() << "the row never rested with two different digits first";
        return {'?', '?'};
    }

    // Types the first waiting digit with `press` and expects the second to
    // become the one to type, with no hint. That is what the key did: a digit
    // arriving meanwhile only lengthens the row, so the wait cannot be raced.
    void type_first_digit(const std::function<void(char)> &press) {
        auto [first, second] = wait_for_two_different_digits();
        press(first);
        EXPECT_TRUE(window->wait_until([second = second](const Picture &p) { return next_digit(p) == second; },
                                       appear_ms))
            << "typed " << first << ", then " << second << " waits";
        EXPECT_TRUE(reader().band_is_blank(window->last(), 320)) << "nothing is left in the typed text";
    }

    // Saves the last capture, the picture the test just read, under docs/
    // when the screenshots are being taken.
    void save_screenshot(const char *name) {
        const char *folder = std::getenv("PLUM_SCREENSHOT_DIR");
        if (folder == nullptr) return;
        const Picture &shot = window->last();
        std::string command = "/usr/bin/convert -size " + std::to_string(shot.width) + "x" +
                              std::to_string(shot.height) + " -depth 8 rgb:- '" + folder + "/" + name + "'";
        FILE *convert = popen(command.c_str(), "w");
        ASSERT_NE(convert, nullptr) << command;
        for (uint32_t rgb : shot.rgb) {
            const unsigned char bytes[3] = {static_cast<unsigned char>(rgb >> 16), static_cast<unsigned char>(rgb >> 8),
                                            static_cast<unsigned char>(rgb)};
            fwrite(bytes, 1, sizeof bytes, convert);
        }
        EXPECT_EQ(pclose(convert), 0) << command;
    }

    // Presses space on the game-over screen after an untouched game, and
    // expects the game that follows to be one restarted at speed 91.
    void expect_restart_at_speed_91() {
        window->key("space");
        const long pressed_ms = window->ms_since_start();
        ASSERT_TRUE(window->wait_until(shows(160, 200, "Type this:"), appear_ms)) << "a new game";
        const std::vector<std::string> rates = restart_rates(91, window->ms_since_start() - pressed_ms);
        const std::string rate = reader().read_text(window->last(), 160, 448, 9);
        std::string listed;
        for (const std::string &known : rates) listed += " " + known;
        EXPECT_TRUE(std::find(rates.begin(), rates.end(), rate) != rates.end())
            << rate << " is none of the rates a game restarted at speed 91 shows by then:" << listed;
    }

    // Expects the process to end with `status` soon. On Windows the status
    // alone proves little (a missing DLL ends the program too): SDL's start-up
    // code there sends the standard streams to stdout.txt and stderr.txt and
    // removes them at a clean exit when they are empty, so they must be gone.
    void expect_exit_status(int status) {
        EXPECT_EQ(window->process().wait_for_exit(appear_ms), status);
        if (!game_is_packed()) return;
        EXPECT_FALSE(std::filesystem::exists(folder + "/stdout.txt")) << file_text(folder + "/stdout.txt");
        EXPECT_FALSE(std::filesystem::exists(folder + "/stderr.txt")) << file_text(folder + "/stderr.txt");
    }

    // Asks the window to close, as the player does, and expects the game to
    // end with status 0 then, and not before: status 0 alone would also pass
    // a game that had quit on some earlier event.
    void close_and_expect_status_zero() {
        ASSERT_EQ(window->process().wait_for_exit(0), -1) << "the game had already ended";
        window->request_close();
        expect_exit_status(0);
    }

    static SuiteResource<GameScreen> screen;
    std::string unpacked;  // the packed game's own folder, removed after the test
    std::string folder;    // where the game runs
    std::unique_ptr<GameWindow> window;
};

SuiteResource<GameScreen> EndToEnd::screen;

TEST_F(EndToEnd, TitleScreenWithItsCreditLineAndBlinkingPrompt) {
    ASSERT_TRUE(window->wait_until(
        [](const Picture &p) {
            return shows(0, 2, game_title)(p) && credit_line_shown(p) >= 0 && shows(160, 448, "cps:1.000")(p);
        },
        appear_ms));
    // The game's clock has run no longer than the game: line 0 for its first 4096 ms, then each in turn.
    const long first_seen_ms = window->ms_since_start();
    EXPECT_LE(credit_line_shown(window->last()), first_seen_ms / credit_line_ms)
        << "credit line " << credit_line_shown(window->last()) << " " << first_seen_ms << " ms after the start";
    EXPECT_TRUE(reader().band_is_blank(window->last(), 280)) << "no digits before the game";
    // The prompt is off for only 128 ms of every 1024: read from the frame the stopped game holds.
    ASSERT_TRUE(window->wait_until_held(shows(80, 240, "Space to start."), appear_ms));
    save_screenshot("title.png");
    EXPECT_TRUE(window->wait_until_held(blank_at(240), 2 * appear_ms)) << "the prompt blinks off";

    // The next hint after 4096 ms. Any other line lasts 12 s of each 16; it is
    // the next one in turn unless the captures lay a whole line's time apart.
    const int before = credit_line_shown(window->last());
    ASSERT_GE(before, 0);
    long last_before_ms = window->ms_since_start();
    long gap_ms = 0;
    ASSERT_TRUE(window->wait_until(
        [&](const Picture &p) {
            long now_ms = window->ms_since_start();
            gap_ms = now_ms - last_before_ms;
            if (credit_line_shown(p) == before) last_before_ms = now_ms;
            return credit_line_shown(p) >= 0 && credit_line_shown(p) != before;
        },
        credit_line_ms + 2 * appear_ms));
    if (gap_ms < credit_line_ms) {
        EXPECT_EQ(credit_line_shown(window->last()), (before + 1) % 4) << "the line after line " << before;
    }
}

TEST_F(EndToEnd, DigitsOnTheTitleDoNothingAndSpaceStarts) {
    ASSERT_TRUE(window->wait_until(shows(0, 2, game_title), appear_ms));
    // Digits last: had one started the game, the ones after it would be typed and show.
    window->key("BackSpace 5 KP_3 7");
    start_playing();
    wait_for_next_digit();
    EXPECT_TRUE(reader().band_is_blank(window->last(), 320)) << "no digit was carried into the game";
}

TEST_F(EndToEnd, TypingWithTheKeypadAndTheNumberRow) {
    start_playing();
    // The same keypad key counts whether Num Lock is off (it then sends
    // KP_End, KP_Down, ...) or on; and so does the number row.
    auto keypad = [this](char d) { window->press_physical_key(std::string("KP_") + d); };
    window->set_num_lock(false);
    type_first_digit(keypad);
    EXPECT_FALSE(window->num_lock_on());
    window->set_num_lock(true);
    type_first_digit(keypad);
    EXPECT_TRUE(window->num_lock_on());
    type_first_digit([this](char d) { window->key(std::string(1, d)); });

    // A wrong digit shows the hint, centred, until backspace erases it.
    auto [digit, after] = wait_for_two_different_digits();
    char wrong = other_digit(digit);
    window->press_physical_key(std::string("KP_") + wrong);
    ASSERT_TRUE(window->wait_until(shows(80, 320, "Use backspace!"), appear_ms));
    EXPECT_TRUE(window->wait_until(shows(272, 354, std::string{' ', wrong, ' '}), appear_ms));
    save_screenshot("playing.png");
    window->key("BackSpace");
    EXPECT_TRUE(window->wait_until(blank_at(320), appear_ms));
    EXPECT_TRUE(reader().band_is_blank(window->last(), 354));
    window->key(std::string(1, digit));
    EXPECT_TRUE(window->wait_until([after = after](const Picture &p) { return next_digit(p) == after; }, appear_ms))
        << "the digit leaves once the wrong one is gone";

    // Keys outside the table type nothing: only the probe digit after them shows.
    digit = wait_for_next_digit();
    window->key("a q Return Tab KP_Add KP_Subtract KP_Multiply KP_Divide KP_Enter KP_Decimal");
    window->key(std::string(1, other_digit(digit)));
    EXPECT_TRUE(window->wait_until(shows(272, 354, std::string{' ', other_digit(digit), ' '}), appear_ms));
    close_and_expect_status_zero();
}

// Bursts of digits struck back to back, wrong and right: every key counts, in order.
TEST_F(EndToEnd, BurstsOfDigitsEachCountInOrder) {
    start_playing();
    expect_every_key_of_each_burst_to_count(*window);
}

TEST_F(EndToEnd, GameLeftAloneEndsAndSpaceRestartsSlower) {
    start_playing();
    ASSERT_TRUE(window->wait_until(shows(160, 160, "Game over."), whole_game_ms));
    EXPECT_TRUE(shows(160, 448, "cps:1.600")(window->last())) << "the rate of speed 160, where an untouched game ends";
    EXPECT_TRUE(reader().band_is_blank(window->last(), 200)) << "no \"Type this:\" after the game";
    ASSERT_TRUE(window->wait_until_held(shows(80, 360, "Space restarts."), appear_ms));
    save_screenshot("game-over.png");
    EXPECT_TRUE(window->wait_until_held(blank_at(360), 2 * appear_ms)) << "the prompt blinks";
    expect_restart_at_speed_91();
    close_and_expect_status_zero();
}

TEST_F(EndToEnd, StoppedMidGameForTwentySecondsTheGameEndsAsIfLeftAlone) {
    start_playing();
    wait_for_next_digit();
    // The stall itself, not a wait for anything: the game is stopped as
    // Ctrl-Z or a debugger stops it, while the clock runs on past the
    // moment an untouched game is lost.
    const pid_t pid = window->process().pid();
    ASSERT_EQ(kill(pid, SIGSTOP), 0);
    std::this_thread::sleep_for(std::chrono::seconds(20));
    ASSERT_EQ(kill(pid, SIGCONT), 0);
    ASSERT_TRUE(window->wait_until(shows(160, 160, "Game over."), appear_ms));
    EXPECT_TRUE(shows(160, 448, "cps:1.600")(window->last())) << "lost at speed 160, as without the stall";
    expect_restart_at_speed_91();
    close_and_expect_status_zero();
}

TEST_F(EndToEnd, CloseRequestOnTheTitleScreen) {
    ASSERT_TRUE(window->wait_until(shows(0, 2, game_title), appear_ms));
    close_and_expect_status_zero();
}

TEST_F(EndToEnd, CloseRequestOnTheGameOverScreen) {
    start_playing();
    ASSERT_TRUE(window->wait_until(shows(160, 160, "Game over."), whole_game_ms));
    close_and_expect_status_zero();
}

TEST_F(EndToEnd, EscapeActsWhenReleased) {
    ASSERT_TRUE(window->wait_until(shows(0, 2, game_title), appear_ms));
    window->key_down("Escape");
    start_playing();  // still running, and still reading keys
    EXPECT_EQ(window->process().wait_for_exit(0), -1);
    window->key_up("Escape");
    expect_exit_status(0);
}

// Run by the install test on the staged tree and by the package test after it
// installs the .deb: the installed command, started from a folder without the
// font, finds it and shows the title.
TEST(InstalledGame, StartsFromAnotherFolderAndShowsItsTitle) {
    const char *installed = std::getenv("PLUM_INSTALLED_GAME");
    if (installed == nullptr) {
        GTEST_SKIP() << "played by the install and package tests, which name the installed command in PLUM_INSTALLED_GAME";
    }
    XServer server;
    std::string elsewhere = make_temporary_directory();
    GameWindow window(server, elsewhere, installed);
    EXPECT_TRUE(window.wait_until(
        [](const Picture &p) { return shows(0, 2, game_title)(p) && shows(160, 448, "cps:1.000")(p); },
        appear_ms));
    window.key("Escape");
    EXPECT_EQ(window.process().wait_for_exit(appear_ms), 0);
    EXPECT_EQ(window.process().stderr_text(), "") << "it found its font and had nothing to complain about";
    rmdir(elsewhere.c_str());
}

}  // namespace
