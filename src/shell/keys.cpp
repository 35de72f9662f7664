// Translation of key symbols through the key table.
#include "keys.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

int32_t translate_key(int32_t symbol) {
    for (const KeyMapping &mapping : key_table) {
        if (mapping.symbol == symbol) return mapping.key;
    }
    return no_key;
}

#ifdef __EMSCRIPTEN__
// Whether the game uses the key with this symbol: one of the key table's, or
// the quit key. The page asks before SDL hears a key, and leaves every
// other key to the browser.
extern "C" EMSCRIPTEN_KEEPALIVE int key_is_the_games(int32_t symbol) {
    return translate_key(symbol) != no_key || symbol == quit_symbol;
}
#endif
