// What the desktop's files offer beyond the platform's interface: the font
// decoded from bytes in memory, which start-up and the tests and the fuzzer
// hand it.
#pragma once

#include <SDL.h>

#include <cstddef>

// The font decoded from the bytes of the file `name` by SDL's BMP reader and
// converted to `format` (32 bits a pixel), once its header and picture pass
// the checks; null, and why on standard error, if they don't.
SDL_Surface *font_from_bytes(const char *name, const unsigned char *bytes, size_t count,
                             const SDL_PixelFormat *format);
