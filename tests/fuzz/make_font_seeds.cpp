// Writes the font fuzzer's first inputs into the folder named on the command
// line: the committed font (read from bigfont.bmp in the working directory)
// and every crafted or damaged file that the font tests meet, one file each.
#include "support/font_cases.hpp"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Seeds are kept to the size the fuzzer reads of an input: it mutates a few
// bytes at a time, and the files beyond that (the limits on a font's cost,
// tested by the font tests) would only slow every run of it down.
const size_t largest_seed_bytes = 1 << 20;

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_font_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const Bytes committed = real_font_bytes();
    if (committed.empty()) {
        std::fprintf(stderr, "make_font_seeds: no bigfont.bmp in the working directory\n");
        return 1;
    }
    std::ofstream(folder + "/committed_font", std::ios::binary) << committed;
    const Picture font = load_font_picture();
    for (const FontCase &c : font_cases()) {
        if (!c.contents) continue;
        Bytes bytes = c.contents(font);
        if (bytes.size() <= largest_seed_bytes) std::ofstream(folder + "/" + c.name, std::ios::binary) << bytes;
    }
    return 0;
}
