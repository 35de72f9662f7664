// What the fixtures that drive the game share: the record put back to the
// program's start before each test, frames handed chosen tick counts and
// keys, and runs of frames that fail the test, rather than run for ever,
// when the game never gets where the test waits for it to go.
#pragma once

#include "game/record.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override;

    // One frame at `now_ms` with `key` read by the previous pass's drain.
    virtual void frame(int32_t now_ms, int32_t key = no_key);

    // Space on the title screen at `now_ms`; the game begins Playing.
    virtual void start_game(int32_t now_ms);

    // One frame per 10-ms step from the last step up to `until_ms`, with no
    // keys; fails the test if a frame takes no step.
    void step_frames_until(int32_t until_ms);

    // Frames 10 ms apart after `now_ms`, which follows them, while `going()`
    // holds; fails the test after ten minutes of game time (an untouched game
    // ends within one).
    void frames_while(const std::function<bool()> &going, int32_t &now_ms);

    // The digits that arrive, in order.
    std::string arrivals;
};
