#include "reading.hpp"

#include "game/game.hpp"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

const ScreenReader &reader() {
    static const ScreenReader instance(load_font_picture(GAME_DIRECTORY "/bigfont.bmp"));
    return instance;
}

std::function<bool(const Picture &)> shows(int x, int y, const std::string &text, const ScreenReader &font) {
    return [&font, x, y, text](const Picture &picture) {
        return font.read_text(picture, x, y, static_cast<int>(text.size())) == text;
    };
}

namespace {

// How a reading of a band scores: fewer cells that match nothing, then more that are not blank.
std::pair<long, long> score_of(const std::string &cells) {
    long unread = 0, written = 0;
    for (char c : cells) {
        unread += c == '?';
        written += c != ' ';
    }
    return {-unread, written};
}

// The text read at x phase `first_x` (0 to 31), the wholly visible cells, trimmed.
std::string band_read_from(const Picture &picture, int y, int first_x, const ScreenReader &font) {
    std::string cells = font.read_text(picture, first_x, y, (picture.width - first_x) / cell_px);
    size_t first = cells.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return cells.substr(first, cells.find_last_not_of(' ') - first + 1);
}

// The bands in which the game draws its text: the title, the credit line,
// the warning, "Game over.", "Type this:", the next digit, the row, the hint,
// the typed text, the restart prompt and the rate.
const int text_bands_y[] = {2, 36, 120, 160, 200, 240, 280, 320, 354, 360, 448};

}  // namespace

const char *const credit_lines[4] = {"Use keypad 0-9", "or the number row.", "Backspace erases.", "Esc quits the game"};

int credit_line_x(int line) {
    return (screen_width_px - cell_px * static_cast<int>(std::string(credit_lines[line]).size())) / 2;
}

int credit_line_shown(const Picture &picture) {
    for (int line = 0; line < 4; ++line) {
        if (shows(credit_line_x(line), 36, credit_lines[line])(picture)) return line;
    }
    return -1;
}

std::string text_in_band(const Picture &picture, int y, const ScreenReader &font) {
    std::string best;
    for (int first_x = 0; first_x < cell_px; ++first_x) {
        std::string read = band_read_from(picture, y, first_x, font);
        if (first_x == 0 || score_of(read) > score_of(best)) best = read;
    }
    return best;
}

std::string waiting_digits(const Picture &picture) {
    std::string digits = text_in_band(picture, 280);
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) ? digits : "";
}

char next_digit(const Picture &picture) {
    char c = reader().read_cell(picture, 304, 240);
    return c >= '0' && c <= '9' ? c : '\0';
}

std::string lines_shown(const Picture &picture, const ScreenReader &font) {
    if (picture.width != screen_width_px || picture.height != screen_height_px) return "no picture of the game";
    std::string lines;
    for (int y : text_bands_y) {
        // Every text but the row stands at a whole multiple of 16 pixels.
        std::string text = band_read_from(picture, y, 0, font);
        if (y == 280) {
            text = text_in_band(picture, y, font);
        } else if (std::string other = band_read_from(picture, y, 16, font); score_of(other) > score_of(text)) {
            text = other;
        }
        if (!text.empty()) lines += (lines.empty() ? "" : " ") + std::to_string(y) + ":\"" + text + "\"";
    }
    return lines.empty() ? "nothing but black" : lines;
}

namespace {

// Copies the font's cells for `text` onto `picture` from (x, y) rightward, as the game draws text.
void draw_text_on(Picture &picture, const Picture &font, int x, int y, const std::string &text) {
    for (size_t k = 0; k < text.size(); ++k) {
        int font_top = (text[k] - 32) * cell_px;
        for (int row = 0; row < cell_px; ++row) {
            for (int column = 0; column < cell_px; ++column) {
                int at_x = x + cell_px * static_cast<int>(k) + column;
                picture.rgb[static_cast<size_t>(y + row) * picture.width + at_x] = font.at(column, font_top + row);
            }
        }
    }
}

// The title screen, pixel for pixel, as the game draws it: black, the title,
// credit line `credit`, the prompt if `prompt` (it blinks) and the rate.
Picture title_screen(const Picture &font, int credit, bool prompt) {
    Picture picture;
    picture.width = screen_width_px;
    picture.height = screen_height_px;
    picture.rgb.assign(static_cast<size_t>(screen_width_px) * screen_height_px, 0);
    draw_text_on(picture, font, 0, 2, game_title);
    draw_text_on(picture, font, credit_line_x(credit), 36, credit_lines[credit]);
    if (prompt) draw_text_on(picture, font, 80, 240, "Space to start.");
    draw_text_on(picture, font, 160, 448, "cps:1.000");
    return picture;
}

// How a window's pixels differ from `picture` shown `scale` times larger,
// every picture pixel a block of scale x scale window pixels of its colour.
struct Difference {
    long pixels = 0;       // window pixels of another colour than their picture pixel's
    int x = 0, y = 0;      // the first of them
    uint32_t seen = 0, expected = 0;
};

Difference difference(const Picture &window, const Picture &picture, int scale) {
    Difference d;
    for (int y = 0; y < window.height; ++y) {
        for (int x = 0; x < window.width; ++x) {
            uint32_t expected = picture.at(x / scale, y / scale);
            if (window.at(x, y) == expected) continue;
            if (d.pixels == 0) d = {0, x, y, window.at(x, y), expected};
            ++d.pixels;
        }
    }
    return d;
}

}  // namespace

std::string differs_from_the_title_screen(const Picture &window, int scale) {
    if (window.width != scale * screen_width_px || window.height != scale * screen_height_px) {
        return "the window is " + std::to_string(window.width) + "x" + std::to_string(window.height);
    }
    static const Picture font = load_font_picture(GAME_DIRECTORY "/bigfont.bmp");
    Difference nearest;
    nearest.pixels = -1;
    for (int credit = 0; credit < 4; ++credit) {
        for (bool prompt : {true, false}) {
            Difference d = difference(window, title_screen(font, credit, prompt), scale);
            if (d.pixels == 0) return "";
            if (nearest.pixels < 0 || d.pixels < nearest.pixels) nearest = d;
        }
    }
    char where[160];
    std::snprintf(where, sizeof where, "%ld window pixels differ, the first at (%d, %d): 0x%06X where 0x%06X belongs",
                  nearest.pixels, nearest.x, nearest.y, nearest.seen, nearest.expected);
    return where;
}

Picture picture_from_blocks(const Picture &window) {
    const int k = window.width / screen_width_px;
    if (k < 1 || window.width != k * screen_width_px || window.height != k * screen_height_px) {
        throw std::runtime_error("the window is " + std::to_string(window.width) + "x" + std::to_string(window.height) +
                                 ", no whole multiple of the picture");
    }
    if (k == 1) return window;
    Picture picture;
    picture.width = screen_width_px;
    picture.height = screen_height_px;
    picture.rgb.resize(static_cast<size_t>(screen_width_px) * screen_height_px);
    for (int y = 0; y < screen_height_px; ++y) {
        for (int x = 0; x < screen_width_px; ++x) picture.rgb[static_cast<size_t>(y) * screen_width_px + x] = window.at(x * k, y * k);
    }
    return picture;
}

std::string block_of_two_colours(const Picture &window, int scale) {
    for (int y = 0; y < window.height; ++y) {
        for (int x = 0; x < window.width; ++x) {
            const uint32_t corner = window.at(x - x % scale, y - y % scale);
            if (window.at(x, y) == corner) continue;
            char where[160];
            std::snprintf(where, sizeof where, "the block at (%d, %d) holds 0x%06X at (%d, %d) beside 0x%06X",
                          x - x % scale, y - y % scale, window.at(x, y), x, y, corner);
            return where;
        }
    }
    return "";
}
