// A machine for the game's rules with nothing under it: it keeps what each
// frame drew (rectangles, glyphs and texts with their places, in the order
// drawn) and counts the presents, and it answers the clock and the random
// digits from a script. No SDL: the rules are tested on this, and only the
// tests of the shell run on SDL's own drivers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct DrawnRect {
    int32_t x, y, w, h;
    uint32_t pixel;
};

struct DrawnGlyph {
    int x, y;
    char character;  // the font cell's index plus 32
};

struct DrawnText {
    int x, y;
    std::string text;
};

// Everything one frame drew, in the order drawn.
struct DrawnFrame {
    std::vector<DrawnRect> rects;
    std::vector<DrawnGlyph> glyphs;
    std::vector<DrawnText> texts;

    // The text drawn with its first cell at (x, y), or "" if none was.
    std::string text_at(int x, int y) const;
    // Whether anything at all was drawn whose top edge is the line y.
    bool line_is_blank(int y) const;
    // The character of the glyph drawn at (x, y), or '\0' if none was.
    char glyph_at(int x, int y) const;
};

class RecordingMachine {
public:
    // Forgets what was drawn and presented, and sets the scripts to these.
    void reset(std::vector<int32_t> clock_readings_ms, std::string digits);

    // The frame being drawn, and the last one presented.
    DrawnFrame drawing;
    DrawnFrame presented;
    long presents = 0;

    // The clock reads the scripted readings in turn; the last one repeats.
    std::vector<int32_t> clock_readings_ms{0};
    size_t clock_reads = 0;

    // random_digit gives the scripted digits in turn, from the first again after the last.
    std::string digits = "0123456789";
    size_t digits_given = 0;

    // The seeds the game started the digits from, in order; the script ignores them.
    std::vector<uint32_t> seeds;

    // The digits handed out since `digits_given` stood at `from`, in order.
    std::string digits_handed_out_since(size_t from) const;
};

// The one machine the game runs on in a program linked with this.
extern RecordingMachine machine;
