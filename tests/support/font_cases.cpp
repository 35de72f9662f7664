#include "font_cases.hpp"

#include <fstream>
#include <iterator>

namespace {

// Appends `value` as `bytes` little-endian bytes.
void put_le(Bytes &out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

// A BMP of the given size and depth (8: grey palette, 16: 5-5-5, 24), whose
// pixels are the real font's where it has them and black elsewhere.
Bytes bmp_from_font(const Picture &font, int width, int height, int bits) {
    int row_bytes = (width * bits / 8 + 3) / 4 * 4;
    int palette_bytes = bits == 8 ? 256 * 4 : 0;
    Bytes out = "BM";
    put_le(out, 54 + palette_bytes + row_bytes * height, 4);
    put_le(out, 0, 4);
    put_le(out, 54 + palette_bytes, 4);
    for (uint32_t field : {40u, static_cast<uint32_t>(width), static_cast<uint32_t>(height)}) put_le(out, field, 4);
    put_le(out, 1, 2);
    put_le(out, bits, 2);
    for (uint32_t field : {0u, static_cast<uint32_t>(row_bytes * height), 2835u, 2835u, 0u, 0u}) put_le(out, field, 4);
    for (int level = 0; level < palette_bytes / 4; ++level) put_le(out, level * 0x010101u, 4);
    for (int y = height - 1; y >= 0; --y) {
        Bytes row;
        for (int x = 0; x < width; ++x) {
            uint32_t rgb = x < font.width && y < font.height ? font.at(x, y) : 0;
            uint32_t r = rgb >> 16, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
            if (bits == 8) put_le(row, g, 1);  // the font is grey: any channel is its level
            if (bits == 16) put_le(row, (r >> 3) << 10 | (g >> 3) << 5 | b >> 3, 2);
            if (bits == 24) put_le(row, rgb, 3);
        }
        row.resize(static_cast<size_t>(row_bytes), '\0');
        out += row;
    }
    return out;
}

// What a font may cost: the pixels a header may claim (32 MiB at 4 bytes a
// pixel), and the bytes of the file (those and 1 MiB more).
const int most_font_pixels = 8 << 20;
const int most_font_file_bytes = (32 << 20) + (1 << 20);

}  // namespace

Bytes real_font_bytes() {
    std::ifstream file("bigfont.bmp", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

Bytes with_field(Bytes file, int offset, uint32_t value, int bytes) {
    Bytes field;
    put_le(field, value, bytes);
    return file.replace(static_cast<size_t>(offset), static_cast<size_t>(bytes), field);
}

const std::vector<FontCase> &font_cases() {
    static const std::vector<FontCase> cases = {
        {"missing", nullptr, "Unable to load bigfont.bmp: ", false, false},
        {"empty", [](const Picture &) { return Bytes(); }, "Unable to load bigfont.bmp: ", false, false},
        {"truncated", [](const Picture &) { return real_font_bytes().substr(0, 5000); }, "Unable to load bigfont.bmp: ",
         false, false},
        {"not_a_bmp", [](const Picture &) { return Bytes("GIF89a, or rather not a picture at all\n"); },
         "Unable to load bigfont.bmp: ", false, false},
        {"only_the_digits", [](const Picture &f) { return bmp_from_font(f, 32, 32 * 26, 24); },
         "smaller than the 32x3040", true, false},
        {"narrower_than_a_cell", [](const Picture &f) { return bmp_from_font(f, 20, 3040, 24); },
         "smaller than the 32x3040", true, false},
        {"much_taller", [](const Picture &f) { return bmp_from_font(f, 32, 32 * 400, 24); }, "", true, true},
        {"eight_bit_palette", [](const Picture &f) { return bmp_from_font(f, 32, 3040, 8); }, "", true, true},
        {"sixteen_bit", [](const Picture &f) { return bmp_from_font(f, 32, 3040, 16); }, "", true, false},
        // A font's shape is free: it may be wide (only its first 32 columns are
        // drawn from), or hold cells no character reaches.
        {"wide", [](const Picture &f) { return bmp_from_font(f, 1000, 3040, 24); }, "", true, true},
        {"taller_than_any_glyph_reaches", [](const Picture &f) { return bmp_from_font(f, 32, 40000, 8); }, "", true, true},
        // What it may cost, from both sides: the pixels a header claims, and the file's bytes.
        {"largest_picture_accepted", [](const Picture &f) { return bmp_from_font(f, 256, most_font_pixels / 256, 8); },
         "", true, true},
        {"one_row_past_the_largest_picture",
         [](const Picture &f) { return bmp_from_font(f, 256, most_font_pixels / 256 + 1, 8); },
         "Unable to load bigfont.bmp: its header claims 256x32769 pixels, more than the 8388608 (32 MiB in the screen's"
         " format)", false, false},
        {"largest_file_accepted",
         [](const Picture &) { return real_font_bytes().append(most_font_file_bytes - real_font_bytes().size(), '\0'); },
         "", true, true},
        {"one_byte_past_the_largest_file",
         [](const Picture &) { return real_font_bytes().append(most_font_file_bytes + 1 - real_font_bytes().size(), '\0'); },
         "Unable to load bigfont.bmp: it is 34603009 bytes, more than the 34603008 a font file may have", false, false},
        // 48 MiB that SDL would allocate before finding the file too short.
        {"claims_4096_by_4096",
         [](const Picture &) { return with_field(with_field(real_font_bytes(), width_at, 4096, 4), height_at, 4096, 4); },
         "Unable to load bigfont.bmp: its header claims 4096x4096 pixels, more than the 8388608", false, false},
        // Crafted headers. The classic library accepts this height, and the
        // first frame drawn from what it makes of it crashes.
        {"height_minus_2_to_the_31", [](const Picture &) { return with_field(real_font_bytes(), height_at, 0x80000000u, 4); },
         "Unable to load bigfont.bmp: its header claims 32x-2147483648 pixels", false, false},
        // 12 GiB and half a minute to load under the compatibility layer.
        {"claims_65536_by_65536",
         [](const Picture &) { return with_field(with_field(real_font_bytes(), width_at, 65536, 4), height_at, 65536, 4); },
         "Unable to load bigfont.bmp: its header claims 65536x65536 pixels", false, false, FileKind::regular, true},
        // A negative width would make the classic library allocate for rows of tens of kilobytes.
        {"width_minus_100", [](const Picture &) { return with_field(real_font_bytes(), width_at, 0xFFFFFF9Cu, 4); },
         "Unable to load bigfont.bmp: its header claims -100x3040 pixels, which no picture has", false, false,
         FileKind::regular, true},
        {"pixels_at_offset_0", [](const Picture &) { return with_field(real_font_bytes(), pixel_offset_at, 0, 4); },
         "Unable to load bigfont.bmp: its header puts the pixels at byte 0", false, false},
        // Depths no BMP has, refused before SDL sees them: one library would
        // load this into a picture that draws nothing, the other refuse it.
        {"bits_per_pixel_65535", [](const Picture &) { return with_field(real_font_bytes(), bits_per_pixel_at, 65535, 2); },
         "Unable to load bigfont.bmp: its header claims 65535 bits a pixel, a depth no BMP has", false, false},
        // Kept by the classic library as 8 bits with no palette, which its
        // conversion to the screen's format would read through.
        {"bits_per_pixel_32776",
         [](const Picture &f) { return with_field(bmp_from_font(f, 32, 3040, 8), bits_per_pixel_at, 32776, 2); },
         "Unable to load bigfont.bmp: its header claims 32776 bits a pixel, a depth no BMP has", false, false},
        // Within the bound on pixels, but SDL would allocate 32 bytes for
        // each of them: 177 MB, where a font may take 32 MiB.
        {"bits_per_pixel_256_over_1824_columns",
         [](const Picture &) { return with_field(with_field(real_font_bytes(), width_at, 1824, 4), bits_per_pixel_at, 256, 2); },
         "Unable to load bigfont.bmp: its header claims 256 bits a pixel, a depth no BMP has", false, false},
        {"bits_per_pixel_2", [](const Picture &) { return with_field(real_font_bytes(), bits_per_pixel_at, 2, 2); },
         "Unable to load bigfont.bmp: ", false, false, FileKind::regular, false,
         "Unable to use bigfont.bmp: all its pixels are one colour"},
        {"one_colour", [](const Picture &) { return bmp_from_font(Picture(), 32, 3040, 24); },
         "Unable to use bigfont.bmp: all its pixels are one colour", false, false},
        // Not files to read: a FIFO would block start-up in open for ever.
        {"fifo", nullptr, "Unable to load bigfont.bmp: it is not a regular file", false, false, FileKind::fifo, true},
        {"directory", nullptr, "Unable to load bigfont.bmp: it is not a regular file", false, false, FileKind::directory},
    };
    return cases;
}
