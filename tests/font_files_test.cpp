// Damaged, missing and odd font files: the game starts, says what is wrong
// with the file, and plays a whole game without its text or with part of it.
#include "support/game_fixture.hpp"
#include "support/invariants.hpp"
#include "support/process.hpp"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>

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

struct FontCase {
    const char *name;
    std::function<Bytes(const Picture &)> contents;  // null: no file at all
    const char *message;  // what standard error must say, or "" for nothing
    bool draws_the_title;  // whether the title reads back exactly, cell by cell
};

void PrintTo(const FontCase &c, std::ostream *out) { *out << c.name; }

const FontCase font_cases[] = {
    {"missing", nullptr, "Unable to load bigfont.bmp: ", false},
    {"empty", [](const Picture &) { return Bytes(); }, "Unable to load bigfont.bmp: ", false},
    {"truncated", [](const Picture &) { return real_font_bytes().substr(0, 5000); }, "Unable to load bigfont.bmp: ",
     false},
    {"not_a_bmp", [](const Picture &) { return Bytes("GIF89a, or rather not a picture at all\n"); },
     "Unable to load bigfont.bmp: ", false},
    {"only_the_digits", [](const Picture &f) { return bmp_from_font(f, 32, 32 * 26, 24); },
     "smaller than the 32x3040", false},
    {"narrower_than_a_cell", [](const Picture &f) { return bmp_from_font(f, 20, 3040, 24); },
     "smaller than the 32x3040", false},
    {"much_taller", [](const Picture &f) { return bmp_from_font(f, 32, 32 * 400, 24); }, "", true},
    {"eight_bit_palette", [](const Picture &f) { return bmp_from_font(f, 32, 3040, 8); }, "", true},
    {"sixteen_bit", [](const Picture &f) { return bmp_from_font(f, 32, 3040, 16); }, "", false},
};

class FontFile : public GameTest, public ::testing::WithParamInterface<FontCase> {
protected:
    void SetUp() override {
        GameTest::SetUp();
        real_font = font;
        folder = make_temporary_directory();
        const FontCase &c = GetParam();
        if (c.contents) {
            std::ofstream(folder + "/bigfont.bmp", std::ios::binary) << c.contents(load_font_picture());
        }
    }
    void TearDown() override {
        if (font != real_font) SDL_FreeSurface(font);
        font = real_font;
        std::remove((folder + "/bigfont.bmp").c_str());
        rmdir(folder.c_str());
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
    if (*GetParam().message == '\0') {
        EXPECT_EQ(said, "");
        EXPECT_NE(font, nullptr);
    } else {
        EXPECT_NE(said.find(GetParam().message), std::string::npos) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
    }
    frame(500);
    EXPECT_EQ(text_at(0, 2, 20) == "Plumvelderquisbanoth", GetParam().draws_the_title);
    InvariantChecker checker;
    int32_t now_ms = 1000;
    for (int32_t key : {key_space, int32_t{'7'}, key_backspace}) frame(now_ms += 10, key);
    while (game.phase == Phase::Playing) {
        checker.before_frame(now_ms += 10);
        frame(now_ms);
        ASSERT_EQ(checker.after_frame(), "");
    }
    frame(now_ms += 10, key_space);
    frame(now_ms += 1000);
    EXPECT_EQ(game.phase, Phase::Playing) << "restarted";
}

INSTANTIATE_TEST_SUITE_P(Cases, FontFile, ::testing::ValuesIn(font_cases),
                         [](const ::testing::TestParamInfo<FontCase> &info) { return std::string(info.param.name); });

TEST(FontFileOfTheRealBinary, DamagedFontIsNamedAndTheGameRunsOn) {
    std::string folder = make_temporary_directory();
    std::ofstream(folder + "/bigfont.bmp", std::ios::binary) << "BM but nothing more";
    ChildProcess game(GAME_BINARY, folder, {{"SDL_VIDEODRIVER", "dummy"}});
    ASSERT_TRUE(game.wait_for_stderr("\n", 10000));
    EXPECT_EQ(game.stderr_text().rfind("Unable to load bigfont.bmp: ", 0), 0u) << game.stderr_text();
    EXPECT_EQ(game.wait_for_exit(300), -1) << "still running";
    std::remove((folder + "/bigfont.bmp").c_str());
    rmdir(folder.c_str());
}

}  // namespace
