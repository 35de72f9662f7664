// Bursts of 2, 3 and 5 digits struck back to back, as a fast typist rolls
// from key to key, played on whichever desktop the game runs on: every key
// must count, in order. Each burst is struck while the game is stopped, so
// that the whole of it waits for one pass, as it does whenever a pass outlasts
// the gaps between the keys.
#pragma once

#include "reading.hpp"

#include "support/digits.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The keysyms that type `digits` on the number row, or `count` backspaces.
std::vector<std::string> number_row_keysyms(const std::string &digits);
std::vector<std::string> backspaces(int count);

// A burst whose first digit is not the one waiting: all of it must wait
// typed under the hint, in order; a burst of backspaces then erases it all.
template <class Game>
void expect_wrong_burst_typed_whole(Game &game, int size) {
    ASSERT_TRUE(game.wait_until([](const Picture &p) { return next_digit(p) != '\0'; }, appear_ms));
    std::string burst(1, other_digit(next_digit(game.last())));
    while (static_cast<int>(burst.size()) < size) burst += other_digit(burst.back());
    game.strike_while_held(number_row_keysyms(burst));
    EXPECT_TRUE(game.wait_until(
        [&](const Picture &p) { return shows(80, 320, "Use backspace!")(p) && shows((20 - size) * 16, 354, burst)(p); },
        appear_ms))
        << "a burst of " << size << " wrong digits, " << burst << ", all typed in order";
    game.strike_while_held(backspaces(size));
    EXPECT_TRUE(game.wait_until([](const Picture &p) { return reader().band_is_blank(p, 354); }, appear_ms))
        << "a burst of " << size << " backspaces erasing them all";
}

// Bursts of the row's own digits: each leaves the row, the rest staying
// where they were, with nothing left typed.
template <class Game>
void expect_row_bursts_matched(Game &game, const std::vector<int> &sizes) {
    int total = 0;
    for (int size : sizes) total += size;
    const int rows_wait_ms = 15000;  // about a second a digit
    ASSERT_TRUE(game.wait_until([&](const Picture &p) { return static_cast<int>(waiting_digits(p).size()) >= total; },
                                rows_wait_ms));
    const std::string row = waiting_digits(game.last());
    size_t taken = 0;
    for (int size : sizes) {
        game.strike_while_held(number_row_keysyms(row.substr(taken, size)));
        taken += size;
        const std::string rest = row.substr(taken);
        // A digit or two may arrive meanwhile, behind the rest.
        auto matched = [&](const Picture &p) {
            std::string waiting = waiting_digits(p);
            return reader().band_is_blank(p, 320) && waiting.compare(0, rest.size(), rest) == 0 &&
                   waiting.size() <= rest.size() + 2;
        };
        EXPECT_TRUE(game.wait_until(matched, appear_ms))
            << "a burst of the row's next " << size << " digits, " << row.substr(taken - size, size)
            << ", all matched, leaving " << rest;
    }
}

// Wrong bursts of 2, 3 and 5 on a game that has just started: where a key is lost, it shows.
template <class Game>
void expect_every_key_of_wrong_bursts_to_count(Game &game) {
    for (int size : {2, 3, 5}) expect_wrong_burst_typed_whole(game, size);
}

// The wrong bursts, then bursts of the row's own digits, which wait for ten to arrive (nine seconds).
template <class Game>
void expect_every_key_of_each_burst_to_count(Game &game) {
    expect_every_key_of_wrong_bursts_to_count(game);
    expect_row_bursts_matched(game, {2, 3, 5});
}
