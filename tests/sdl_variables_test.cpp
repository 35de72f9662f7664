// The variables the game sets for the SDL underneath are the game's alone:
// set unless the player set them, read by SDL during start-up, then taken
// away, so that the environment is again as the player had it.
#include "support/game_fixture.hpp"
#include "support/process.hpp"

#include "shell/desktop/desktop.hpp"

#include <cstdlib>
#include <map>

namespace {

// Every variable the game may set for SDL, on any library.
const char *const games_variables[] = {"SDL12COMPAT_SCALE_METHOD", "SDL12COMPAT_WINDOW_SCALING", "SDL_RENDER_DRIVER",
                                       "SDL_FRAMEBUFFER_ACCELERATION", "SDL_VIDEO_GL_DRIVER", "LP_NUM_THREADS"};

// A variable as it stands in this process: its value, or "(unset)".
std::string now_set(const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr ? value : "(unset)";
}

class StartedShell : public GameTest {};

// This process has started the shell (the fixture does, once), which set
// its choices for SDL on whichever library this is and took them away again.
TEST_F(StartedShell, LeftNoneOfTheGamesVariablesSet) {
    ASSERT_NE(screen, nullptr) << "this process has started the shell";
    const std::map<std::string, std::string> at_start = environment_at_start();
    for (const char *name : games_variables) {
        auto found = at_start.find(name);
        EXPECT_EQ(now_set(name), found != at_start.end() ? found->second : "(unset)") << name;
    }
}

class SdlVariables : public GameTest {};

TEST_F(SdlVariables, PlayersOwnSettingStandsAndTheGamesGoesAgain) {
    setenv("SDL12COMPAT_SCALE_METHOD", "linear", 1);  // the player's
    unsetenv("SDL_RENDER_DRIVER");
    choose_unless_player_set("SDL12COMPAT_SCALE_METHOD", "nearest");
    choose_unless_player_set("SDL_RENDER_DRIVER", "software");
    EXPECT_EQ(now_set("SDL12COMPAT_SCALE_METHOD"), "linear") << "the player's choice, not the game's";
    EXPECT_EQ(now_set("SDL_RENDER_DRIVER"), "software") << "for SDL to read while it starts";
    put_back_players_sdl_variables();
    EXPECT_EQ(now_set("SDL12COMPAT_SCALE_METHOD"), "linear");
    EXPECT_EQ(now_set("SDL_RENDER_DRIVER"), "(unset)") << "taken away once SDL has read it";
    unsetenv("SDL12COMPAT_SCALE_METHOD");
}

}  // namespace
