// The font files that the tests meet: damaged, crafted, odd, and the limits
// of what a font may cost, from both sides. The font tests load each one; the
// font fuzzer starts from them.
#pragma once

#include "screen_reader.hpp"

#include "shell/desktop/bmp_layout.hpp"  // where the fields that crafted files change lie

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using Bytes = std::string;

// The committed font's bytes, read from bigfont.bmp in the working directory.
Bytes real_font_bytes();

// `file` with the header field of `bytes` bytes at `offset` overwritten.
Bytes with_field(Bytes file, int offset, uint32_t value, int bytes);


// What stands under the font's name.
enum class FileKind { regular, fifo, directory };

struct FontCase {
    const char *name;
    std::function<Bytes(const Picture &)> contents;  // null: no file at all, or one of another kind
    const char *message;  // what standard error must say, or "" for nothing
    bool keeps_the_font;  // whether the game draws from it, rather than playing without text
    bool draws_the_title;  // whether the title reads back exactly, cell by cell
    FileKind kind = FileKind::regular;
    // Met only by the real binary, in a child bounded in time and memory: if
    // the game regressed, this file would hang or exhaust the process that loads it.
    bool only_in_a_child = false;
    // What standard error says instead under the compatibility layer, where it differs.
    const char *message_over_sdl2 = nullptr;
};

// Every case, in the order the tests name them.
const std::vector<FontCase> &font_cases();
