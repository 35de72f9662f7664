// The font file looked at before and after SDL loads it. Start-up must not
// hang on it, nor allocate gigabytes for it, and a picture that can't serve
// as a font is named on standard error and left unused: the game then plays
// without text, as it does with no font file at all.
#include "shell.hpp"

#include "game/machine.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// A glyph's index is a signed 8-bit number, so at most 128 cells are ever
// drawn from, and only the first 32 columns of each.
const int64_t reachable_cells = 128;

// The largest font accepted, in pixels: eight times what can be drawn from,
// each way, which leaves room for margins and spare cells, and keeps the
// loaded picture and its copy in the screen's format within 32 MiB each
// (256 x 32768 pixels of 4 bytes), loaded in a moment. A header that claims
// more belongs to a damaged or a hostile file; SDL would allocate whatever it
// claims (65536 x 65536 pixels are 12 GiB) before finding the file too short.
const int64_t max_font_width_px = 8 * cell_px;
const int64_t max_font_height_px = 8 * reachable_cells * cell_px;

// What a BMP's first bytes say, read at the offsets SDL's loader reads them.
struct BmpHeader {
    uint32_t pixel_offset;  // where the pixels start, from the start of the file
    uint32_t info_bytes;    // the size of the second header, which tells its layout
    int64_t width_px;
    int64_t height_px;      // negative for a picture stored top row first
};

// The little-endian number of `count` bytes at `bytes`.
uint32_t little_endian(const unsigned char *bytes, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

// Parses the headers from the file's first 26 bytes (`count` of them read);
// false for a file too short or not a BMP, which SDL then reports itself.
bool parse_bmp_header(const unsigned char *bytes, long count, BmpHeader &header) {
    if (count < 22 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    header.pixel_offset = little_endian(bytes + 10, 4);
    header.info_bytes = little_endian(bytes + 14, 4);
    if (header.info_bytes == 12) {  // the oldest layout: unsigned 16-bit sizes
        header.width_px = little_endian(bytes + 18, 2);
        header.height_px = little_endian(bytes + 20, 2);
        return true;
    }
    if (count < 26) return false;
    header.width_px = static_cast<int32_t>(little_endian(bytes + 18, 4));
    header.height_px = static_cast<int32_t>(little_endian(bytes + 22, 4));
    return true;
}

// Whether the headers describe a picture SDL may be given; says why not on standard error.
bool header_may_be_loaded(const char *path, const BmpHeader &header) {
    int64_t rows = header.height_px < 0 ? -header.height_px : header.height_px;
    if (header.width_px <= 0 || rows == 0) {
        // The classic library would take a negative width for a row tens of
        // kilobytes long and allocate for that; and nothing can be drawn from no rows.
        std::fprintf(stderr, "Unable to load %s: its header claims %lldx%lld pixels, which no picture has\n", path,
                     static_cast<long long>(header.width_px), static_cast<long long>(header.height_px));
        return false;
    }
    if (header.width_px > max_font_width_px || rows > max_font_height_px) {
        std::fprintf(stderr, "Unable to load %s: its header claims %lldx%lld pixels, more than the %lldx%lld a font may have\n",
                     path, static_cast<long long>(header.width_px), static_cast<long long>(header.height_px),
                     static_cast<long long>(max_font_width_px), static_cast<long long>(max_font_height_px));
        return false;
    }
    if (header.pixel_offset < 14 + static_cast<uint64_t>(header.info_bytes)) {
        // Both libraries would read the headers as pixels, and every glyph
        // would come out shifted along its rows.
        std::fprintf(stderr, "Unable to load %s: its header puts the pixels at byte %u, inside the headers themselves\n",
                     path, static_cast<unsigned>(header.pixel_offset));
        return false;
    }
    return true;
}

#ifndef __EMSCRIPTEN__
// Whether every pixel that glyphs can be drawn from holds the same value.
bool all_one_colour(SDL_Surface *picture) {
    int bytes = picture->format->BytesPerPixel;
    int columns = std::min(picture->w, cell_px);
    int rows = static_cast<int>(std::min<int64_t>(picture->h, reachable_cells * cell_px));
    SDL_LockSurface(picture);
    const Uint8 *first = static_cast<const Uint8 *>(picture->pixels);
    bool same = true;
    for (int y = 0; y < rows && same; ++y) {
        const Uint8 *row = first + static_cast<std::ptrdiff_t>(y) * picture->pitch;
        for (int x = 0; x < columns && same; ++x) same = std::memcmp(row + x * bytes, first, bytes) == 0;
    }
    SDL_UnlockSurface(picture);
    return same;
}
#endif

}  // namespace

bool font_file_may_be_loaded(const char *path) {
#ifndef _WIN32
    // Opened without waiting, so that a FIFO or a terminal under the font's
    // name can't block start-up; one that can't be opened at all is left to
    // SDL, which says why.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return true;
    struct stat status;
    bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    unsigned char bytes[26];
    long count = regular ? static_cast<long>(pread(fd, bytes, sizeof bytes, 0)) : 0;
    close(fd);
    if (!regular) {
        std::fprintf(stderr, "Unable to load %s: it is not a regular file\n", path);
        return false;
    }
    BmpHeader header;
    return !parse_bmp_header(bytes, count, header) || header_may_be_loaded(path, header);
#else
    (void)path;
    return true;
#endif
}

bool font_picture_can_serve(const char *path, const SDL_Surface *picture) {
    // The classic library hands out such pictures from crafted headers:
    // no rows at all, or a depth it has no blits for.
    const SDL_PixelFormat *format = picture->format;
    bool usable = picture->w > 0 && picture->h > 0 && picture->pixels != nullptr && format != nullptr &&
                  format->BytesPerPixel >= 1 && format->BytesPerPixel <= 4 && format->BitsPerPixel >= 1 &&
                  format->BitsPerPixel <= 32 && picture->pitch >= picture->w * format->BytesPerPixel;
    if (!usable) {
        std::fprintf(stderr, "Unable to use %s: it loads as %dx%d pixels of %d bits, which no glyph can be drawn from\n",
                     path, picture->w, picture->h, format != nullptr ? format->BitsPerPixel : 0);
    }
    return usable;
}

bool font_picture_draws_something(const char *path, SDL_Surface *picture) {
#ifdef __EMSCRIPTEN__
    // In a page the font is the one the build preloads, decoded by the
    // browser, and its surface keeps its picture in a canvas: its pixels
    // are not there to be looked at.
    (void)path;
    (void)picture;
    return true;
#else
    if (!all_one_colour(picture)) return true;
    // A damaged depth or palette leaves every glyph blank.
    std::fprintf(stderr, "Unable to use %s: all its pixels are one colour, so it would draw nothing\n", path);
    return false;
#endif
}
