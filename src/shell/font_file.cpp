// The font file looked at before and after SDL loads it. Start-up must not
// hang on it, nor allocate gigabytes for it, and a picture that can't serve
// as a font is named on standard error and left unused: the game then plays
// without text, as it does with no font file at all. The file is read whole,
// once, from one descriptor, and SDL decodes those very bytes.
#include "shell.hpp"

#include "game/machine.hpp"

#include <algorithm>
#include <cstddef>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// What a font may cost. Its shape is free (a wide picture, or one with spare
// cells, is a valid font), but SDL allocates whatever picture a header
// claims before it finds the file too short (65536 x 65536 pixels are
// 12 GiB), and start-up then copies that picture into the screen's format at
// 4 bytes a pixel. So a header may claim at most 8 Mi pixels: 32 MiB in the
// screen's format, 32 times the font that ships, loaded in a moment; and the
// file may hold at most those bytes and 1 MiB more for its headers, palette
// and any gap before the pixels, since it is read whole into memory.
const int64_t max_font_pixels = int64_t{8} << 20;
const int64_t bytes_per_screen_pixel = 4;
const int64_t max_font_file_bytes = max_font_pixels * bytes_per_screen_pixel + (int64_t{1} << 20);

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

// Parses the headers from the file's first 26 bytes (of `count` there are);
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
    if (header.width_px * rows > max_font_pixels) {
        std::fprintf(stderr, "Unable to load %s: its header claims %lldx%lld pixels, more than the %lld (%lld MiB in"
                     " the screen's format) a font may have\n", path, static_cast<long long>(header.width_px),
                     static_cast<long long>(header.height_px), static_cast<long long>(max_font_pixels),
                     static_cast<long long>(max_font_pixels * bytes_per_screen_pixel >> 20));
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

#ifndef _WIN32
// Reads `count` bytes from `fd` into `bytes`; how many it could.
size_t read_whole(int fd, unsigned char *bytes, size_t count) {
    size_t done = 0;
    while (done < count) {
        ssize_t got = read(fd, bytes + done, count - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

// Whether the open file `fd` may be read as a font: a regular file of no more
// bytes than a font may have; says why not on standard error.
bool may_be_read(const char *path, int fd, off_t &size) {
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        std::fprintf(stderr, "Unable to load %s: it is not a regular file\n", path);
        return false;
    }
    size = status.st_size;
    if (size <= max_font_file_bytes) return true;
    std::fprintf(stderr, "Unable to load %s: it is %lld bytes, more than the %lld a font file may have\n", path,
                 static_cast<long long>(size), static_cast<long long>(max_font_file_bytes));
    return false;
}
#endif

#ifndef __EMSCRIPTEN__
// A glyph's index is a signed 8-bit number, so at most 128 cells are ever
// drawn from, and only the first 32 columns of each.
const int64_t reachable_cells = 128;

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

#ifndef _WIN32
unsigned char *read_font_file(const char *path, size_t &count) {
    // Opened without waiting, so that a FIFO or a terminal under the font's
    // name can't block start-up; and only once: what is checked here is what
    // SDL reads, so a file swapped in meanwhile is never loaded.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "Unable to load %s: %s\n", path, std::strerror(errno));
        return nullptr;
    }
    off_t size = 0;
    unsigned char *bytes = nullptr;
    if (may_be_read(path, fd, size)) {
        // One byte more than the file has, so that an empty file has a buffer too.
        bytes = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(size) + 1));
        if (bytes == nullptr) std::fprintf(stderr, "Unable to load %s: no memory for its %lld bytes\n", path,
                                           static_cast<long long>(size));
        if (bytes != nullptr) count = read_whole(fd, bytes, static_cast<size_t>(size));
    }
    close(fd);
    return bytes;
}
#else
unsigned char *read_font_file(const char *path, size_t &count) {
    FILE *file = std::fopen(path, "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "Unable to load %s: %s\n", path, std::strerror(errno));
        return nullptr;
    }
    // Read up to one byte more than a font may have, to tell a file that has more.
    auto *bytes = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(max_font_file_bytes) + 1));
    count = bytes != nullptr ? std::fread(bytes, 1, static_cast<size_t>(max_font_file_bytes) + 1, file) : 0;
    std::fclose(file);
    if (bytes != nullptr && count <= static_cast<size_t>(max_font_file_bytes)) return bytes;
    std::fprintf(stderr, "Unable to load %s: it is larger than the %lld bytes a font file may have, or there is no"
                 " memory for it\n", path, static_cast<long long>(max_font_file_bytes));
    std::free(bytes);
    return nullptr;
}
#endif

bool font_header_may_be_loaded(const char *path, const unsigned char *bytes, size_t count) {
    BmpHeader header;
    return !parse_bmp_header(bytes, static_cast<long>(count), header) ||
           header_may_be_loaded(path, header);
}

bool font_picture_can_serve(const char *path, const SDL_Surface *picture) {
    // The classic library hands out such pictures from crafted headers: no
    // rows at all, a depth it has no blits for, or a depth it keeps in 8 bits
    // (32776 as 8) with a byte count and palette that do not go with it, which
    // its conversion then reads through a null palette.
    const SDL_PixelFormat *format = picture->format;
    bool usable = picture->w > 0 && picture->h > 0 && picture->pixels != nullptr && format != nullptr &&
                  format->BytesPerPixel >= 1 && format->BytesPerPixel <= 4 && format->BitsPerPixel >= 1 &&
                  format->BitsPerPixel <= 32 && format->BytesPerPixel == (format->BitsPerPixel + 7) / 8 &&
                  (format->BitsPerPixel > 8 || format->palette != nullptr) &&
                  picture->pitch >= picture->w * format->BytesPerPixel;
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
