// The game's picture read back as a player sees it, whatever display it came
// from: its text against the real font file, its title screen drawn afresh
// from that font, pixel for pixel.
#pragma once

#include "support/screen_reader.hpp"

#include "game/machine.hpp"

#include <functional>
#include <string>

// How long the game may take to show what a test waits for, or to end when told.
const int appear_ms = 5000;

// The game's font as read back from the real font file, exact to the bit.
const ScreenReader &reader();

// A condition: the picture shows `text` with its first cell at (x, y), as `font` reads it.
std::function<bool(const Picture &)> shows(int x, int y, const std::string &text, const ScreenReader &font = reader());

// The text in the 32-pixel band at y, read cell by cell from whichever x of
// 0 to 31 reads best (fewest cells that match no character, then most that
// are not blank), since the row of digits slides to any x: the cells wholly
// on the picture, blanks trimmed from both ends.
std::string text_in_band(const Picture &picture, int y, const ScreenReader &font = reader());

// The digits waiting in the row, read wherever it stands, sliding or at
// rest; "" while none waits wholly on the picture.
std::string waiting_digits(const Picture &picture);

// The digit under "Type this:", or '\0' if none is shown.
char next_digit(const Picture &picture);

// The hints the title screen shows in turn, each for 4096 ms of the game's
// clock, centred in the band at y 36; and which one a picture shows there, or -1.
extern const char *const credit_lines[4];
const int credit_line_ms = 4096;
int credit_line_x(int line);
int credit_line_shown(const Picture &picture);

// The game's lines of text that a picture shows, band by band, for the
// messages of failed waits: e.g. `2:"Plumvelderquisbanoth" 448:"cps:1.000"`.
std::string lines_shown(const Picture &picture, const ScreenReader &font = reader());

// The game's 640x480 picture in a window that shows it scaled up: the
// top-left pixel of each block (tests that a block holds nothing else look
// at the whole window). Throws if the window is no whole multiple of it.
Picture picture_from_blocks(const Picture &window);

// Whether the window shows exactly the title screen, one of its moments,
// scaled `scale` times in crisp blocks: at scale 1, the game's picture bit for
// bit. What differs from the nearest moment, if none: "" when it does.
std::string differs_from_the_title_screen(const Picture &window, int scale);

// Whether every `scale` by `scale` block of the window, from its top-left
// corner on, is of one colour, as a picture scaled up in crisp blocks is:
// "" when it is, or where the first block of two colours lies.
std::string block_of_two_colours(const Picture &window, int scale);
