// make_font: renders the game's bitmap font, bigfont.bmp, its desktop icon
// and the Windows program's icon from a TrueType font.
//
// The game draws every character from one column of 32x32 cells, the cell of
// character code c starting at y = 32 * (c - 32), for the codes 32 to 126.
// This tool renders each cell with FreeType and writes the column as an
// uncompressed 24-bit BMP, which every SDL 1.2 implementation reads.
//
//   make_font OUTPUT.bmp [FONT.ttf]
//   make_font --icon OUTPUT.png [FONT.ttf]    (128x128)
//   make_font --ico OUTPUT.ico [FONT.ttf]     (the same picture at each of Windows's sizes, 16 to 256)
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
// a yellow bar where the next digit will be typed. Drawn for 128 pixels, and
// at any other size with each length scaled alike.
const int design_px = 128;

// An icon's picture: RGBA pixels, `size_px` a side.
struct IconPicture {
    int size_px;
    std::vector<uint8_t> rgba;
};

// `length` of the 128-pixel design at an icon of `size_px`.
int at_size(int length, int size_px) { return length * size_px / design_px; }

// Whether (x, y) lies inside the icon's square with rounded corners.
bool inside_rounded_square(int x, int y, int size_px) {
    const int radius = at_size(22, size_px);
    int cx = x < radius ? radius : (x >= size_px - radius ? size_px - 1 - radius : x);
    int cy = y < radius ? radius : (y >= size_px - radius ? size_px - 1 - radius : y);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

// Mixes `ink` into the RGBA pixel by FreeType's coverage.
void blend(uint8_t *pixel, const uint8_t ink[3], unsigned coverage) {
    for (int c = 0; c < 3; ++c) pixel[c] = static_cast<uint8_t>((ink[c] * coverage + pixel[c] * (255 - coverage)) / 255);
}

// Draws FreeType's rendered glyph with its origin at (pen_x, baseline) of the icon, in white.
void draw_rendered_glyph(const FT_GlyphSlot glyph, IconPicture &icon, int pen_x, int baseline) {
    const uint8_t white[3] = {255, 255, 255};
    const FT_Bitmap &bitmap = glyph->bitmap;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        for (unsigned col = 0; col < bitmap.width; ++col) {
            int x = pen_x + glyph->bitmap_left + static_cast<int>(col);
            int y = baseline - glyph->bitmap_top + static_cast<int>(row);
            if (x < 0 || x >= icon.size_px || y < 0 || y >= icon.size_px) continue;
            blend(&icon.rgba[(y * icon.size_px + x) * 4], white, bitmap.buffer[row * bitmap.pitch + col]);
        }
    }
}

// Draws `text` centred at the height `baseline`, in pixels of the given size.
bool draw_icon_text(FT_Face face, IconPicture &icon, const char *text, int pixel_size, int baseline) {
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_size));
    int width = 0;
    for (const char *c = text; *c != '\0'; ++c) {
        if (FT_Load_Char(face, static_cast<FT_ULong>(*c), FT_LOAD_DEFAULT) != 0) return false;
        width += static_cast<int>(face->glyph->advance.x >> 6);
    }
    int pen_x = (icon.size_px - width) / 2;
    for (const char *c = text; *c != '\0'; ++c) {
        if (FT_Load_Char(face, static_cast<FT_ULong>(*c), FT_LOAD_RENDER) != 0) return false;
        draw_rendered_glyph(face->glyph, icon, pen_x, baseline);
        pen_x += static_cast<int>(face->glyph->advance.x >> 6);
    }
    return true;
}

// Appends `value` as `count` bytes, the most significant first (PNG's order) or the least (ICO's).
void put_bytes(std::vector<uint8_t> &out, uint32_t value, int count, bool big_endian) {
    for (int i = 0; i < count; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * (big_endian ? count - 1 - i : i))));
}

// Appends a PNG chunk with its length and CRC.
void put_chunk(std::vector<uint8_t> &out, const char *type, const std::vector<uint8_t> &data) {
    put_bytes(out, static_cast<uint32_t>(data.size()), 4, true);
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put_bytes(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))), 4, true);
}

// Encodes an icon's RGBA pixels as a PNG: unfiltered rows, deflated by zlib.
std::vector<uint8_t> encode_png(const IconPicture &icon) {
    const int row_bytes = icon.size_px * 4;
    std::vector<uint8_t> rows;
    for (int y = 0; y < icon.size_px; ++y) {
        rows.push_back(0);  // no filter
        rows.insert(rows.end(), icon.rgba.begin() + y * row_bytes, icon.rgba.begin() + (y + 1) * row_bytes);
    }
    uLongf packed_size = compressBound(static_cast<uLong>(rows.size()));
    std::vector<uint8_t> packed(packed_size);
    compress2(packed.data(), &packed_size, rows.data(), static_cast<uLong>(rows.size()), 9);
    packed.resize(packed_size);
    std::vector<uint8_t> header;
    put_bytes(header, static_cast<uint32_t>(icon.size_px), 4, true);
    put_bytes(header, static_cast<uint32_t>(icon.size_px), 4, true);
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    put_chunk(out, "IHDR", header);
    put_chunk(out, "IDAT", packed);
    put_chunk(out, "IEND", {});
    return out;
}

// Renders the whole icon at `size_px`; its pixels empty if FreeType fails.
IconPicture render_icon(FT_Face face, int size_px) {
    IconPicture icon = {size_px, std::vector<uint8_t>(static_cast<size_t>(size_px) * size_px * 4, 0)};
    const uint8_t navy[3] = {20, 33, 61};
    const uint8_t yellow[3] = {252, 163, 17};
    for (int y = 0; y < size_px; ++y) {
        for (int x = 0; x < size_px; ++x) {
            if (!inside_rounded_square(x, y, size_px)) continue;
            uint8_t *pixel = &icon.rgba[(y * size_px + x) * 4];
            bool bar = y >= at_size(100, size_px) && y < at_size(108, size_px) && x >= at_size(34, size_px) &&
                       x < at_size(94, size_px);
            for (int c = 0; c < 3; ++c) pixel[c] = bar ? yellow[c] : navy[c];
            pixel[3] = 255;
        }
    }
    if (!draw_icon_text(face, icon, "42", at_size(76, size_px), at_size(88, size_px))) icon.rgba.clear();
    return icon;
}

// The sizes a Windows icon holds, from the list's 16 pixels to Explorer's largest tiles.
const int windows_icon_sizes_px[] = {16, 20, 24, 32, 40, 48, 64, 96, 128, 256};

// The icon at every size of Windows's, as an .ico file of PNG pictures; empty if FreeType fails.
std::vector<uint8_t> encode_windows_icon(FT_Face face) {
    const int count = static_cast<int>(sizeof windows_icon_sizes_px / sizeof windows_icon_sizes_px[0]);
    std::vector<std::vector<uint8_t>> pictures;
    for (int size_px : windows_icon_sizes_px) {
        IconPicture icon = render_icon(face, size_px);
        if (icon.rgba.empty()) return {};
        pictures.push_back(encode_png(icon));
    }
    std::vector<uint8_t> out = {0, 0, 1, 0};  // reserved; an icon, not a cursor
    put_bytes(out, static_cast<uint32_t>(count), 2, false);
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(count);
    for (int k = 0; k < count; ++k) {
        const uint8_t side = static_cast<uint8_t>(windows_icon_sizes_px[k] % 256);  // 0 stands for 256
        out.insert(out.end(), {side, side, 0, 0, 1, 0, 32, 0});  // no palette, one plane, 32 bits a pixel
        put_bytes(out, static_cast<uint32_t>(pictures[k].size()), 4, false);
        put_bytes(out, offset, 4, false);
        offset += static_cast<uint32_t>(pictures[k].size());
    }
    for (const std::vector<uint8_t> &picture : pictures) out.insert(out.end(), picture.begin(), picture.end());
    return out;
}

// Writes bytes to a file; false on any failure.
bool write_file(const char *path, const std::vector<uint8_t> &bytes) {
    FILE *file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

// What make_font renders, by its first argument: the font (no option), the icon, or Windows's icon.
enum class Output { font, icon, windows_icon };

// The bytes of what `output` asks for, rendered from `face`; empty if FreeType fails.
std::vector<uint8_t> render(Output output, FT_Face face) {
    if (output == Output::icon) {
        IconPicture icon = render_icon(face, design_px);
        return icon.rgba.empty() ? std::vector<uint8_t>{} : encode_png(icon);
    }
    if (output == Output::windows_icon) return encode_windows_icon(face);
    // The space cell stays black: drawing a space blanks what lies under it.
    for (int code = first_code + 1; code <= last_code; ++code) {
        if (!render_cell(face, code)) return {};
    }
    return encode_bmp();
}

int main(int argc, char **argv) {
    const bool option = argc > 1 && (std::strcmp(argv[1], "--icon") == 0 || std::strcmp(argv[1], "--ico") == 0);
    const Output output = !option ? Output::font : std::strcmp(argv[1], "--icon") == 0 ? Output::icon : Output::windows_icon;
    int first = option ? 2 : 1;
    if (argc - first < 1 || argc - first > 2) {
        std::fprintf(stderr, "usage: make_font OUTPUT.bmp [FONT.ttf]\n       make_font --icon OUTPUT.png [FONT.ttf]\n"
                             "       make_font --ico OUTPUT.ico [FONT.ttf]\n");
        return 2;
    }
    const char *output_path = argv[first];
    const char *font_path = argc - first == 2 ? argv[first + 1] : default_font_path;
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, font_path, 0, &face) != 0) {
        std::fprintf(stderr, "make_font: cannot open the font %s\n", font_path);
        return 1;
    }
    std::vector<uint8_t> bytes = render(output, face);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (bytes.empty()) {
        std::fprintf(stderr, "make_font: FreeType could not render a character\n");
        return 1;
    }
    if (!write_file(output_path, bytes)) {
        std::fprintf(stderr, "make_font: cannot write %s\n", output_path);
        return 1;
    }
    return 0;
}
