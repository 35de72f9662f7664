// Which keys the page hands the game: the page asks before SDL hears a key,
// and leaves every other key to the browser.
#include "shell/keys.hpp"

#include <emscripten.h>

// Whether the game uses the key with this symbol: one of the key table's, or the quit key.
extern "C" EMSCRIPTEN_KEEPALIVE int key_is_the_games(int32_t symbol) {
    return translate_key(symbol) != no_key || symbol == quit_symbol;
}
