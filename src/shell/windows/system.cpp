// The system's part on Windows.
#include "shell/system.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Whether the open `file` may be read: a regular file of at most `most_bytes`
// bytes, its size in `size`; says why not on standard error.
bool may_be_read(const char *path, FILE *file, int64_t most_bytes, int64_t &size) {
    struct _stat64 status;
    if (_fstat64(_fileno(file), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) {
        std::fprintf(stderr, "Unable to load %s: it is not a regular file\n", path);
        return false;
    }
    size = status.st_size;
    if (size <= most_bytes) return true;
    std::fprintf(stderr, "Unable to load %s: it is %lld bytes, more than the %lld a font file may have\n", path,
                 static_cast<long long>(size), static_cast<long long>(most_bytes));
    return false;
}

}  // namespace

void open_missing_standard_streams() {
    // A Windows program's standard streams are handles, not the numbers 0 to
    // 2 that the next opened file would take: nothing to guard.
}

unsigned char *read_font_file(const char *path, int64_t most_bytes, size_t &count) {
    // Opened once: what is checked is what SDL reads.
    FILE *file = std::fopen(path, "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "Unable to load %s: %s\n", path, std::strerror(errno));
        return nullptr;
    }
    int64_t size = 0;
    unsigned char *bytes = nullptr;
    if (may_be_read(path, file, most_bytes, size)) {
        // One byte more than the file has, so that an empty file has a buffer too.
        bytes = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(size) + 1));
        if (bytes == nullptr) std::fprintf(stderr, "Unable to load %s: no memory for its %lld bytes\n", path,
                                           static_cast<long long>(size));
        if (bytes != nullptr) count = std::fread(bytes, 1, static_cast<size_t>(size), file);
    }
    std::fclose(file);
    return bytes;
}

void set_environment_variable(const char *name, const char *value) {
    _putenv_s(name, value);
}

void remove_environment_variable(const char *name) {
    // An empty value removes the variable on Windows.
    _putenv_s(name, "");
}
