// The game the end-to-end tests play, and the screen a suite's games show on:
// the binary built here, or a packed game (the Windows build) started by its launcher.
#pragma once

#include "x_server.hpp"

#include "support/suite_resource.hpp"

#include <memory>
#include <string>

// The screen a suite's games show on (a SuiteResource): an X server, and for a
// packed game (the Windows build) a window manager, with room around the window for its frame.
struct GameScreen {
    GameScreen();
    XServer server;
    std::unique_ptr<WindowManager> window_manager;
};

// The game the end-to-end tests play: by default the binary built here, from
// the build folder. A program built with PLUM_GAME_ZIP naming a zip and
// PLUM_GAME_LAUNCHER a program that starts the game in the folder it is in
// (the Windows build under Wine) plays each game from the zip unpacked into an
// empty folder of its own, started by the launcher, framed by a window manager.
bool game_is_packed();

// Why the game to play is not there ("" when it is): a packed game needs its
// zip, and the launcher's programs on the path.
std::string game_under_test_missing();

// Where a game starts: the build folder; or, for a packed game, the zip
// unpacked into `empty_folder`, and the folder in it that holds the game.
std::string game_folder(const std::string &empty_folder);

// The program that starts the game: the built binary, or the launcher.
std::string game_program();


