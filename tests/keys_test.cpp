// Which key symbols reach the game, and as what.
#include "shell/keys.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct KeyCase {
    int32_t symbol;
    int32_t expected_key;
};

void PrintTo(const KeyCase &c, std::ostream *out) { *out << c.symbol << " -> " << c.expected_key; }

class KeyTable : public ::testing::TestWithParam<KeyCase> {};

std::string symbol_name(const ::testing::TestParamInfo<KeyCase> &info) {
    int32_t symbol = info.param.symbol;
    return symbol < 0 ? "symbol_minus" + std::to_string(-symbol) : "symbol_" + std::to_string(symbol);
}

TEST_P(KeyTable, TranslatesSymbol) {
    EXPECT_EQ(translate_key(GetParam().symbol), GetParam().expected_key) << "symbol " << GetParam().symbol;
}

// What every key a player can use must give, written out here as the rules
// state it rather than taken from the game's own table. The numbers are the
// browser's SDL's for Page Up, Page Down, Right, Left, Down, Up and keypad
// Enter (docs/design.md, "The keys").
const KeyCase mapped_keys[] = {
    {SDLK_BACKSPACE, 8}, {SDLK_SPACE, 32},
    {SDLK_0, '0'}, {SDLK_KP0, '0'}, {SDLK_MINUS, '0'}, {1112, '0'},
    {SDLK_1, '1'}, {SDLK_KP1, '1'}, {SDLK_HASH, '1'},
    {SDLK_2, '2'}, {SDLK_KP2, '2'}, {1105, '2'},
    {SDLK_3, '3'}, {SDLK_KP3, '3'}, {1102, '3'},
    {SDLK_4, '4'}, {SDLK_KP4, '4'}, {1104, '4'},
    {SDLK_5, '5'}, {SDLK_KP5, '5'}, {SDLK_CLEAR, '5'},
    {SDLK_6, '6'}, {SDLK_KP6, '6'}, {1103, '6'},
    {SDLK_7, '7'}, {SDLK_KP7, '7'}, {SDLK_DOLLAR, '7'},
    {SDLK_8, '8'}, {SDLK_KP8, '8'}, {1106, '8'},
    {SDLK_9, '9'}, {SDLK_KP9, '9'}, {1099, '9'},
};
INSTANTIATE_TEST_SUITE_P(Mapped, KeyTable, ::testing::ValuesIn(mapped_keys), symbol_name);

bool is_expected_symbol(int32_t symbol) {
    return std::any_of(std::begin(mapped_keys), std::end(mapped_keys),
                       [=](const KeyCase &c) { return c.symbol == symbol; });
}

// The symbols one below and one above each of the game's keys that are not keys themselves.
std::vector<KeyCase> neighbours_of_the_table() {
    std::vector<KeyCase> neighbours;
    for (const KeyMapping &mapping : key_table) {
        for (int32_t symbol : {mapping.symbol - 1, mapping.symbol + 1}) {
            bool listed = std::any_of(neighbours.begin(), neighbours.end(),
                                      [=](const KeyCase &c) { return c.symbol == symbol; });
            if (!is_expected_symbol(symbol) && !listed) neighbours.push_back({symbol, no_key});
        }
    }
    return neighbours;
}
INSTANTIATE_TEST_SUITE_P(Neighbours, KeyTable, ::testing::ValuesIn(neighbours_of_the_table()), symbol_name);

// Keys a player might hit by mistake, and the symbols between the bare numbers.
const KeyCase unmapped_keys[] = {
    {1100, -1}, {1101, -1}, {1107, -1}, {1108, -1}, {1109, -1}, {1110, -1}, {1111, -1},
    {SDLK_a, -1}, {SDLK_z, -1}, {SDLK_RETURN, -1}, {SDLK_TAB, -1}, {SDLK_ESCAPE, -1},
    {SDLK_KP_PERIOD, -1}, {SDLK_KP_DIVIDE, -1}, {SDLK_KP_MULTIPLY, -1}, {SDLK_KP_MINUS, -1},
    {SDLK_KP_PLUS, -1}, {SDLK_KP_ENTER, -1}, {SDLK_KP_EQUALS, -1},
    {SDLK_NUMLOCK, -1}, {SDLK_CAPSLOCK, -1}, {SDLK_SCROLLOCK, -1},
    {SDLK_EXCLAIM, -1}, {SDLK_PLUS, -1}, {SDLK_DELETE, -1}, {SDLK_UNKNOWN, -1}, {-1, -1},
};
INSTANTIATE_TEST_SUITE_P(Unmapped, KeyTable, ::testing::ValuesIn(unmapped_keys), symbol_name);

// The game's table holds exactly the keys above: none missing, none extra, none twice.
TEST(KeyTableContents, HoldsEveryExpectedSymbolOnce) {
    std::vector<int32_t> table_symbols;
    for (const KeyMapping &mapping : key_table) table_symbols.push_back(mapping.symbol);
    std::vector<int32_t> expected_symbols;
    for (const KeyCase &c : mapped_keys) expected_symbols.push_back(c.symbol);
    std::sort(table_symbols.begin(), table_symbols.end());
    std::sort(expected_symbols.begin(), expected_symbols.end());
    EXPECT_EQ(table_symbols, expected_symbols);
}

}  // namespace
