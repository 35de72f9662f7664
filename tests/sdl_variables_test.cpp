// The variables the game sets for the compatibility layer are the game's
// alone: set unless the player set them, read by SDL during start-up, then
// taken away, so that what the game starts, and what a test that started
// the shell starts, sees the environment as the player had it.
#include "support/game_fixture.hpp"
#include "support/process.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

namespace {

// Every variable the game may set for SDL.
const char *const games_variables[] = {"SDL_RENDER_DRIVER", "SDL_FRAMEBUFFER_ACCELERATION",
                                       "SDL12COMPAT_SCALE_METHOD", "SDL12COMPAT_WINDOW_SCALING"};

// The environment that process `pid` was started with, by name.
std::map<std::string, std::string> environment_of(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(file)), {});
    std::map<std::string, std::string> variables;
    for (size_t start = 0, end; start < all.size(); start = end + 1) {
        end = all.find('\0', start);
        if (end == std::string::npos) end = all.size();
        std::string entry = all.substr(start, end - start);
        variables[entry.substr(0, entry.find('='))] = entry.substr(entry.find('=') + 1);
    }
    return variables;
}

// A variable as it stands in this process: its value, or "(unset)".
std::string now_set(const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr ? value : "(unset)";
}

struct ChildCase {
    const char *name;
    std::vector<std::pair<std::string, std::string>> set_by_the_test;
};

void PrintTo(const ChildCase &c, std::ostream *out) { *out << c.name; }

class GameStartedByATest : public GameTest, public ::testing::WithParamInterface<ChildCase> {};

TEST_P(GameStartedByATest, HasNoneOfTheGamesVariablesUnlessTheTestSetThem) {
    ASSERT_NE(screen, nullptr) << "this process has started the shell";
    std::vector<std::pair<std::string, std::string>> environment = GetParam().set_by_the_test;
    environment.push_back({"SDL_VIDEODRIVER", "dummy"});
    ChildProcess game(GAME_BINARY, GAME_DIRECTORY, environment);
    ASSERT_TRUE(game.wait_for_cpu_time(30, 10000)) << "the game runs: " << game.stderr_text();
    std::map<std::string, std::string> its_environment = environment_of(game.pid());
    ASSERT_EQ(its_environment["SDL_VIDEODRIVER"], "dummy") << "its environment was read";
    std::map<std::string, std::string> expected(GetParam().set_by_the_test.begin(), GetParam().set_by_the_test.end());
    for (const char *name : games_variables) {
        auto found = its_environment.find(name);
        EXPECT_EQ(found != its_environment.end() ? found->second : "(unset)",
                  expected.count(name) != 0 ? expected[name] : "(unset)")
            << name;
    }
}

const ChildCase child_cases[] = {
    {"nothing_set", {}},
    {"scaling_set_by_the_test", {{"SDL12COMPAT_WINDOW_SCALING", "2"}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, GameStartedByATest, ::testing::ValuesIn(child_cases),
                         [](const ::testing::TestParamInfo<ChildCase> &info) { return std::string(info.param.name); });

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

TEST_F(SdlVariables, EveryChoiceForTheLayerIsTakenAwayAgain) {
    // On either library: the choices the layer gets, made and put back.
    choose_sdl_paths();
    choose_window_scale();
    EXPECT_EQ(now_set("SDL_FRAMEBUFFER_ACCELERATION"), "0");
    put_back_players_sdl_variables();
    for (const char *name : games_variables) EXPECT_EQ(now_set(name), "(unset)") << name;
}

}  // namespace
