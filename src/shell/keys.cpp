// Translation of key symbols through the key table.
#include "keys.hpp"

int32_t translate_key(int32_t symbol) {
    for (const KeyMapping &mapping : key_table) {
        if (mapping.symbol == symbol) return mapping.key;
    }
    return no_key;
}
