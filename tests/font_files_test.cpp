// Damaged, missing and odd font files: the game starts, says what is wrong
// with the file, and plays a whole game without its text or with part of it.
#include "support/font_cases.hpp"
#include "support/game_fixture.hpp"
#include "support/invariants.hpp"
#include "support/process.hpp"

#include "shell/platform.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

// How GoogleTest names a case (found next to FontCase, outside this file's own namespace).
void PrintTo(const FontCase &c, std::ostream *out) { *out << c.name; }

namespace {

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

// What standard error must say for the case, under the SDL in use.
const char *expected_message(const FontCase &c) {
    return runs_on_sdl2(getpid()) && c.message_over_sdl2 != nullptr ? c.message_over_sdl2 : c.message;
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
    ASSERT_EQ(game.phase, Phase::Playing) << "space started a game, whose every frame is checked below";
    // A whole game in a few hundred frames, each checked; a game still going
    // after ten minutes will never end.
    for (const int32_t give_up_ms = now_ms + 600000; game.phase == Phase::Playing;) {
        ASSERT_LT(now_ms, give_up_ms) << "the game never ended";
        checker.before_frame(now_ms += 50);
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
    for (const FontCase &c : font_cases()) {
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

INSTANTIATE_TEST_SUITE_P(Cases, FontFileInAChild, ::testing::ValuesIn(font_cases()),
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
