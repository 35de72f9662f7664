// The main loop's pass: frame first, then the drain of SDL's real event queue.
#include "support/events.hpp"
#include "support/game_fixture.hpp"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

void press(SDLKey symbol) { ASSERT_TRUE(push_key(SDL_KEYDOWN, symbol)); }

void push_quit() {
    SDL_Event event = {};
    event.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&event), 0);
}

// Releases of keys other than Escape, which must not end the game.
void release_other_keys() {
    for (SDLKey symbol : {SDLK_q, SDLK_SPACE, SDLK_KP5, SDLK_RETURN, SDLK_BACKSPACE}) {
        ASSERT_TRUE(push_key(SDL_KEYUP, symbol));
    }
}

// Events that must not end the game: Escape pressed, and other keys released.
void push_events_that_do_not_quit() {
    press(SDLK_ESCAPE);
    release_other_keys();
}

// Runs `body` in a child process that must come back from it and end with a
// status of its own: quitting is exit(0), which a test process would pass
// with, so a quit the body did not ask for fails here, as does any
// expectation that failed inside it.
void expect_runs_on(const std::function<void()> &body) {
    EXPECT_EXIT(
        {
            body();
            std::exit(::testing::Test::HasFailure() ? 1 : 42);
        },
        ::testing::ExitedWithCode(42), "")
        << "the game quit, or an expectation inside failed (its output is above)";
}

// Expects a pass that drains only `push_named` to end the game with status 0,
// in every phase, and every event before it to leave the game running.
void expect_quits_on(const std::function<void()> &push_named) {
    for (Phase phase : {Phase::Title, Phase::Playing, Phase::GameOver}) {
        game.phase = phase;
        EXPECT_EXIT(
            {
                push_events_that_do_not_quit();
                run_pass();
                std::fprintf(stderr, "still running\n");
                push_named();
                run_pass();
                std::exit(42);
            },
            ::testing::ExitedWithCode(0), "still running")
            << "in phase " << static_cast<int>(phase);
    }
}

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
    expect_runs_on([] {
        press(SDLK_KP3);
        press(SDLK_7);
        press(SDLK_a);  // not a game key: leaves the 7 in place
        run_pass();
        EXPECT_EQ(pending_key, '7');
    });
}

TEST_F(MainLoop, KeyIsActedOnByTheNextPassAndDroppedWhenIgnored) {
    expect_runs_on([] {
        press(SDLK_SPACE);
        run_pass();
        EXPECT_EQ(game.phase, Phase::Title) << "the frame ran before the drain read the space";
        run_pass();
        EXPECT_EQ(game.phase, Phase::Playing);

        game.phase = Phase::Title;
        press(SDLK_KP5);
        run_pass();
        EXPECT_EQ(pending_key, '5') << "read by the drain";
        run_pass();  // the title ignores the digit, and this drain clears it
        game.phase = Phase::Playing;
        run_pass();
        EXPECT_STREQ(game.typed, "") << "the ignored digit was not kept for a later frame";
    });
}

TEST_F(MainLoop, EscapePressedDoesNothing) {
    expect_runs_on([] {
        for (Phase phase : {Phase::Title, Phase::Playing, Phase::GameOver}) {
            game.phase = phase;
            press(SDLK_ESCAPE);
            run_pass();
            run_pass();
            EXPECT_EQ(game.phase, phase);
            EXPECT_STREQ(game.typed, "");
        }
    });
}

TEST_F(MainLoop, EscapeReleasedQuitsWithStatusZeroInEveryPhase) {
    expect_quits_on([] { ASSERT_TRUE(push_key(SDL_KEYUP, SDLK_ESCAPE)); });
}

TEST_F(MainLoop, CloseRequestQuitsWithStatusZeroInEveryPhase) {
    expect_quits_on(push_quit);
}

TEST_F(MainLoop, OtherKeyReleasesAreIgnored) {
    expect_runs_on([] {
        release_other_keys();
        run_pass();
        EXPECT_EQ(pending_key, no_key) << "a release is no key, whichever came last";
        run_pass();
        EXPECT_EQ(game.phase, Phase::Title) << "space released is not space pressed";
    });
}

}  // namespace
