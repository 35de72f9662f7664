/*
 * Turns SDL surfaces, BMP files and raw bytes into pictures of 0xRRGGBB words, and reads text from
 * them by comparing pixels with the font picture. read_text steps along a line and read_cell tries
 * each printable character through cell_matches, which leaves the comparing of single pixels to
 * alike. The font picture holds its cells in one column, starting with the space, code 32.
 */
#include "screen_reader.hpp"

#include "game/machine.hpp"

#include <stdexcept>

namespace {

// A copy of the surface in a known 32-bit layout, so every depth reads alike.
SDL_Surface *as_rgb32(SDL_Surface *surface) {
    // The masks put red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. The caller must
    // free the new surface.
    SDL_Surface *target = SDL_CreateRGBSurface(SDL_SWSURFACE, surface->w, surface->h, 32,
                                               0xFF0000, 0x00FF00, 0x0000FF, 0);
    if (target == nullptr) throw std::runtime_error(SDL_GetError());
    SDL_SetAlpha(surface, 0, 255);  // copy, never blend
    SDL_BlitSurface(surface, nullptr, target, nullptr);
    return target;
}

}  // namespace

Picture picture_of_surface(SDL_Surface *surface) {
    SDL_Surface *copy = as_rgb32(surface);
    Picture picture;
    picture.width = copy->w;
    picture.height = copy->h;
    picture.rgb.resize(static_cast<size_t>(copy->w) * copy->h);
    SDL_LockSurface(copy);
    for (int y = 0; y < copy->h; ++y) {
        // pitch counts bytes and may be more than 4 * w, so the row is found on a byte pointer
        // before the cast to words.
        const uint32_t *row = reinterpret_cast<const uint32_t *>(static_cast<uint8_t *>(copy->pixels) + y * copy->pitch);
        for (int x = 0; x < copy->w; ++x) picture.rgb[static_cast<size_t>(y) * copy->w + x] = row[x] & 0xFFFFFF;
    }
    SDL_UnlockSurface(copy);
    SDL_FreeSurface(copy);
    return picture;
}

Picture load_font_picture(const char *path) {
    SDL_Surface *loaded = SDL_LoadBMP(path);
    if (loaded == nullptr) throw std::runtime_error(std::string("cannot load ") + path + ": " + SDL_GetError());
    Picture picture = picture_of_surface(loaded);
    SDL_FreeSurface(loaded);
    return picture;
}

Picture picture_from_rgb_bytes(int width, int height, const std::vector<uint8_t> &bytes) {
    // The size must fit exactly, or the loop could read past the end: 2x2 pixels need 12 bytes.
    if (bytes.size() != static_cast<size_t>(width) * height * 3) throw std::runtime_error("picture size mismatch");
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.rgb.resize(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < picture.rgb.size(); ++i) {
        picture.rgb[i] = (uint32_t{bytes[3 * i]} << 16) | (uint32_t{bytes[3 * i + 1]} << 8) | bytes[3 * i + 2];
    }
    return picture;
}

bool ScreenReader::alike(uint32_t screen_rgb, uint32_t font_rgb) const {
    if (tolerance_ == 0) return screen_rgb == font_rgb;
    // Goes through blue, green and red in turn. With a tolerance of 8, 0xF8 passes for 0xFF (7
    // apart) but 0xF0 does not (15 apart).
    for (int shift = 0; shift <= 16; shift += 8) {
        int difference = static_cast<int>(screen_rgb >> shift & 0xFF) - static_cast<int>(font_rgb >> shift & 0xFF);
        if (difference > tolerance_ || -difference > tolerance_) return false;
    }
    return true;
}

bool ScreenReader::cell_matches(const Picture &screen, int x, int y, int code) const {
    // 'A' is code 65, so with 32-pixel cells its top row is 33 * 32 = 1056.
    int font_top = (code - 32) * cell_px;
    for (int row = 0; row < cell_px; ++row) {
        int screen_y = y + row;
        // Pixels off the picture are passed over, so an area wholly outside would match any code;
        // read_cell rules that out first.
        if (screen_y < 0 || screen_y >= screen.height) continue;
        for (int column = 0; column < cell_px; ++column) {
            int screen_x = x + column;
            if (screen_x < 0 || screen_x >= screen.width) continue;
            if (!alike(screen.at(screen_x, screen_y), font_.at(column, font_top + row))) return false;
        }
    }
    return true;
}

char ScreenReader::read_cell(const Picture &screen, int x, int y) const {
    if (x + cell_px <= 0 || y + cell_px <= 0 || x >= screen.width || y >= screen.height) return '\0';
    // The lowest matching code wins, which matters for an area cut by the edge, where several
    // characters may look the same.
    for (int code = 32; code <= 126; ++code) {
        if (cell_matches(screen, x, y, code)) return static_cast<char>(code);
    }
    return '?';
}

std::string ScreenReader::read_text(const Picture &screen, int x, int y, int count) const {
    std::string text;
    // A cell wholly outside adds a '\0' character, so the string's length is still count.
    for (int k = 0; k < count; ++k) text += read_cell(screen, x + cell_px * k, y);
    return text;
}

bool ScreenReader::band_is_blank(const Picture &screen, int y) const {
    // A band that starts at or below the bottom edge has no rows to check and counts as blank.
    for (int row = y; row < y + cell_px && row < screen.height; ++row) {
        for (int x = 0; x < screen.width; ++x) {
            if (!alike(screen.at(x, row), 0)) return false;
        }
    }
    return true;
}
