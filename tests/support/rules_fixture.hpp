// A fixture that plays the game's rules on the recording machine: it hands
// game_frame chosen tick counts and keys, scripts the digits that arrive,
// and reads back what each frame drew. No SDL, no screen.
#pragma once

#include "recording_machine.hpp"

#include "game/record.hpp"

#include <gtest/gtest.h>

#include <string>

class RulesTest : public ::testing::Test {
protected:
    void SetUp() override;

    // One frame at `now_ms` with `key` read by the previous pass's drain.
    void frame(int32_t now_ms, int32_t key = no_key);

    // Space on the title screen at `now_ms`; the game begins Playing.
    void start_game(int32_t now_ms);

    // One frame per 10-ms step from the last step up to `until_ms`, with no keys.
    void step_frames_until(int32_t until_ms);

    // The text the last frame drew with its first cell at (x, y), "" if none.
    std::string text_at(int x, int y) const { return machine.presented.text_at(x, y); }
    const DrawnFrame &drawn() const { return machine.presented; }

    // The digits that arrive, in order: what the machine's script hands out.
    std::string arrivals;
};
