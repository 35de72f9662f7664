// The main loop's pass: frame first, then the drain of SDL's real event queue.
#include "support/events.hpp"
#include "support/game_fixture.hpp"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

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

// An event the player's keyboard or desktop queues: a key pressed or
// released, or (type SDL_QUIT) the window's close request.
struct QueuedEvent {
    Uint8 type;
    SDLKey symbol;
};

// What the game holds after a pass: the key its drain read, the typed text, the phase.
struct AfterPass {
    int32_t pending;
    std::string typed;
    Phase phase;
};

// Events queued before a pass, and what each following pass must leave: one
// key acted on a pass, in the order struck; `quits_next` when the pass after
// the last one listed must end the game with status 0, having typed `typed_at_quit`.
struct QueuedSequence {
    const char *name;
    Phase phase;
    std::vector<QueuedEvent> events;
    std::vector<AfterPass> passes;
    bool quits_next;
    std::string typed_at_quit;
};

const Phase playing = Phase::Playing;
const Phase over = Phase::GameOver;

// With "9" waiting and the clock held, no digit arrives and none of these matches.
const QueuedSequence queued_sequences[] = {
    {"digit_and_digit", playing,
     {{SDL_KEYDOWN, SDLK_KP3}, {SDL_KEYUP, SDLK_KP3}, {SDL_KEYDOWN, SDLK_7}, {SDL_KEYUP, SDLK_7}},
     {{'3', "", playing}, {'7', "3", playing}, {no_key, "37", playing}}, false, ""},
    {"three_digits_and_backspace", playing,
     {{SDL_KEYDOWN, SDLK_1}, {SDL_KEYDOWN, SDLK_KP2}, {SDL_KEYDOWN, SDLK_3}, {SDL_KEYDOWN, SDLK_BACKSPACE}},
     {{'1', "", playing}, {'2', "1", playing}, {'3', "12", playing}, {key_backspace, "123", playing},
      {no_key, "12", playing}}, false, ""},
    {"digit_then_escape_released", playing,
     {{SDL_KEYDOWN, SDLK_KP5}, {SDL_KEYDOWN, SDLK_ESCAPE}, {SDL_KEYUP, SDLK_KP5}, {SDL_KEYUP, SDLK_ESCAPE}},
     {{'5', "", playing}}, true, "5"},
    {"digit_then_close_request", playing,
     {{SDL_KEYDOWN, SDLK_8}, {SDL_QUIT, SDLK_UNKNOWN}},
     {{'8', "", playing}}, true, "8"},
    {"unmapped_key_then_digit", playing,
     {{SDL_KEYDOWN, SDLK_a}, {SDL_KEYUP, SDLK_a}, {SDL_KEYDOWN, SDLK_KP4}},
     {{'4', "", playing}, {no_key, "4", playing}}, false, ""},
    {"digit_on_game_over_then_space", over,
     {{SDL_KEYDOWN, SDLK_6}, {SDL_KEYDOWN, SDLK_SPACE}},
     {{'6', "", over}, {key_space, "", over}, {no_key, "", playing}}, false, ""},
};

// A case is named by its name in GoogleTest's messages.
void PrintTo(const QueuedSequence &sequence, std::ostream *out) {
    *out << sequence.name;
}

// Queues `event` on SDL's real queue.
void queue(const QueuedEvent &event) {
    if (event.type != SDL_QUIT) {
        ASSERT_TRUE(push_key(event.type, event.symbol));
        return;
    }
    push_quit();
}

// Says, at exit, what the game had typed by then.
void say_typed_text_at_exit() {
    std::fprintf(stderr, "typed at exit: \"%s\"\n", game.typed);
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

// Each key queued behind another waits in SDL's queue for a pass of its own.
class QueuedKeys : public MainLoop, public ::testing::WithParamInterface<QueuedSequence> {};

TEST_P(QueuedKeys, EachKeyIsActedOnInAPassOfItsOwnInOrder) {
    const QueuedSequence &sequence = GetParam();
    game.phase = sequence.phase;
    std::strcpy(game.target, "9");
    const int32_t now_ms = game.last_step_ms;  // held: no step runs, no digit arrives
    auto play = [&] {
        for (const QueuedEvent &event : sequence.events) queue(event);
        for (size_t k = 0; k < sequence.passes.size(); ++k) {
            run_pass_at(now_ms);
            const AfterPass &expected = sequence.passes[k];
            EXPECT_EQ(pending_key, expected.pending) << "after pass " << k + 1;
            EXPECT_EQ(game.typed, expected.typed) << "after pass " << k + 1;
            EXPECT_EQ(game.phase, expected.phase) << "after pass " << k + 1;
        }
    };
    if (!sequence.quits_next) {
        expect_runs_on(play);
        return;
    }
    EXPECT_EXIT(
        {
            play();
            if (::testing::Test::HasFailure()) std::exit(1);
            std::fprintf(stderr, "every pass before the quit as expected\n");
            std::atexit(say_typed_text_at_exit);
            run_pass_at(now_ms);
            std::exit(42);
        },
        ::testing::ExitedWithCode(0),
        "every pass before the quit as expected(.|\n)*typed at exit: \"" + sequence.typed_at_quit + "\"");
}

INSTANTIATE_TEST_SUITE_P(Drains, QueuedKeys, ::testing::ValuesIn(queued_sequences),
                         [](const ::testing::TestParamInfo<QueuedSequence> &info) { return info.param.name; });

}  // namespace
