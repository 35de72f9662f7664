// A fixture that runs the real shell under SDL's dummy video driver and
// drives the game by handing game_frame chosen tick counts and keys.
#pragma once

#include "frame_fixture.hpp"
#include "screen_reader.hpp"

#include "game/machine.hpp"
#include "game/phases.hpp"
#include "shell/shell.hpp"

#include <string>

class GameTest : public FrameTest {
protected:
    static void SetUpTestSuite();

    // A frame as the base's, but a game started from the title draws its
    // digits from a fixed seed.
    void frame(int32_t now_ms, int32_t key = no_key) override;

    // Space on the title screen at `now_ms`; the digits that will arrive are then `arrivals`.
    void start_game(int32_t now_ms) override;

    // What the screen shows now.
    Picture shot() const { return picture_of_surface(screen); }
    std::string text_at(int x, int y, int count) const { return reader().read_text(shot(), x, y, count); }
    static const ScreenReader &reader();
};
