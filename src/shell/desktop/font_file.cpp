// The font file's bytes, read and looked at before SDL decodes them, so that
// start-up neither hangs on a file nor allocates gigabytes for one (docs/robustness.md).
#include "bmp_layout.hpp"
#include "desktop.hpp"

#include "shell/shell.hpp"
#include "shell/system.hpp"

#include <cstddef>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// What a font may cost, not its shape: SDL allocates whatever picture a
// header claims, so a header may claim at most 8 Mi pixels, 32 MiB in the screen's format.
const int64_t max_font_pixels = int64_t{8} << 20;
const int64_t bytes_per_screen_pixel = 4;
const int64_t max_font_picture_bytes = max_font_pixels * bytes_per_screen_pixel;

// The depths a BMP's pixels come in, in bits a pixel (the classic library reads all but 2).
const uint32_t bmp_depths[] = {1, 2, 4, 8, 16, 24, 32};

// What a BMP's first bytes say, read at the offsets SDL's loader reads them.
struct BmpHeader {
    uint32_t pixel_offset;  // where the pixels start, from the start of the file
    uint32_t info_bytes;    // the size of the second header, which tells its layout
    int64_t width_px;
    int64_t height_px;      // negative for a picture stored top row first
    uint32_t bits_per_pixel;
};

// The little-endian number of `count` bytes at `bytes`.
uint32_t little_endian(const unsigned char *bytes, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

// Parses the headers from the file's first bytes (of `count` there are);
// false for a file too short or not a BMP, which SDL then reports itself.
bool parse_bmp_header(const unsigned char *bytes, long count, BmpHeader &header) {
    if (count < core_height_at + 2 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    header.pixel_offset = little_endian(bytes + pixel_offset_at, 4);
    header.info_bytes = little_endian(bytes + info_bytes_at, 4);
    if (header.info_bytes == core_info_bytes) {
        if (count < core_bits_per_pixel_at + 2) return false;
        header.width_px = little_endian(bytes + core_width_at, 2);
        header.height_px = little_endian(bytes + core_height_at, 2);
        header.bits_per_pixel = little_endian(bytes + core_bits_per_pixel_at, 2);
        return true;
    }
    if (count < bits_per_pixel_at + 2) return false;
    header.width_px = static_cast<int32_t>(little_endian(bytes + width_at, 4));
    header.height_px = static_cast<int32_t>(little_endian(bytes + height_at, 4));
    header.bits_per_pixel = little_endian(bytes + bits_per_pixel_at, 2);
    return true;
}

// Whether `bits` is a depth a BMP's pixels come in.
bool is_bmp_depth(uint32_t bits) {
    for (uint32_t depth : bmp_depths) {
        if (bits == depth) return true;
    }
    return false;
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
    if (!is_bmp_depth(header.bits_per_pixel)) {
        std::fprintf(stderr, "Unable to load %s: its header claims %u bits a pixel, a depth no BMP has\n", path,
                     static_cast<unsigned>(header.bits_per_pixel));
        return false;
    }
    if (header.width_px * rows > max_font_pixels) {
        std::fprintf(stderr, "Unable to load %s: its header claims %lldx%lld pixels, more than the %lld (%lld MiB in"
                     " the screen's format) a font may have\n", path, static_cast<long long>(header.width_px),
                     static_cast<long long>(header.height_px), static_cast<long long>(max_font_pixels),
                     static_cast<long long>(max_font_picture_bytes >> 20));
        return false;
    }
    if (header.pixel_offset < file_header_bytes + static_cast<uint64_t>(header.info_bytes)) {
        // Both libraries would read the headers as pixels, and every glyph
        // would come out shifted along its rows.
        std::fprintf(stderr, "Unable to load %s: its header puts the pixels at byte %u, inside the headers themselves\n",
                     path, static_cast<unsigned>(header.pixel_offset));
        return false;
    }
    return true;
}

// The size of the opened `file` if it may be read: a regular file of at most
// `most_bytes` bytes; -1, and why on standard error, if not.
int64_t size_to_read(const char *path, OpenFile *file, int64_t most_bytes) {
    const int64_t size = regular_file_size(file);
    if (size < 0) {
        std::fprintf(stderr, "Unable to load %s: it is not a regular file\n", path);
        return -1;
    }
    if (size <= most_bytes) return size;
    std::fprintf(stderr, "Unable to load %s: it is %lld bytes, more than the %lld a font file may have\n", path,
                 static_cast<long long>(size), static_cast<long long>(most_bytes));
    return -1;
}

}  // namespace

const int64_t max_font_file_bytes = max_font_picture_bytes + (int64_t{1} << 20);

unsigned char *read_font_file(const char *path, int64_t most_bytes, size_t &count) {
    // Opened only once: what is checked is what SDL reads, so a file swapped
    // in meanwhile is never loaded.
    OpenFile *file = open_for_reading(path);
    if (file == nullptr) {
        std::fprintf(stderr, "Unable to load %s: %s\n", path, std::strerror(errno));
        return nullptr;
    }
    const int64_t size = size_to_read(path, file, most_bytes);
    unsigned char *bytes = nullptr;
    if (size >= 0) {
        // One byte more than the file has, so that an empty file has a buffer too.
        bytes = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(size) + 1));
        if (bytes == nullptr) std::fprintf(stderr, "Unable to load %s: no memory for its %lld bytes\n", path,
                                           static_cast<long long>(size));
        if (bytes != nullptr) count = read_bytes(file, bytes, static_cast<size_t>(size));
    }
    close_file(file);
    return bytes;
}

bool font_header_may_be_loaded(const char *path, const unsigned char *bytes, size_t count) {
    BmpHeader header;
    return !parse_bmp_header(bytes, static_cast<long>(count), header) ||
           header_may_be_loaded(path, header);
}
