// Reads text off a picture of the game's screen by matching 32x32 areas
// against the font's own cells, the way a player reads the screen.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

// Pixels as 0xRRGGBB, top row first. Only colours count: the top byte of a
// screen word differs between the black fill and a blitted black glyph pixel.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;

    uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

// The colours of any SDL surface.
Picture picture_of_surface(SDL_Surface *surface);

// The font the game draws from, read from a BMP file.
Picture load_font_picture(const char *path = "bigfont.bmp");

// Raw 8-bit RGB triples, as ImageMagick writes with "rgb:" output.
Picture picture_from_rgb_bytes(int width, int height, const std::vector<uint8_t> &bytes);

class ScreenReader {
public:
    // `tolerance`: how far each channel of a screen pixel may lie from the
    // font's, for a display that keeps fewer than 8 bits a channel. Every two
    // cells of the font differ by 255 somewhere, so any tolerance below 128
    // still tells them apart.
    explicit ScreenReader(Picture font, int tolerance = 0) : font_(std::move(font)), tolerance_(tolerance) {}

    // The character whose cell matches the area at (x, y), clipped to the
    // picture; '?' if none matches, '\0' if the area lies wholly outside it.
    char read_cell(const Picture &screen, int x, int y) const;

    // `count` cells read rightward from (x, y).
    std::string read_text(const Picture &screen, int x, int y, int count) const;

    // True if the visible part of the area at (x, y) matches the cell of `c`;
    // for an area cut by the edge, the only way to tell what it shows.
    bool cell_matches(const Picture &screen, int x, int y, int c) const;

    // True if the 32-pixel-high band at y holds nothing but black.
    bool band_is_blank(const Picture &screen, int y) const;

private:
    // Whether two 0xRRGGBB colours are alike within the tolerance.
    bool alike(uint32_t screen_rgb, uint32_t font_rgb) const;
    Picture font_;
    int tolerance_;
};
