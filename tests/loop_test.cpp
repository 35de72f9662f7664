// The main loop's pass: frame first, then the drain of SDL's real event queue.
#include "support/game_fixture.hpp"

#include <SDL.h>

namespace {

void push_key(Uint8 type, SDLKey symbol) {
    SDL_Event event = {};
    event.type = type;
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = symbol;
    ASSERT_EQ(SDL_PushEvent(&event), 0);
}

void press(SDLKey symbol) { push_key(SDL_KEYDOWN, symbol); }

class MainLoop : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Forget whatever an earlier test left in SDL's queue.
        SDL_Event stale;
        while (SDL_PollEvent(&stale)) {
        }
    }
};

TEST_F(MainLoop, LastMappedKeyOfTheDrainWins) {
    press(SDLK_KP3);
    press(SDLK_7);
    press(SDLK_a);  // not a game key: leaves the 7 in place
    run_pass();
    EXPECT_EQ(pending_key, '7');
}

TEST_F(MainLoop, KeyIsActedOnByTheNextPassAndDroppedWhenIgnored) {
    press(SDLK_SPACE);
    run_pass();
    EXPECT_EQ(game.phase, Phase::Title) << "the frame ran before the drain read the space";
    run_pass();
    EXPECT_EQ(game.phase, Phase::Playing);

    game.phase = Phase::Title;
    press(SDLK_KP5);
    run_pass();
    run_pass();  // the title ignores the digit, and this drain clears it
    EXPECT_EQ(pending_key, no_key);
    EXPECT_STREQ(game.typed, "");
}

TEST_F(MainLoop, EscapePressedDoesNothing) {
    press(SDLK_ESCAPE);
    run_pass();
    run_pass();
    EXPECT_EQ(pending_key, no_key);
}

TEST_F(MainLoop, EscapeReleasedQuitsWithStatusZero) {
    for (Phase phase : {Phase::Title, Phase::Playing, Phase::GameOver}) {
        game.phase = phase;
        EXPECT_EXIT(
            {
                push_key(SDL_KEYUP, SDLK_ESCAPE);
                run_pass();
            },
            ::testing::ExitedWithCode(0), "");
    }
}

TEST_F(MainLoop, CloseRequestQuitsWithStatusZeroInEveryPhase) {
    for (Phase phase : {Phase::Title, Phase::Playing, Phase::GameOver}) {
        game.phase = phase;
        EXPECT_EXIT(
            {
                SDL_Event event = {};
                event.type = SDL_QUIT;
                SDL_PushEvent(&event);
                run_pass();
            },
            ::testing::ExitedWithCode(0), "");
    }
}

TEST_F(MainLoop, OtherKeyReleasesAreIgnored) {
    push_key(SDL_KEYUP, SDLK_q);
    push_key(SDL_KEYUP, SDLK_SPACE);
    run_pass();
    run_pass();
    EXPECT_EQ(game.phase, Phase::Title);
}

}  // namespace
