// make_font: renders the game's bitmap font, bigfont.bmp, from a TrueType font.
//
// The game draws every character from one column of 32x32 cells, the cell of
// character code c starting at y = 32 * (c - 32), for the codes 32 to 126.
// This tool renders each cell with FreeType and writes the column as an
// uncompressed 24-bit BMP, which every SDL 1.2 implementation reads.
//
//   make_font OUTPUT.bmp [FONT.ttf]
//
// The output depends only on the font file and this code, so the committed
// image can be checked by rendering it again.
#include <ft2build.h>
#include FT_FREETYPE_H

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

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: make_font OUTPUT.bmp [FONT.ttf]\n");
        return 2;
    }
    const char *font_path = argc == 3 ? argv[2] : default_font_path;
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, font_path, 0, &face) != 0) {
        std::fprintf(stderr, "make_font: cannot open the font %s\n", font_path);
        return 1;
    }
    // The space cell stays black: drawing a space blanks what lies under it.
    for (int code = first_code + 1; code <= last_code; ++code) {
        if (!render_cell(face, code)) {
            std::fprintf(stderr, "make_font: cannot render character %d\n", code);
            return 1;
        }
    }
    std::vector<uint8_t> bmp = encode_bmp();
    FILE *file = std::fopen(argv[1], "wb");
    if (file == nullptr || std::fwrite(bmp.data(), 1, bmp.size(), file) != bmp.size() || std::fclose(file) != 0) {
        std::fprintf(stderr, "make_font: cannot write %s\n", argv[1]);
        return 1;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
}
