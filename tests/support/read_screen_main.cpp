// read_screen: the tests' screen reader as a command, for pictures taken
// outside this process (the browser test's canvas).
//
//   read_screen FONT.bmp PICTURE.rgb WIDTH HEIGHT X Y COUNT [X Y COUNT ...]
//
// PICTURE.rgb holds WIDTH x HEIGHT raw 8-bit RGB triples. Prints, one line per
// query, the COUNT cells read rightward from (X, Y): '?' for a cell that
// matches no character of the font.
#include "screen_reader.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

int main(int argc, char **argv) {
    if (argc < 8 || (argc - 5) % 3 != 0) {
        std::fprintf(stderr, "usage: read_screen FONT.bmp PICTURE.rgb WIDTH HEIGHT X Y COUNT [X Y COUNT ...]\n");
        return 2;
    }
    try {
        ScreenReader reader(load_font_picture(argv[1]));
        std::ifstream file(argv[2], std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
        Picture picture = picture_from_rgb_bytes(std::atoi(argv[3]), std::atoi(argv[4]), bytes);
        for (int query = 5; query + 2 < argc; query += 3) {
            std::string text = reader.read_text(picture, std::atoi(argv[query]), std::atoi(argv[query + 1]),
                                                std::atoi(argv[query + 2]));
            std::printf("%s\n", text.c_str());
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "read_screen: %s\n", error.what());
        return 1;
    }
    return 0;
}
