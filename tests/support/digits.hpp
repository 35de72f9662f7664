// Digits for tests that need a wrong one.
#pragma once

// A digit that is not `digit`: the next one up, 9 wrapping round to 0.
inline char other_digit(char digit) {
    return digit == '9' ? '0' : static_cast<char>(digit + 1);
}
