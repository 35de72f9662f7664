// The system's part on Windows.
#include "shell/system.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void open_missing_standard_streams() {
    // A Windows program's standard streams are handles, not the numbers 0 to
    // 2 that the next opened file would take: nothing to guard.
}

unsigned char *read_font_file(const char *path, int64_t most_bytes, size_t &count) {
    FILE *file = std::fopen(path, "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "Unable to load %s: %s\n", path, std::strerror(errno));
        return nullptr;
    }
    // Read up to one byte more than a font may have, to tell a file that has more.
    const size_t most = static_cast<size_t>(most_bytes);
    auto *bytes = static_cast<unsigned char *>(std::malloc(most + 1));
    count = bytes != nullptr ? std::fread(bytes, 1, most + 1, file) : 0;
    std::fclose(file);
    if (bytes != nullptr && count <= most) return bytes;
    std::fprintf(stderr, "Unable to load %s: it is larger than the %lld bytes a font file may have, or there is no"
                 " memory for it\n", path, static_cast<long long>(most_bytes));
    std::free(bytes);
    return nullptr;
}

void set_environment_variable(const char *name, const char *value) {
    _putenv_s(name, value);
}

void remove_environment_variable(const char *name) {
    // An empty value removes the variable on Windows.
    _putenv_s(name, "");
}
