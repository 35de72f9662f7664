// Damaged, missing and odd font files: the game starts, says what is wrong
// with the file, and plays a whole game without its text or with part of it.
#include "support/game_fixture.hpp"
#include "support/invariants.hpp"
#include "support/process.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

namespace {

using Bytes = std::string;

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

Bytes real_font_bytes() {
    std::ifstream file("bigfont.bmp", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

// `file` with the header field of `bytes` bytes at `offset` overwritten.
Bytes with_field(Bytes file, int offset, uint32_t value, int bytes) {
    Bytes field;
    put_le(field, value, bytes);
    return file.replace(static_cast<size_t>(offset), static_cast<size_t>(bytes), field);
}

// Where the BMP headers keep the fields that crafted files change.
const int pixel_offset_at = 10;
const int width_at = 18;
const int height_at = 22;
const int bits_per_pixel_at = 28;

// What a font may cost: the pixels a header may claim (32 MiB at 4 bytes a
// pixel), and the bytes of the file (those and 1 MiB more).
const int most_font_pixels = 8 << 20;
const int most_font_file_bytes = (32 << 20) + (1 << 20);

// What stands under the font's name.
enum class FileKind { regular, fifo, directory };

struct FontCase {
    const char *name;
    std::function<Bytes(const Picture &)> contents;  // null: no file at all, or one of another kind
    const char *message;  // what standard error must say, or "" for nothing
    bool keeps_the_font;  // whether the game draws from it, rather than playing without text
    bool draws_the_title;  // whether the title reads back exactly, cell by cell
    FileKind kind = FileKind::regular;
    // Met only by the real binary, in a child bounded in time and memory: if
    // the game regressed, this file would hang or exhaust the process that loads it.
    bool only_in_a_child = false;
    // What standard error says instead under the compatibility layer, where it differs.
    const char *message_over_sdl2 = nullptr;
};

void PrintTo(const FontCase &c, std::ostream *out) { *out << c.name; }

const FontCase font_cases[] = {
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
    // Depths that one library loads into a picture that draws nothing and
    // the other refuses.
    {"bits_per_pixel_65535", [](const Picture &) { return with_field(real_font_bytes(), bits_per_pixel_at, 65535, 2); },
     "Unable to use bigfont.bmp: it loads as 32x3040 pixels of 255 bits", false, false, FileKind::regular, false,
     "Unable to load bigfont.bmp: "},
    {"bits_per_pixel_2", [](const Picture &) { return with_field(real_font_bytes(), bits_per_pixel_at, 2, 2); },
     "Unable to load bigfont.bmp: ", false, false, FileKind::regular, false,
     "Unable to use bigfont.bmp: all its pixels are one colour"},
    {"one_colour", [](const Picture &) { return bmp_from_font(Picture(), 32, 3040, 24); },
     "Unable to use bigfont.bmp: all its pixels are one colour", false, false},
    // Not files to read: a FIFO would block start-up in open for ever.
    {"fifo", nullptr, "Unable to load bigfont.bmp: it is not a regular file", false, false, FileKind::fifo, true},
    {"directory", nullptr, "Unable to load bigfont.bmp: it is not a regular file", false, false, FileKind::directory},
};

// Lays the case's file, or its FIFO or folder, under the font's name in `folder`.
void lay_font_file(const FontCase &c, const std::string &folder) {
    std::string path = folder + "/bigfont.bmp";
    if (c.kind == FileKind::fifo) {
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    }
    if (c.kind == FileKind::directory) {
        ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    }
    if (c.contents) std::ofstream(path, std::ios::binary) << c.contents(load_font_picture());
}

// Removes what lay_font_file laid, and the folder.
void remove_font_file(const std::string &folder) {
    std::string path = folder + "/bigfont.bmp";
    if (std::remove(path.c_str()) != 0) rmdir(path.c_str());
    rmdir(folder.c_str());
}

// Whether SDL 1.2 is the compatibility layer over SDL2, which tells itself
// apart by patch levels from 50 on; the game run by a test uses the same.
bool over_sdl2() {
    return SDL_Linked_Version()->patch >= 50;
}

// What standard error must say for the case, under the SDL in use.
const char *expected_message(const FontCase &c) {
    return over_sdl2() && c.message_over_sdl2 != nullptr ? c.message_over_sdl2 : c.message;
}

// Expects `said` to be the case's one line on standard error, or nothing.
void expect_its_line(const FontCase &c, const std::string &said) {
    if (*expected_message(c) == '\0') {
        EXPECT_EQ(said, "");
        return;
    }
    EXPECT_NE(said.find(expected_message(c)), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
}

class FontFile : public GameTest, public ::testing::WithParamInterface<FontCase> {
protected:
    void SetUp() override {
        GameTest::SetUp();
        real_font = font;
        folder = make_temporary_directory();
        lay_font_file(GetParam(), folder);
    }
    void TearDown() override {
        if (font != real_font) SDL_FreeSurface(font);
        font = real_font;
        remove_font_file(folder);
    }

    // Loads the font as start-up does, from the case's folder; gives what it said.
    std::string load_in_folder() {
        char previous[4096];
        EXPECT_NE(getcwd(previous, sizeof previous), nullptr);
        EXPECT_EQ(chdir(folder.c_str()), 0);
        ::testing::internal::CaptureStderr();
        load_font();
        std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(chdir(previous), 0);
        return said;
    }

    SDL_Surface *real_font = nullptr;
    std::string folder;
};

TEST_P(FontFile, GameStartsSaysWhatIsWrongAndPlaysAWholeGame) {
    std::string said = load_in_folder();
    expect_its_line(GetParam(), said);
    EXPECT_EQ(font != nullptr, GetParam().keeps_the_font);
    frame(500);
    EXPECT_EQ(text_at(0, 2, 20) == "Plumvelderquisbanoth", GetParam().draws_the_title);
    InvariantChecker checker;
    int32_t now_ms = 1000;
    for (int32_t key : {key_space, int32_t{'7'}, key_backspace}) frame(now_ms += 10, key);
    while (game.phase == Phase::Playing) {
        checker.before_frame(now_ms += 50);  // a whole game in a few hundred frames, each checked
        frame(now_ms);
        ASSERT_EQ(checker.after_frame(), "");
    }
    frame(now_ms += 10, key_space);
    frame(now_ms += 1000);
    EXPECT_EQ(game.phase, Phase::Playing) << "restarted";
}

// The cases that are safe to meet in the test's own process.
std::vector<FontCase> in_process_cases() {
    std::vector<FontCase> cases;
    for (const FontCase &c : font_cases) {
        if (!c.only_in_a_child) cases.push_back(c);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, FontFile, ::testing::ValuesIn(in_process_cases()),
                         [](const ::testing::TestParamInfo<FontCase> &info) { return std::string(info.param.name); });

// Runs the real binary under a cap on its address space: a font that made it
// allocate without bound then fails fast instead of filling the machine.
// (Not under AddressSanitizer, which reserves terabytes of address space.)
std::string capped_game_script(const std::string &folder) {
    std::string script = folder + "/capped-game.sh";
#if defined(__SANITIZE_ADDRESS__)
    const char *cap = "";
#else
    const char *cap = "ulimit -v 524288\n";  // KiB: 512 MiB, twenty times what the game takes
#endif
    std::ofstream(script) << "#!/bin/sh\n" << cap << "exec '" GAME_BINARY "'\n";
    chmod(script.c_str(), 0700);
    return script;
}

class FontFileInAChild : public ::testing::TestWithParam<FontCase> {};

TEST_P(FontFileInAChild, RealBinarySaysWhatIsWrongPromptlyAndRunsOn) {
    std::string folder = make_temporary_directory();
    lay_font_file(GetParam(), folder);
    std::string script = capped_game_script(folder);
    {
        ChildProcess game(script, folder, {{"SDL_VIDEODRIVER", "dummy"}});
        if (*expected_message(GetParam()) != '\0') {
            EXPECT_TRUE(game.wait_for_stderr("\n", 10000)) << "its line, in time";
        }
        EXPECT_TRUE(game.wait_for_cpu_time(30, 10000)) << "still running, not crashed: " << game.stderr_text();
        expect_its_line(GetParam(), game.stderr_text());
    }
    std::remove(script.c_str());
    remove_font_file(folder);
}

INSTANTIATE_TEST_SUITE_P(Cases, FontFileInAChild, ::testing::ValuesIn(font_cases),
                         [](const ::testing::TestParamInfo<FontCase> &info) { return std::string(info.param.name); });

// The font is checked and decoded from one reading of one open file. While
// the font is loaded again and again, a thread swaps two files under its
// name as fast as it can (a hard link renamed over it, so the name always
// holds one whole file): the real font, and one that the checks refuse but
// SDL would decode all the same (its pixels said to start at byte 0, so
// every glyph would come out shifted). Each load must give the real font or
// no font, never the refused file.
class FontFileSwapped : public GameTest {};

TEST_F(FontFileSwapped, FileSwappedInWhileTheFontLoadsIsNeverDecoded) {
    const int loads = 1000;
    SDL_Surface *real_font = font;
    const Picture real = picture_of_surface(real_font);
    std::string folder = make_temporary_directory();
    std::ofstream(folder + "/real", std::ios::binary) << real_font_bytes();
    std::ofstream(folder + "/refused", std::ios::binary) << with_field(real_font_bytes(), pixel_offset_at, 0, 4);
    ASSERT_EQ(link((folder + "/real").c_str(), (folder + "/bigfont.bmp").c_str()), 0);
    std::atomic<bool> swapping{true};
    std::thread swapper([&] {
        std::string name = folder + "/bigfont.bmp", next = folder + "/next";
        for (int k = 0; swapping; ++k) {
            // A link renamed over another link of the same file stays: remove it first.
            unlink(next.c_str());
            if (link((folder + (k % 2 == 0 ? "/real" : "/refused")).c_str(), next.c_str()) == 0) {
                rename(next.c_str(), name.c_str());
            }
        }
    });
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    int real_loads = 0, refusals = 0, others = 0;
    ::testing::internal::CaptureStderr();
    for (int k = 0; k < loads; ++k) {
        load_font();
        if (font == nullptr) {
            ++refusals;
        } else {
            ++(picture_of_surface(font).rgb == real.rgb ? real_loads : others);
            SDL_FreeSurface(font);
        }
    }
    ::testing::internal::GetCapturedStderr();
    swapping = false;
    swapper.join();
    font = real_font;
    EXPECT_EQ(chdir(previous), 0);
    EXPECT_EQ(others, 0) << "fonts decoded from a file that was not the one checked";
    EXPECT_GT(real_loads, 0) << "the swaps left the real font no chance: the test proves nothing";
    EXPECT_GT(refusals, 0) << "the swaps never put the refused file in place: the test proves nothing";
    for (const char *name : {"/real", "/refused", "/bigfont.bmp", "/next"}) std::remove((folder + name).c_str());
    rmdir(folder.c_str());
}

TEST(FontFileOfTheRealBinary, DamagedFontIsNamedAndTheGameRunsOn) {
    std::string folder = make_temporary_directory();
    std::ofstream(folder + "/bigfont.bmp", std::ios::binary) << "BM but nothing more";
    ChildProcess game(GAME_BINARY, folder, {{"SDL_VIDEODRIVER", "dummy"}});
    ASSERT_TRUE(game.wait_for_stderr("\n", 10000));
    EXPECT_EQ(game.stderr_text().rfind("Unable to load bigfont.bmp: ", 0), 0u) << game.stderr_text();
    EXPECT_TRUE(game.wait_for_cpu_time(30, 10000)) << "still running";
    std::remove((folder + "/bigfont.bmp").c_str());
    rmdir(folder.c_str());
}

}  // namespace
