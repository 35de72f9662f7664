// Text: a row of the font's glyphs, one 32-pixel cell a character.
#include "game/machine.hpp"

void draw_text(int x, int y, const char *text) {
    if (text == nullptr) return;
    for (const char *c = text; *c != '\0'; ++c, x += cell_px) {
        draw_glyph(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int8_t>(*c - 32));
    }
}
