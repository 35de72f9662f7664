// What the player sees: the screen read back cell by cell against the font.
#include "support/digits.hpp"
#include "support/game_fixture.hpp"

#include <cstring>

namespace {

const int32_t start_ms = 5000;

// Tests set the global game directly or through frames, run a frame at a chosen tick, then read
// the drawn cells. Cells are 32 pixels wide, 20 to a row, so text centred on the screen starts at
// (20 - length) * 16.
class Screen : public GameTest {};

TEST_F(Screen, WindowIs640By480With32BitPixels) {
    EXPECT_EQ(screen->w, 640);
    EXPECT_EQ(screen->h, 480);
    EXPECT_EQ(screen->format->BitsPerPixel, 32);
}

TEST_F(Screen, TitleScreenRightAfterStartUp) {
    // 200 ms is past the first 128 of its 1024, when the prompt is hidden, and before 4096, when
    // the credit line changes.
    frame(200);
    Picture picture = shot();
    EXPECT_EQ(reader().read_text(picture, 0, 2, 20), "Plumvelderquisbanoth");
    EXPECT_EQ(reader().read_text(picture, 96, 36, 14), "Use keypad 0-9");
    EXPECT_EQ(reader().read_text(picture, 80, 240, 15), "Space to start.");
    EXPECT_TRUE(reader().band_is_blank(picture, 280)) << "no digits yet";
    EXPECT_EQ(reader().read_text(picture, 160, 448, 9), "cps:1.000");
}

TEST_F(Screen, CreditLineChangesEvery4096MsCentred) {
    struct Case {
        int32_t now_ms;
        int x;
        const char *line;
    };
    // The line is number now / 4096, wrapping after four: 41 * 4096 + 100 gives 41, and 41 % 4 =
    // 1, the second line. Fourteen characters start at 96, seventeen at 48.
    const Case cases[] = {
        {0, 96, "Use keypad 0-9"},       {4095, 96, "Use keypad 0-9"},
        {4096, 32, "or the number row."}, {2 * 4096 + 7, 48, "Backspace erases."},
        {3 * 4096 + 4095, 32, "Esc quits the game"}, {4 * 4096, 96, "Use keypad 0-9"},
        {41 * 4096 + 100, 32, "or the number row."},
    };
    for (const Case &c : cases) {
        frame(c.now_ms);
        EXPECT_EQ(text_at(c.x, 36, static_cast<int>(std::strlen(c.line))), c.line) << "at " << c.now_ms << " ms";
    }
}

TEST_F(Screen, PromptsBlinkOffForTheFirst128MsOfEach1024) {
    struct Case {
        int32_t now_ms;
        bool shown;
    };
    const Case cases[] = {{1024, false}, {1024 + 127, false}, {1024 + 128, true}, {2047, true}, {5 * 1024 + 3, false}};
    for (const Case &c : cases) {
        // Setting the phase by hand lets both prompts be checked at the same tick, without playing
        // a game to its end for each case.
        game.phase = Phase::Title;
        frame(c.now_ms);
        EXPECT_EQ(text_at(80, 240, 15) == "Space to start.", c.shown) << "title at " << c.now_ms;
        // A prompt drawn in part would also fail to read as the text, so a hidden one must leave
        // its whole band blank.
        EXPECT_TRUE(reader().band_is_blank(shot(), 240) != c.shown);
        game.phase = Phase::GameOver;
        frame(c.now_ms);
        EXPECT_EQ(text_at(80, 360, 15) == "Space restarts.", c.shown) << "game over at " << c.now_ms;
    }
}

TEST_F(Screen, TitleIgnoresDigitsAndBackspace) {
    // The whole state is compared byte by byte, so a title frame that changed any field would fail
    // here, not just one that stored the key.
    GameState before = game;
    frame(300, '5');
    frame(300, key_backspace);
    EXPECT_EQ(std::memcmp(&before, &game, sizeof game), 0);
}

TEST_F(Screen, FrameThatStartsTheGameDrawsNothingOfPlay) {
    frame(start_ms, key_space);
    EXPECT_EQ(game.phase, Phase::Playing);
    EXPECT_TRUE(reader().band_is_blank(shot(), 200)) << "no \"Type this:\" yet";
}

TEST_F(Screen, PlayingScreenShowsTheNextDigitAndCentresWhatWasTyped) {
    start_game(start_ms);
    frame(start_ms);
    EXPECT_EQ(text_at(160, 200, 10), "Type this:");
    EXPECT_TRUE(reader().band_is_blank(shot(), 240)) << "no digit waits yet";
    // The first step runs here, 10 ms after the start, and brings the first digit.
    frame(start_ms + 10);
    EXPECT_EQ(text_at(304, 240, 1), arrivals.substr(0, 1));
    const char wrong = other_digit(arrivals[0]);
    frame(start_ms + 20, wrong);
    EXPECT_EQ(text_at(80, 320, 14), "Use backspace!");
    EXPECT_EQ(text_at(304, 354, 1), std::string{wrong});
    // Behind a wrong digit nothing is matched, so the 3 stays typed whatever the row holds, and
    // the centred text moves left half a cell, from 304 to 288.
    frame(start_ms + 30, '3');
    EXPECT_EQ(text_at(288, 354, 2), (std::string{wrong, '3'}));
    frame(start_ms + 40, key_backspace);
    frame(start_ms + 50, key_backspace);
    EXPECT_TRUE(reader().band_is_blank(shot(), 320));
    EXPECT_TRUE(reader().band_is_blank(shot(), 354));
}

TEST_F(Screen, WarningBlinksOnceMoreThanTenDigitsWait) {
    start_game(start_ms);
    int32_t now_ms = start_ms;
    frames_while([] { return std::strlen(game.target) < 11; }, now_ms);
    // The arrival frame still measured ten; from the next frame on the warning may show.
    int32_t shown_ms = (now_ms | 511) + 1 + 128;  // a moment with now & 0x180 set
    // From 13000, for example, now_ms | 511 is 13311, and adding 1 and 128 gives 13440, the first
    // visible millisecond of the next 512. The jump is at most 640 ms; digits arriving in it only
    // lengthen the row.
    frame(shown_ms);
    EXPECT_EQ(text_at(176, 120, 9), "Warning!!");
    frame(shown_ms + 384);  // the first 128 ms of the next 512: hidden
    EXPECT_TRUE(reader().band_is_blank(shot(), 120));
}

TEST_F(Screen, WarningNeedsElevenDigitsAndHidesForTheFirst128MsOfEach512) {
    struct Case {
        int waiting;
        int32_t now_ms;
        bool shown;
    };
    // Ten digits are tried at 640 and 1000, both in the visible part of the blink, so only the
    // count can hide the warning there. With eleven, 639 and 640 sit on either side of the switch.
    const Case cases[] = {
        {10, 640, false}, {10, 1000, false}, {11, 512, false}, {11, 639, false}, {11, 640, true},
        {11, 1023, true}, {11, 1024, false}, {11, 1151, false}, {11, 1152, true}, {21, 1400, true},
    };
    for (const Case &c : cases) {
        start_game(start_ms);
        std::strcpy(game.target, arrivals.substr(0, c.waiting).c_str());
        game.last_step_ms = c.now_ms + 100000;  // no steps: the row stays as it is put
        frame(c.now_ms);
        EXPECT_EQ(text_at(176, 120, 9) == "Warning!!", c.shown) << c.waiting << " waiting at " << c.now_ms << " ms";
        EXPECT_EQ(reader().band_is_blank(shot(), 120), !c.shown);
        // Runs the fixture's set-up again, so each case starts as a test of its own would, not
        // from the row and step time put in by the case before.
        SetUp();
    }
}

TEST_F(Screen, RowStartingLeftOfTheScreenIsCutAtTheEdge) {
    start_game(start_ms);
    std::strcpy(game.target, arrivals.substr(0, 21).c_str());
    // Digit k starts at -48 + 32 * k: digit 0 is wholly off the screen, digit 1 starts at -16,
    // digit 2 at 16, and digit 20 ends at 624.
    game.scroll_x = -48.0f;
    game.last_step_ms = start_ms + 100000;  // no steps: the row stays where it is put
    frame(start_ms);
    Picture picture = shot();
    EXPECT_TRUE(reader().cell_matches(picture, -16, 280, arrivals[1])) << "its right half shows";
    EXPECT_EQ(reader().read_text(picture, 16, 280, 19), arrivals.substr(2, 19));
    EXPECT_EQ(reader().read_text(picture, 624, 280, 1), " ") << "nothing after the last digit";

    // Now digit 19 starts at 16 + 19 * 32 = 624 with only its left half on the screen, and digit
    // 20 would start at 656, beyond it.
    game.scroll_x = 16.0f;
    frame(start_ms);
    picture = shot();
    EXPECT_EQ(reader().read_text(picture, 16, 280, 19), arrivals.substr(0, 19));
    EXPECT_TRUE(reader().cell_matches(picture, 624, 280, arrivals[19])) << "cut at the right edge";
}

TEST_F(Screen, GameOverScreenOverTheFrozenRow) {
    start_game(start_ms);
    int32_t now_ms = start_ms;
    // With no key pressed the row fills up, and the loop leaves now_ms at the frame that ended the
    // game.
    frames_while([] { return game.phase == Phase::Playing; }, now_ms);
    frame(now_ms + 200);
    Picture picture = shot();
    EXPECT_EQ(reader().read_text(picture, 160, 160, 10), "Game over.");
    // The row froze at the step that brought the 21st digit, where the 20
    // before it end at the right edge; the 21st lies just beyond it.
    EXPECT_EQ(static_cast<int>(game.scroll_x), 0);
    EXPECT_EQ(reader().read_text(picture, 0, 280, 20), arrivals.substr(0, 20));
    EXPECT_EQ(reader().read_text(picture, 160, 448, 9), "cps:1.600");
    EXPECT_TRUE(reader().band_is_blank(picture, 200)) << "no \"Type this:\"";
    EXPECT_TRUE(reader().band_is_blank(picture, 120)) << "no warning";
}

TEST_F(Screen, WithoutAFontOnlyTheBlackFillRemains) {
    // The font is shared by the tests of this process, so it is put back straight after the
    // frames, before any expectation.
    SDL_Surface *loaded = font;
    font = nullptr;
    start_game(start_ms);
    // This single frame runs five seconds of steps, so digits wait and there would be text to draw
    // if a font were there.
    frame(start_ms + 5000);
    font = loaded;
    SDL_LockSurface(screen);
    const uint32_t *pixels = static_cast<const uint32_t *>(screen->pixels);
    bool all_black = true;
    for (int y = 0; y < screen_height_px; ++y) {
        // The pitch counts bytes, so a quarter of it is the step between rows in 32-bit words,
        // which may be more than the width. One flag gathers the result, so a failure is reported
        // once, not for each pixel.
        for (int x = 0; x < screen_width_px; ++x) all_black = all_black && pixels[y * screen->pitch / 4 + x] == 0xFF000000;
    }
    SDL_UnlockSurface(screen);
    EXPECT_TRUE(all_black);
    EXPECT_GT(std::strlen(game.target), 0u) << "and the game goes on";
}

}  // namespace
