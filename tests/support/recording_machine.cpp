/*
 * Puts the drawing, clock and random-digit functions on one global machine that only records and
 * replays. Draw calls add to machine.drawing until present_screen moves that frame to
 * machine.presented, where tests read it back. Clock readings and digits come from scripts, each
 * with a counter that runs on past the script's end.
 */
#include "recording_machine.hpp"

#include "game/machine.hpp"

#include <utility>

RecordingMachine machine;

void RecordingMachine::reset(std::vector<int32_t> readings_ms, std::string digit_script) {
    *this = RecordingMachine();
    // An empty argument keeps the default script, so reset never leaves an empty one, which the
    // modulo and the size() - 1 below could not take.
    if (!readings_ms.empty()) clock_readings_ms = std::move(readings_ms);
    if (!digit_script.empty()) digits = std::move(digit_script);
}

std::string RecordingMachine::digits_handed_out_since(size_t from) const {
    std::string handed;
    // With the script "314", from = 2 and digits_given = 5, this gives "431".
    for (size_t k = from; k < digits_given; ++k) handed += digits[k % digits.size()];
    return handed;
}

std::string DrawnFrame::text_at(int x, int y) const {
    for (const DrawnText &drawn : texts) {
        if (drawn.x == x && drawn.y == y) return drawn.text;
    }
    return "";
}

// Looks at texts and glyphs only; a filled rectangle does not count.
bool DrawnFrame::line_is_blank(int y) const {
    for (const DrawnText &drawn : texts) {
        if (drawn.y == y && !drawn.text.empty()) return false;
    }
    for (const DrawnGlyph &drawn : glyphs) {
        if (drawn.y == y) return false;
    }
    return true;
}

char DrawnFrame::glyph_at(int x, int y) const {
    for (const DrawnGlyph &drawn : glyphs) {
        if (drawn.x == x && drawn.y == y) return drawn.character;
    }
    return '\0';
}

void fill_rect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t pixel) {
    machine.drawing.rects.push_back({x, y, w, h, pixel});
}

void draw_glyph(int16_t x, int16_t y, int8_t index) {
    machine.drawing.glyphs.push_back({x, y, static_cast<char>(index + 32)});
}

void draw_text(int x, int y, const char *text) {
    machine.drawing.texts.push_back({x, y, text});
}

void present_screen() {
    machine.presented = std::move(machine.drawing);
    machine.drawing = DrawnFrame();
    ++machine.presents;
}

int32_t read_clock_ms() {
    size_t at = machine.clock_reads++;
    // Readings {5, 9} answer 5, 9, 9 and so on.
    return machine.clock_readings_ms[at < machine.clock_readings_ms.size() ? at : machine.clock_readings_ms.size() - 1];
}

void seed_random_digits(uint32_t seed) {
    machine.seeds.push_back(seed);
}

int random_digit() {
    return machine.digits[machine.digits_given++ % machine.digits.size()] - '0';
}
