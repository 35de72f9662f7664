// The game's colours and its font on a screen of 10 bits a channel: the
// 2-10-10-10 screen that the classic library gives the game on an X server of
// depth 30, where SDL 1.2's own mapping turns every colour into 0. The game
// converts them itself, and they must come out as the screen shows them.
#include "support/game_fixture.hpp"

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
    EXPECT_FALSE(has_8_bit_channels(format));
    EXPECT_EQ(word_in_format(format, 0xFF000000u), 0u) << "the game's own word is red there";
    EXPECT_EQ(word_in_format(format, 0xFFFFFFFFu), 0x3FFFFFFFu);
    EXPECT_TRUE(has_8_bit_channels(screen->format)) << "the headless screen is the usual one";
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

}  // namespace
