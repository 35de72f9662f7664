#include "invariants.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The rules' numbers, written out here rather than taken from the game.
const int longest_row = 21;
const int32_t step_ms = 10;
const char arriving = '?';  // a digit that arrived in the frame, its value not yet read

// The record as the rules see it, its texts as strings.
struct Record {
    int32_t interval_ms, speed, speedup_ms, countdown_ms, last_step_ms;
    float scroll_x;
    Phase phase;
    std::string typed, target;
};

// The game's record, read into the rules' form.
Record record_of(const GameState &state) {
    return {state.digit_interval_ms, state.speed, state.speedup_countdown_ms, state.digit_countdown_ms,
            state.last_step_ms, state.scroll_x, state.phase,
            std::string(state.typed, strnlen(state.typed, sizeof state.typed)),
            std::string(state.target, strnlen(state.target, sizeof state.target))};
}

// The signed 32-bit tick count with the bits of `bits`, as the clock wraps.
int32_t ticks_with_bits(uint32_t bits) {
    int32_t ticks;
    std::memcpy(&ticks, &bits, sizeof ticks);
    return ticks;
}

// Whether tick count `later_ms` lies after `earlier_ms`, less than 2^31 ms on.
bool lies_after(int32_t later_ms, int32_t earlier_ms) {
    uint32_t difference = static_cast<uint32_t>(later_ms) - static_cast<uint32_t>(earlier_ms);
    return difference != 0 && difference < 0x80000000u;
}

// A game begun at `now_ms` and `speed`, as both the title and the restart begin one.
Record begun_game(int32_t now_ms, int32_t speed) {
    return {1000, speed, 1000, 0, now_ms, 640.0f, Phase::Playing, "", ""};
}

// One 10-ms step; `measured` is the row's length as the frame last measured it.
void step(Record &r, int &measured) {
    r.countdown_ms -= step_ms;
    r.speedup_ms -= step_ms;
    if (r.speedup_ms < 0) {
        r.speed += 4;
        r.speedup_ms = 1000;
    }
    if (r.countdown_ms <= 0) {
        r.countdown_ms = r.interval_ms;
        r.interval_ms = std::max(100000 / r.speed, 1);  // never 0, however fast the play
        measured = static_cast<int>(r.target.size());
        if (measured < longest_row) r.target += arriving;
    }
    r.last_step_ms = ticks_with_bits(static_cast<uint32_t>(r.last_step_ms) + step_ms);
    r.scroll_x = static_cast<float>(((20 - measured) * 32 + 7.0 * r.scroll_x) * 0.125);
}

// Reads the digits that arrived in the frame off the row the game has now;
// a digit that arrived into an empty row and was matched at once is the typed one.
void read_arrivals(Record &r, const std::string &actual_target) {
    if (!r.target.empty() && r.target[0] == arriving && !r.typed.empty()) {
        bool matched = actual_target.size() + 1 == r.target.size();
        r.target[0] = matched ? r.typed[0] : (actual_target.empty() ? arriving : actual_target[0]);
    }
    size_t shift = r.target.size() == actual_target.size() + 1 && r.target[0] == r.typed[0] ? 1 : 0;
    for (size_t k = 0; k < r.target.size(); ++k) {
        if (r.target[k] == arriving && k >= shift && k - shift < actual_target.size()) {
            r.target[k] = actual_target[k - shift];
        }
    }
}

// Puts the digits the machine handed out in the frame, in order, where the
// rules had digits arrive; false if their number differs.
bool place_known_digits(Record &r, const std::string &digits) {
    size_t next = 0;
    for (char &c : r.target) {
        if (c != arriving) continue;
        if (next == digits.size()) return false;
        c = digits[next++];
    }
    return next == digits.size();
}

// The Playing branch: steps up to `now_ms`, the key, one match, the overflow;
// the arriving digits are `known_digits` if given, else read off the row.
void play(Record &r, int32_t now_ms, int32_t key, const std::string &actual_target, const std::string *known_digits) {
    int typed_length = static_cast<int>(r.typed.size());
    int measured = static_cast<int>(r.target.size());
    while (static_cast<int>(r.target.size()) < longest_row && lies_after(now_ms, r.last_step_ms)) step(r, measured);
    // A full row takes no more steps, so the record keeps the speed the player
    // reached; but the frame ends the game just as the steps it still owes
    // would, had they run: when one of them brings the next digit, which
    // measures the row full. They run here on a copy, and only that counts.
    Record owed = r;
    while (measured < longest_row && lies_after(now_ms, owed.last_step_ms)) step(owed, measured);
    if (key == 8 && typed_length > 0) r.typed.pop_back();
    if (key >= '0' && key <= '9' && typed_length < longest_row) r.typed += static_cast<char>(key);
    if (known_digits != nullptr && !place_known_digits(r, *known_digits)) {
        r.target = "(" + std::to_string(known_digits->size()) + " random digits taken)";
    }
    read_arrivals(r, actual_target);
    if (!r.typed.empty() && !r.target.empty() && r.typed[0] == r.target[0]) {
        r.typed.erase(0, 1);
        r.target.erase(0, 1);
        r.scroll_x += 32.0f;
    }
    if (measured >= longest_row) r.phase = Phase::GameOver;
}

// What the frame must have made of `before`.
Record expected_after(const GameState &before, int32_t now_ms, int32_t key, const std::string &actual_target,
                      const std::string *known_digits) {
    Record r = record_of(before);
    if (r.phase == Phase::Title && key == ' ') return begun_game(now_ms, 100);
    if (r.phase == Phase::GameOver && key == ' ') return begun_game(now_ms, static_cast<int32_t>(r.speed / 1.75));
    if (r.phase == Phase::Playing) play(r, now_ms, key, actual_target, known_digits);
    return r;
}

// Whether a row holds at most 21 characters, all of them digits.
bool is_digit_row(const char *text) {
    size_t length = strnlen(text, longest_row + 1);
    if (length > static_cast<size_t>(longest_row)) return false;
    return std::all_of(text, text + length, [](char c) { return c >= '0' && c <= '9'; });
}

// A float written so that two different values never read alike.
std::string exactly(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// Each field's name, and its value written out, in the order the frame changes them.
std::vector<std::pair<const char *, std::string>> fields_of(const Record &r) {
    return {
        {"phase", std::to_string(static_cast<int>(r.phase))},
        {"last_step_ms", std::to_string(r.last_step_ms)},
        {"speed", std::to_string(r.speed)},
        {"speedup_countdown_ms", std::to_string(r.speedup_ms)},
        {"digit_countdown_ms", std::to_string(r.countdown_ms)},
        {"digit_interval_ms", std::to_string(r.interval_ms)},
        {"target", "\"" + r.target + "\""},
        {"typed", "\"" + r.typed + "\""},
        {"scroll_x", exactly(r.scroll_x)},
    };
}

// The first field in which the game's record differs from the rules' one.
std::string first_difference(const Record &game_has, const Record &rules_give) {
    auto has = fields_of(game_has);
    auto gives = fields_of(rules_give);
    for (size_t k = 0; k < has.size(); ++k) {
        if (has[k].second != gives[k].second) {
            return std::string(has[k].first) + " is " + has[k].second + ", the rules give " + gives[k].second;
        }
    }
    return "";
}

}  // namespace

void InvariantChecker::before_frame(int32_t now_ms) {
    before_ = game;
    key_ = pending_key;
    now_ms_ = now_ms;
}

std::string InvariantChecker::after_frame() const {
    return check(nullptr);
}

std::string InvariantChecker::after_frame(const std::string &digits_handed_out) const {
    return check(&digits_handed_out);
}

std::string InvariantChecker::check(const std::string *known_digits) const {
    if (!is_digit_row(game.typed)) return "typed is not a row of at most 21 digits";
    if (!is_digit_row(game.target)) return "target is not a row of at most 21 digits";
    if (!std::isfinite(game.scroll_x)) return "scroll_x is not finite";
    if (before_.speed <= 0) return "speed was " + std::to_string(before_.speed) + " before the frame";
    Record has = record_of(game);
    std::string broken = first_difference(has, expected_after(before_, now_ms_, key_, has.target, known_digits));
    if (broken.empty()) return "";
    return broken + " (after a frame at " + std::to_string(now_ms_) + " ms, key " + std::to_string(key_) +
           ", phase " + std::to_string(int(before_.phase)) + " and speed " + std::to_string(before_.speed) + " before)";
}
