// The game's colours and its font on a screen of 10 bits a channel: the
// 2-10-10-10 screen that the classic library gives the game on an X server of
// depth 30, where SDL 1.2's own mapping turns every colour into 0. The game
// converts them itself, and they must come out as the screen shows them.
#include "support/font_cases.hpp"
#include "support/game_fixture.hpp"

#include "shell/desktop/desktop.hpp"

namespace {

const Uint32 ten_bit_red = 0x3FF00000, ten_bit_green = 0x000FFC00, ten_bit_blue = 0x000003FF;

// A channel of a 2-10-10-10 word, back in 8 bits, rounded.
uint32_t channel_in_8_bits(uint32_t word, int shift) {
    return ((word >> shift & 0x3FF) * 255 + 511) / 1023;
}

// The format of that screen, written out as the classic library makes it.
// Written by hand, not asked of SDL: the compatibility layer makes no such
// surfaces (it hands back 8 bits a channel instead), and the game's
// conversion must hold whichever library it runs on.
SDL_PixelFormat ten_bit_format() {
    SDL_PixelFormat format{};
    format.BitsPerPixel = 32;
    format.BytesPerPixel = 4;
    format.Rshift = 20;
    format.Gshift = 10;
    format.Bshift = 0;
    format.Rmask = ten_bit_red;
    format.Gmask = ten_bit_green;
    format.Bmask = ten_bit_blue;
    return format;
}

class TenBitScreen : public GameTest {
protected:
    SDL_PixelFormat ten_bit = ten_bit_format();
    SDL_PixelFormat *const format = &ten_bit;
};

TEST_F(TenBitScreen, BlackIsBlackAndWhiteIsWhite) {
    EXPECT_FALSE(is_in_the_games_format(format));
    EXPECT_EQ(word_in_format(format, 0xFF000000u), 0u) << "the game's own word is red there";
    EXPECT_EQ(word_in_format(format, 0xFFFFFFFFu), 0x3FFFFFFFu);
    EXPECT_TRUE(is_in_the_games_format(screen->format)) << "the headless screen is the usual one";
    EXPECT_EQ(word_in_format(screen->format, 0xFF000000u) & 0xFFFFFF, 0u);
}

TEST_F(TenBitScreen, FontCopiedIntoItShowsEveryGreyOfTheFont) {
    SDL_Surface *loaded = SDL_LoadBMP("bigfont.bmp");
    ASSERT_NE(loaded, nullptr);
    SDL_Surface *copy = copy_in_format(loaded, format);
    SDL_FreeSurface(loaded);
    ASSERT_NE(copy, nullptr);
    const Picture expected = load_font_picture();
    ASSERT_EQ(copy->w, expected.width);
    ASSERT_EQ(copy->h, expected.height);
    int wrong = 0;
    for (int y = 0; y < copy->h; ++y) {
        const Uint32 *row = reinterpret_cast<const Uint32 *>(static_cast<const Uint8 *>(copy->pixels) + y * copy->pitch);
        for (int x = 0; x < copy->w; ++x) {
            uint32_t rgb = channel_in_8_bits(row[x], 20) << 16 | channel_in_8_bits(row[x], 10) << 8 |
                           channel_in_8_bits(row[x], 0);
            wrong += rgb != expected.at(x, y);
        }
    }
    SDL_FreeSurface(copy);
    EXPECT_EQ(wrong, 0) << "pixels whose colour changed on the way";
}

TEST_F(TenBitScreen, PixelBeyondItsPicturesPaletteIsBlack) {
    SDL_Surface *indexed = SDL_CreateRGBSurface(SDL_SWSURFACE, 2, 1, 8, 0, 0, 0, 0);
    ASSERT_NE(indexed, nullptr);
    SDL_Color white = {255, 255, 255, 0};
    SDL_SetColors(indexed, &white, 0, 1);
    SDL_SetColors(indexed, &white, 200, 1);  // left over past the end of the palette below
    indexed->format->palette->ncolors = 16;  // as a damaged file's palette of 16 colours
    static_cast<Uint8 *>(indexed->pixels)[0] = 0;
    static_cast<Uint8 *>(indexed->pixels)[1] = 200;
    SDL_Surface *copy = copy_in_format(indexed, format);
    indexed->format->palette->ncolors = 256;
    SDL_FreeSurface(indexed);
    ASSERT_NE(copy, nullptr);
    const Uint32 *words = static_cast<const Uint32 *>(copy->pixels);
    EXPECT_EQ(words[0], 0x3FFFFFFFu);
    EXPECT_EQ(words[1], 0u);
    SDL_FreeSurface(copy);
}

// The 32-bit formats whose channels are not the game's 0xAARRGGBB: ten bits a
// channel, and eight bits a channel in the other order (blue, green, red from
// the top), which some X servers and drivers give.
struct FormatCase {
    const char *name;
    int shifts[3];  // red, green, blue
    int bits;       // a channel
};

void PrintTo(const FormatCase &c, std::ostream *out) { *out << c.name; }

const FormatCase format_cases[] = {
    {"ten_bit", {20, 10, 0}, 10},
    {"bgr", {0, 8, 16}, 8},
};

// The format of the case, written out by hand as SDL makes it (see ten_bit_format).
SDL_PixelFormat format_of(const FormatCase &c) {
    SDL_PixelFormat format{};
    format.BitsPerPixel = 32;
    format.BytesPerPixel = 4;
    Uint32 *masks[] = {&format.Rmask, &format.Gmask, &format.Bmask};
    Uint8 *shifts[] = {&format.Rshift, &format.Gshift, &format.Bshift};
    for (int k = 0; k < 3; ++k) {
        *masks[k] = ((1u << c.bits) - 1) << c.shifts[k];
        *shifts[k] = static_cast<Uint8>(c.shifts[k]);
    }
    return format;
}

// The 0xRRGGBB colour that `word` shows in `format`, each channel back in 8 bits, rounded.
uint32_t colour_shown(uint32_t word, const SDL_PixelFormat &format) {
    uint32_t colour = 0;
    for (Uint32 mask : {format.Rmask, format.Gmask, format.Bmask}) {
        int shift = 0;
        while ((mask >> shift & 1) == 0) ++shift;
        uint32_t most = mask >> shift;
        colour = colour << 8 | (((word & mask) >> shift) * 255 + most / 2) / most;
    }
    return colour;
}

class OtherFormat : public GameTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(OtherFormat, FontDecodedIntoItShowsEveryGreyOfTheFont) {
    const SDL_PixelFormat format = format_of(GetParam());
    EXPECT_FALSE(is_in_the_games_format(&format)) << "the game's own words would show other colours there";
    const Bytes file = real_font_bytes();
    SDL_Surface *decoded = font_from_bytes("bigfont.bmp", reinterpret_cast<const unsigned char *>(file.data()),
                                           file.size(), &format);
    ASSERT_NE(decoded, nullptr);
    ASSERT_EQ(decoded->format->BytesPerPixel, 4) << "converted to the format asked for";
    const Picture expected = load_font_picture();
    ASSERT_EQ(decoded->w, expected.width);
    ASSERT_EQ(decoded->h, expected.height);
    int wrong = 0;
    for (int y = 0; y < decoded->h; ++y) {
        for (int x = 0; x < decoded->w; ++x) {
            wrong += colour_shown(plane_of(decoded).words[y * decoded->pitch / 4 + x], format) != expected.at(x, y);
        }
    }
    SDL_FreeSurface(decoded);
    EXPECT_EQ(wrong, 0) << "pixels whose colour changed on the way";
}

INSTANTIATE_TEST_SUITE_P(Cases, OtherFormat, ::testing::ValuesIn(format_cases),
                         [](const ::testing::TestParamInfo<FormatCase> &info) { return std::string(info.param.name); });

// The fill on a screen of 8 bits a channel in the other order: every colour
// through the screen's masks, not the game's 0xAARRGGBB word as it stands.
TEST_F(OtherFormat, FillOnABgrScreenShowsTheColourAsked) {
    SDL_Surface *bgr_screen = SDL_CreateRGBSurface(SDL_SWSURFACE, screen_width_px, screen_height_px, 32, 0x000000FF,
                                                   0x0000FF00, 0x00FF0000, 0);
    ASSERT_NE(bgr_screen, nullptr);
    ASSERT_EQ(bgr_screen->format->Rmask, 0x000000FFu) << "SDL made the screen asked for";
    SDL_Surface *const window_screen = screen;
    screen = bgr_screen;
    for (uint32_t colour : {0xFF123456u, 0xFFFF0000u, 0xFF0000FFu, 0xFF000000u}) {
        fill_rect(0, 0, screen_width_px, screen_height_px, colour);
        EXPECT_EQ(colour_shown(plane_of(bgr_screen).words[0], *bgr_screen->format), colour & 0xFFFFFF) << std::hex
                                                                                                       << colour;
    }
    screen = window_screen;
    SDL_FreeSurface(bgr_screen);
}

}  // namespace
