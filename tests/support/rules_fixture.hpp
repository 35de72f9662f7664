// A fixture that plays the game's rules on the recording machine: it hands
// game_frame chosen tick counts and keys, scripts the digits that arrive,
// and reads back what each frame drew. No SDL, no screen.
#pragma once

#include "frame_fixture.hpp"
#include "invariants.hpp"
#include "recording_machine.hpp"

#include <string>

class RulesTest : public FrameTest {
protected:
    void SetUp() override;

    // A frame held to the rules by `checker`, with the digits it took from the
    // machine known: what it broke, or "".
    std::string checked_frame(int32_t now_ms, int32_t key = no_key);

    // The text the last frame drew with its first cell at (x, y), "" if none.
    std::string text_at(int x, int y) const { return machine.presented.text_at(x, y); }
    const DrawnFrame &drawn() const { return machine.presented; }

    InvariantChecker checker;
};
