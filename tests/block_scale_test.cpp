// The picture scaled into a window a whole number of times its size, as the
// shell presents it where the SDL underneath can't scale: every pixel a crisp
// block of its own, and only the rows that changed since the last present
// scaled and sent. Every plane is memory of exactly its size, so a loop that
// strays past one trips AddressSanitizer in the sanitizer build.
#include "support/game_fixture.hpp"

#include "shell/pixels.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A plane of words in memory of its own, `width_px` by `height_px`, every word `word`.
struct OwnedPlane {
    OwnedPlane(int32_t width_px, int32_t height_px, uint32_t word = 0)
        : words(static_cast<size_t>(width_px) * height_px, word), plane{words.data(), width_px, height_px, width_px} {}
    uint32_t at(int32_t x, int32_t y) const { return words[static_cast<size_t>(y) * plane.pitch_words + x]; }
    std::vector<uint32_t> words;
    PixelPlane plane;
};

// A 640x480 picture whose every word differs (its row and its column), so that a word from anywhere else shows.
OwnedPlane patterned_picture() {
    OwnedPlane picture(screen_width_px, screen_height_px);
    for (int32_t y = 0; y < screen_height_px; ++y) {
        for (int32_t x = 0; x < screen_width_px; ++x) picture.words[y * screen_width_px + x] = 0xFF000000u | y << 10 | x;
    }
    return picture;
}

// The first pixel of `window` that is not the pixel of `picture` under it at `scale`, as text; "" if none.
std::string first_stray_pixel(const OwnedPlane &window, const PixelPlane &picture, int32_t scale) {
    for (int32_t y = 0; y < window.plane.height_px; ++y) {
        for (int32_t x = 0; x < window.plane.width_px; ++x) {
            const uint32_t wanted = picture.words[(y / scale) * picture.pitch_words + x / scale];
            if (window.at(x, y) != wanted) {
                return "window pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is not picture pixel (" +
                       std::to_string(x / scale) + ", " + std::to_string(y / scale) + ")";
            }
        }
    }
    return "";
}

TEST(BlockScale, EveryPixelBecomesABlockOfItsOwnAtEachScale) {
    const OwnedPlane picture = patterned_picture();
    for (int32_t scale : {2, 3, 4, 8}) {
        OwnedPlane window(screen_width_px * scale, screen_height_px * scale);
        scale_band(picture.plane, window.plane, scale, {0, screen_height_px});
        EXPECT_EQ(first_stray_pixel(window, picture.plane, scale), "") << "at scale " << scale;
    }
}

TEST(BlockScale, ABandWritesItsOwnBlocksAndNoOtherRow) {
    const OwnedPlane picture = patterned_picture();
    const uint32_t untouched = 0x12345678u;
    const int32_t scale = 3;
    OwnedPlane window(screen_width_px * scale, screen_height_px * scale, untouched);
    const RowBand band = {240, 32};
    scale_band(picture.plane, window.plane, scale, band);
    for (int32_t y = 0; y < window.plane.height_px; ++y) {
        const bool in_band = y >= band.first_row * scale && y < (band.first_row + band.row_count) * scale;
        for (int32_t x = 0; x < window.plane.width_px; x += 7) {
            const uint32_t wanted = in_band ? picture.at(x / scale, y / scale) : untouched;
            ASSERT_EQ(window.at(x, y), wanted) << "window pixel (" << x << ", " << y << ")";
        }
    }
}

// Rows changed in a picture that the window showed, and the bands a present must send.
struct ChangeCase {
    const char *name;
    std::vector<int32_t> rows_changed;
    std::vector<RowBand> bands;
};

void PrintTo(const ChangeCase &c, std::ostream *out) { *out << c.name; }

const ChangeCase change_cases[] = {
    {"nothing", {}, {}},
    {"one_row", {100}, {{100, 1}}},
    {"a_cell_band", [] { std::vector<int32_t> rows; for (int32_t y = 240; y < 272; ++y) rows.push_back(y); return rows; }(),
     {{240, 32}}},
    {"the_first_and_the_last_row", {0, 479}, {{0, 1}, {479, 1}}},
    {"two_bands_a_row_apart", {10, 11, 13, 14, 15}, {{10, 2}, {13, 3}}},
    {"every_other_row", [] { std::vector<int32_t> rows; for (int32_t y = 0; y < 480; y += 2) rows.push_back(y); return rows; }(),
     [] { std::vector<RowBand> bands; for (int32_t y = 0; y < 480; y += 2) bands.push_back({y, 1}); return bands; }()},
    {"every_row", [] { std::vector<int32_t> rows; for (int32_t y = 0; y < 480; ++y) rows.push_back(y); return rows; }(),
     {{0, 480}}},
};

class ChangedBands : public ::testing::TestWithParam<ChangeCase> {};

// The bands are exactly the runs of changed rows; the window's copy of the
// picture then equals it, and a second present finds nothing to send.
TEST_P(ChangedBands, AreTheRunsOfRowsThatChangedAndNoMore) {
    const ChangeCase &c = GetParam();
    OwnedPlane picture = patterned_picture();
    OwnedPlane shown = patterned_picture();
    // One word of each row changed, at a column that differs from row to row.
    for (int32_t y : c.rows_changed) picture.words[y * screen_width_px + (y * 37) % screen_width_px] ^= 0x00FFFFFFu;
    std::vector<RowBand> bands((screen_height_px + 1) / 2);
    const int32_t count = take_changed_bands(picture.plane, shown.plane, bands.data());
    ASSERT_EQ(count, static_cast<int32_t>(c.bands.size()));
    for (int32_t k = 0; k < count; ++k) {
        EXPECT_EQ(bands[k].first_row, c.bands[k].first_row) << "band " << k;
        EXPECT_EQ(bands[k].row_count, c.bands[k].row_count) << "band " << k;
    }
    EXPECT_EQ(shown.words, picture.words) << "the window's copy has taken every changed row";
    EXPECT_EQ(take_changed_bands(picture.plane, shown.plane, bands.data()), 0) << "nothing left to send";
}

INSTANTIATE_TEST_SUITE_P(Cases, ChangedBands, ::testing::ValuesIn(change_cases),
                         [](const ::testing::TestParamInfo<ChangeCase> &info) { return std::string(info.param.name); });

class ScaledPresents : public GameTest {};

// A game played through the real frame routine, the shell's picture after
// each frame presented as the shell presents it into a window twice its
// size: the bands of what changed alone, scaled. After every present the
// window must show the whole picture, in blocks, with nothing stale.
TEST_F(ScaledPresents, WindowShowsEveryFrameWholeFromItsChangesAlone) {
    const int32_t scale = 2;
    OwnedPlane shown(screen_width_px, screen_height_px);
    OwnedPlane window(screen_width_px * scale, screen_height_px * scale);
    std::vector<RowBand> bands((screen_height_px + 1) / 2);
    int32_t frames_with_changes = 0;
    auto present = [&](int32_t now_ms) {
        const PixelPlane picture = plane_of(screen);
        const int32_t count = take_changed_bands(picture, shown.plane, bands.data());
        for (int32_t k = 0; k < count; ++k) scale_band(picture, window.plane, scale, bands[k]);
        frames_with_changes += count > 0;
        ASSERT_EQ(first_stray_pixel(window, picture, scale), "") << "after the frame at " << now_ms << " ms";
    };
    int32_t now_ms = 1000;
    frame(now_ms);
    present(now_ms);
    start_game(now_ms += 10);
    present(now_ms);
    // Digits arrive and the row slides in; a wrong digit, then backspace.
    for (int32_t k = 0; k < 300; ++k) {
        const int32_t key = k == 150 ? (arrivals[0] == '1' ? '2' : '1') : k == 200 ? key_backspace : no_key;
        frame(now_ms += 10, key);
        present(now_ms);
    }
    EXPECT_GT(frames_with_changes, 30) << "digits arrived and the row slid: frames changed";
}

}  // namespace
