#include "game_under_test.hpp"

#include "support/process.hpp"

#include <filesystem>
#include <stdexcept>

// The build names the packed game a test program plays in PLUM_GAME_ZIP (the
// Windows build's zip) and PLUM_GAME_LAUNCHER (what starts it under Wine); both are empty otherwise.

GameScreen::GameScreen()
    : server(game_is_packed() ? 800 : screen_width_px, game_is_packed() ? 600 : screen_height_px),
      window_manager(game_is_packed() ? std::make_unique<WindowManager>(server) : nullptr) {}

bool game_is_packed() { return PLUM_GAME_ZIP[0] != '\0'; }

std::string game_under_test_missing() {
    if (!game_is_packed()) return "";
    const std::string zip = PLUM_GAME_ZIP;
    if (!std::filesystem::exists(zip)) return "no Windows build at " + zip + " (tools/build_windows.sh makes it)";
    for (const char *tool : {"wine", "unzip", "twm"}) {
        if (!on_path(tool)) return std::string(tool) + " is missing (Debian: wine wine64 unzip twm; tools/build_windows.sh installs them)";
    }
    return "";
}

std::string game_folder(const std::string &empty_folder) {
    if (!game_is_packed()) return GAME_DIRECTORY;
    capture_command("unzip -q '" + std::string(PLUM_GAME_ZIP) + "' -d '" + empty_folder + "'");
    // The zip holds one folder, and the game in it.
    for (const auto &entry : std::filesystem::directory_iterator(empty_folder)) return entry.path().string();
    throw std::runtime_error("the zip holds nothing");
}

std::string game_program() {
    return game_is_packed() ? PLUM_GAME_LAUNCHER : GAME_BINARY;
}

