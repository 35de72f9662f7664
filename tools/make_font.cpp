// make_font: renders the game's bitmap font, bigfont.bmp, and its desktop
// icon from a TrueType font.
//
// The game draws every character from one column of 32x32 cells, the cell of
// character code c starting at y = 32 * (c - 32), for the codes 32 to 126.
// This tool renders each cell with FreeType and writes the column as an
// uncompressed 24-bit BMP, which every SDL 1.2 implementation reads.
//
//   make_font OUTPUT.bmp [FONT.ttf]
//   make_font --icon OUTPUT.png [FONT.ttf]
//
// The output depends only on the font file and this code, so the committed
// images can be checked by rendering them again.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const int cell_px = 32;
const int first_code = 32;
const int last_code = 126;
const int cell_count = last_code - first_code + 1;
const int image_height_px = cell_px * cell_count;
const char *default_font_path = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";

// Letters share one baseline so that a line of text sits level; it leaves
// room for descenders (g, p, y) below and accents of capitals above.
const int text_pixel_height = 28;
const int text_pixel_width = 34;  // a little wider than square: fills the wide cells
const int text_baseline_y = 24;
// Digits are what the player reads at a glance, so they are drawn larger and
// centred in their cells; they have no descenders to make room for.
const int digit_pixel_height = 36;
const int digit_pixel_width = 40;

// The image, one byte of coverage (0 black .. 255 white) per pixel, top row first.
std::vector<uint8_t> coverage(cell_px * image_height_px, 0);

// Copies a rendered glyph bitmap into the image with its top-left at (left, top) of the cell.
void blit_coverage(const FT_Bitmap &bitmap, int cell_top, int left, int top) {
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        for (unsigned col = 0; col < bitmap.width; ++col) {
            int x = left + static_cast<int>(col);
            int y = top + static_cast<int>(row);
            if (x < 0 || x >= cell_px || y < 0 || y >= cell_px) continue;
            coverage[(cell_top + y) * cell_px + x] = bitmap.buffer[row * bitmap.pitch + col];
        }
    }
}

// Renders one character into its cell; false if FreeType fails.
bool render_cell(FT_Face face, int code) {
    bool is_digit = code >= '0' && code <= '9';
    FT_Set_Pixel_Sizes(face, is_digit ? digit_pixel_width : text_pixel_width,
                       is_digit ? digit_pixel_height : text_pixel_height);
    if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
        return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap &bitmap = slot->bitmap;
    // Centre horizontally on the ink itself, so narrow glyphs do not lean left.
    int left = (cell_px - static_cast<int>(bitmap.width)) / 2;
    int top = is_digit ? (cell_px - static_cast<int>(bitmap.rows)) / 2 : text_baseline_y - slot->bitmap_top;
    blit_coverage(bitmap, (code - first_code) * cell_px, left, top);
    return true;
}

// Appends a little-endian integer of the given byte count.
void put_le(std::vector<uint8_t> &out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Encodes the coverage as a bottom-up 24-bit BMP, white ink on black.
std::vector<uint8_t> encode_bmp() {
    const uint32_t row_bytes = cell_px * 3;  // 96: already a multiple of 4, so no padding
    const uint32_t pixel_bytes = row_bytes * image_height_px;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put_le(out, 54 + pixel_bytes, 4);  // file size
    put_le(out, 0, 4);                 // reserved
    put_le(out, 54, 4);                // offset of the pixels
    put_le(out, 40, 4);                // BITMAPINFOHEADER
    put_le(out, cell_px, 4);
    put_le(out, image_height_px, 4);   // positive: rows stored bottom-up
    put_le(out, 1, 2);                 // planes
    put_le(out, 24, 2);                // bits per pixel
    put_le(out, 0, 4);                 // no compression
    put_le(out, pixel_bytes, 4);
    put_le(out, 2835, 4);              // 72 dpi
    put_le(out, 2835, 4);
    put_le(out, 0, 4);
    put_le(out, 0, 4);
    for (int y = image_height_px - 1; y >= 0; --y) {
        for (int x = 0; x < cell_px; ++x) {
            uint8_t level = coverage[y * cell_px + x];
            for (int channel = 0; channel < 3; ++channel) out.push_back(level);
        }
    }
    return out;
}

// The icon: two of the game's digits in white on a dark rounded square, with
// a yellow bar where the next digit will be typed.
const int icon_px = 128;

// Whether (x, y) lies inside the icon's square with rounded corners.
bool inside_rounded_square(int x, int y) {
    const int radius = 22;
    int cx = x < radius ? radius : (x >= icon_px - radius ? icon_px - 1 - radius : x);
    int cy = y < radius ? radius : (y >= icon_px - radius ? icon_px - 1 - radius : y);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

// Mixes `ink` into the RGBA pixel by FreeType's coverage.
void blend(uint8_t *pixel, const uint8_t ink[3], unsigned coverage) {
    for (int c = 0; c < 3; ++c) pixel[c] = static_cast<uint8_t>((ink[c] * coverage + pixel[c] * (255 - coverage)) / 255);
}

// Draws `text` centred at the height `baseline`, in pixels of the given size.
bool draw_icon_text(FT_Face face, std::vector<uint8_t> &rgba, const char *text, int pixel_size, int baseline) {
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_size));
    int width = 0;
    for (const char *c = text; *c != '\0'; ++c) {
        if (FT_Load_Char(face, static_cast<FT_ULong>(*c), FT_LOAD_DEFAULT) != 0) return false;
        width += static_cast<int>(face->glyph->advance.x >> 6);
    }
    const uint8_t white[3] = {255, 255, 255};
    int pen_x = (icon_px - width) / 2;
    for (const char *c = text; *c != '\0'; ++c) {
        if (FT_Load_Char(face, static_cast<FT_ULong>(*c), FT_LOAD_RENDER) != 0) return false;
        const FT_Bitmap &bitmap = face->glyph->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            for (unsigned col = 0; col < bitmap.width; ++col) {
                int x = pen_x + face->glyph->bitmap_left + static_cast<int>(col);
                int y = baseline - face->glyph->bitmap_top + static_cast<int>(row);
                if (x < 0 || x >= icon_px || y < 0 || y >= icon_px) continue;
                blend(&rgba[(y * icon_px + x) * 4], white, bitmap.buffer[row * bitmap.pitch + col]);
            }
        }
        pen_x += static_cast<int>(face->glyph->advance.x >> 6);
    }
    return true;
}

// Appends a PNG chunk with its length and CRC.
void put_chunk(std::vector<uint8_t> &out, const char *type, const std::vector<uint8_t> &data) {
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(data.size() >> (8 * i)));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    uLong crc = crc32(0, body.data(), static_cast<uInt>(body.size()));
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(crc >> (8 * i)));
}

// Encodes RGBA pixels as a PNG: unfiltered rows, deflated by zlib.
std::vector<uint8_t> encode_png(const std::vector<uint8_t> &rgba) {
    std::vector<uint8_t> rows;
    for (int y = 0; y < icon_px; ++y) {
        rows.push_back(0);  // no filter
        rows.insert(rows.end(), rgba.begin() + y * icon_px * 4, rgba.begin() + (y + 1) * icon_px * 4);
    }
    uLongf packed_size = compressBound(static_cast<uLong>(rows.size()));
    std::vector<uint8_t> packed(packed_size);
    compress2(packed.data(), &packed_size, rows.data(), static_cast<uLong>(rows.size()), 9);
    packed.resize(packed_size);
    std::vector<uint8_t> header = {0, 0, 0, icon_px, 0, 0, 0, icon_px, 8, 6, 0, 0, 0};  // 8-bit RGBA
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    put_chunk(out, "IHDR", header);
    put_chunk(out, "IDAT", packed);
    put_chunk(out, "IEND", {});
    return out;
}

// Renders the whole icon; empty if FreeType fails.
std::vector<uint8_t> render_icon(FT_Face face) {
    std::vector<uint8_t> rgba(icon_px * icon_px * 4, 0);
    const uint8_t navy[3] = {20, 33, 61};
    const uint8_t yellow[3] = {252, 163, 17};
    for (int y = 0; y < icon_px; ++y) {
        for (int x = 0; x < icon_px; ++x) {
            if (!inside_rounded_square(x, y)) continue;
            uint8_t *pixel = &rgba[(y * icon_px + x) * 4];
            bool bar = y >= 100 && y < 108 && x >= 34 && x < 94;
            for (int c = 0; c < 3; ++c) pixel[c] = bar ? yellow[c] : navy[c];
            pixel[3] = 255;
        }
    }
    if (!draw_icon_text(face, rgba, "42", 76, 88)) return {};
    return rgba;
}

// Writes bytes to a file; false on any failure.
bool write_file(const char *path, const std::vector<uint8_t> &bytes) {
    FILE *file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char **argv) {
    bool icon = argc > 1 && std::strcmp(argv[1], "--icon") == 0;
    int first = icon ? 2 : 1;
    if (argc - first < 1 || argc - first > 2) {
        std::fprintf(stderr, "usage: make_font OUTPUT.bmp [FONT.ttf]\n       make_font --icon OUTPUT.png [FONT.ttf]\n");
        return 2;
    }
    const char *output = argv[first];
    const char *font_path = argc - first == 2 ? argv[first + 1] : default_font_path;
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, font_path, 0, &face) != 0) {
        std::fprintf(stderr, "make_font: cannot open the font %s\n", font_path);
        return 1;
    }
    std::vector<uint8_t> bytes;
    if (icon) {
        std::vector<uint8_t> rgba = render_icon(face);
        if (!rgba.empty()) bytes = encode_png(rgba);
    } else {
        // The space cell stays black: drawing a space blanks what lies under it.
        bool rendered = true;
        for (int code = first_code + 1; code <= last_code && rendered; ++code) rendered = render_cell(face, code);
        if (rendered) bytes = encode_bmp();
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (bytes.empty()) {
        std::fprintf(stderr, "make_font: FreeType could not render a character\n");
        return 1;
    }
    if (!write_file(output, bytes)) {
        std::fprintf(stderr, "make_font: cannot write %s\n", output);
        return 1;
    }
    return 0;
}
