// What one frame may do, however the game was played: checked by the fuzzer,
// the long-play and the font tests. The checker keeps its own copy of the
// rules (a reference stepping of the countdowns, the speed, the interval,
// the row's easing, the key, the match and the overflow), written from the
// rules rather than by calling the game's functions, and follows one frame
// from the record before it. A row that fills in a frame stops the steps; the
// game is then lost in that frame when running the steps it owes would have
// brought the next digit, which the checker finds by running them. Everything must come out exactly as the rules
// give it; the values of the digits that arrive are the machine's, checked
// exactly where it says which it handed out (the recording machine does),
// and otherwise only for their number and that they are digits.
#pragma once

#include "game/record.hpp"

#include <string>

class InvariantChecker {
public:
    // Call before each frame at `now_ms`, with the key the frame acts on already in pending_key.
    void before_frame(int32_t now_ms);

    // Call after that frame: a description of the first broken rule, or "" if all hold.
    std::string after_frame() const;

    // The same where the digits the frame took from the machine are known,
    // in order: then the row must hold exactly those, where the rules put them.
    std::string after_frame(const std::string &digits_handed_out) const;

private:
    std::string check(const std::string *known_digits) const;

    GameState before_{};
    int32_t key_ = no_key;
    int32_t now_ms_ = 0;
};
