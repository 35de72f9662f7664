// What must hold after every frame, however the game was played: checked by
// the fuzzer and by the long-play tests.
#pragma once

#include "game/record.hpp"

#include <string>

class InvariantChecker {
public:
    // Call before each frame: remembers what the frame may be compared with.
    void before_frame();

    // Call after each frame: a description of the first broken rule, or "" if all hold.
    std::string after_frame();

private:
    void follow_countdown();

    Phase phase_before_ = Phase::Title;
    int32_t interval_before_ms_ = 1000;
    int32_t countdown_before_ms_ = 0;
    int32_t last_step_before_ms_ = 0;
    // The largest interval the digit countdown can have been armed with last.
    int32_t armed_with_at_most_ms_ = 1000;
};
