// A fixture that runs the real shell under SDL's dummy video driver and
// drives the game by handing game_frame chosen tick counts and keys.
#pragma once

#include "screen_reader.hpp"

#include "game/machine.hpp"
#include "game/phases.hpp"
#include "game/record.hpp"
#include "shell/shell.hpp"

#include <gtest/gtest.h>

#include <string>

class GameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;

    // One frame at `now_ms` with `key` read by the previous pass's drain; a
    // game started from the title draws its digits from a fixed seed.
    void frame(int32_t now_ms, int32_t key = no_key);

    // Space on the title screen at `now_ms`; the digits that will arrive are then `arrivals`.
    void start_game(int32_t now_ms);

    // One frame per 10-ms step from the last step up to `until_ms`, with no keys.
    void step_frames_until(int32_t until_ms);

    // What the screen shows now.
    Picture shot() const { return picture_of_surface(screen); }
    std::string text_at(int x, int y, int count) const { return reader().read_text(shot(), x, y, count); }
    static const ScreenReader &reader();

    // The digits of the game begun by start_game, in the order they arrive.
    std::string arrivals;
};
