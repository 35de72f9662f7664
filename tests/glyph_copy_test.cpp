// The page's glyph copy, held to SDL's own blit: for each case a glyph is
// drawn by SDL_UpperBlit onto one screen and by the page's copy onto another
// that starts the same, and every word of the two must agree. The page's
// screen is memory of exactly its size, so a copy that strays past it trips
// AddressSanitizer in the sanitizer build.
#include "support/game_fixture.hpp"

#include <vector>

namespace {

struct GlyphCase {
    const char *name;
    int font_width_px, font_cells;  // the font: one column of cells, maybe narrower than one
    int x, y, index;                // the glyph drawn and where
    int words_drawn;                // how many of the screen's words it covers
};

void PrintTo(const GlyphCase &c, std::ostream *out) { *out << c.name; }

const GlyphCase glyph_cases[] = {
    {"whole_in_the_middle", 32, 95, 304, 240, 17, 1024},
    {"half_off_the_left", 32, 95, -16, 240, 17, 512},
    {"half_off_the_right", 32, 95, 624, 240, 17, 512},
    {"half_off_the_top", 32, 95, 304, -16, 17, 512},
    {"half_off_the_bottom", 32, 95, 304, 464, 17, 512},
    {"across_the_top_left_corner", 32, 95, -16, -16, 17, 256},
    {"across_the_bottom_right_corner", 32, 95, 624, 464, 94, 256},
    {"wholly_off_the_left", 32, 95, -32, 240, 17, 0},
    {"wholly_off_the_bottom", 32, 95, 304, 480, 17, 0},
    {"the_last_cell", 32, 95, 0, 0, 94, 1024},
    {"a_character_past_the_font", 32, 95, 304, 240, 95, 0},
    {"a_character_before_the_font", 32, 95, 304, 240, -1, 0},
    {"the_last_cell_of_a_short_font", 32, 26, 304, 240, 25, 1024},
    {"a_character_past_a_short_font", 32, 26, 304, 240, 30, 0},
    {"a_font_narrower_than_a_cell", 20, 95, 304, 240, 17, 640},
    {"a_narrow_font_across_the_right_edge", 20, 95, 630, 464, 17, 160},
    {"a_font_shorter_than_a_cell", 32, 0, 304, 240, 0, 512},
};

// A font picture of the case's size, in the screen's format without an alpha
// channel, so that SDL's blit copies it unchanged. Each word is different (its
// row and column, which fit in the colour bits of any font here: 12 and 5), so
// a copy from any other cell, row or column shows, and none is the background.
SDL_Surface *patterned_font(const GlyphCase &c) {
    int height_px = c.font_cells > 0 ? c.font_cells * cell_px : cell_px / 2;
    SDL_Surface *font_picture = SDL_CreateRGBSurface(SDL_SWSURFACE, c.font_width_px, height_px, 32, 0x00FF0000,
                                                     0x0000FF00, 0x000000FF, 0);
    if (font_picture == nullptr) return nullptr;
    for (int y = 0; y < font_picture->h; ++y) {
        for (int x = 0; x < font_picture->w; ++x) plane_of(font_picture).words[y * font_picture->pitch / 4 + x] =
            static_cast<uint32_t>(y) << 5 | static_cast<uint32_t>(x);
    }
    return font_picture;
}

class GlyphCopy : public GameTest, public ::testing::WithParamInterface<GlyphCase> {};

TEST_P(GlyphCopy, CopiesWhatSdlsBlitCopies) {
    const GlyphCase &c = GetParam();
    SDL_Surface *font_picture = patterned_font(c);
    SDL_Surface *blitted = SDL_CreateRGBSurface(SDL_SWSURFACE, screen_width_px, screen_height_px, 32, 0x00FF0000,
                                                0x0000FF00, 0x000000FF, 0);
    ASSERT_NE(font_picture, nullptr);
    ASSERT_NE(blitted, nullptr);
    ASSERT_EQ(blitted->pitch, screen_width_px * 4);
    const uint32_t background = 0x00ABCDEF;
    SDL_FillRect(blitted, nullptr, background);
    std::vector<uint32_t> copied(screen_width_px * screen_height_px, background);
    SDL_Rect source = {0, static_cast<Sint16>(c.index * cell_px), cell_px, cell_px};
    SDL_Rect destination = {static_cast<Sint16>(c.x), static_cast<Sint16>(c.y), cell_px, cell_px};
    SDL_UpperBlit(font_picture, &source, blitted, &destination);
    copy_glyph(plane_of(font_picture), {copied.data(), screen_width_px, screen_height_px, screen_width_px}, c.x, c.y,
               c.index);
    int differing = 0, drawn = 0;
    for (size_t k = 0; k < copied.size(); ++k) {
        differing += copied[k] != plane_of(blitted).words[k];
        drawn += copied[k] != background;
    }
    EXPECT_EQ(differing, 0) << "words where the copy and SDL's blit differ";
    EXPECT_EQ(drawn, c.words_drawn);
    SDL_FreeSurface(blitted);
    SDL_FreeSurface(font_picture);
}

INSTANTIATE_TEST_SUITE_P(Cases, GlyphCopy, ::testing::ValuesIn(glyph_cases),
                         [](const ::testing::TestParamInfo<GlyphCase> &info) { return std::string(info.param.name); });

}  // namespace
