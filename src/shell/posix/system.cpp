// The system's part on POSIX systems (Linux, and the browser's runtime).
#include "shell/system.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Reads `count` bytes from `fd` into `bytes`; how many it could.
size_t read_whole(int fd, unsigned char *bytes, size_t count) {
    size_t done = 0;
    while (done < count) {
        ssize_t got = read(fd, bytes + done, count - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

// Whether the open file `fd` may be read: a regular file of at most
// `most_bytes` bytes, its size in `size`; says why not on standard error.
bool may_be_read(const char *path, int fd, int64_t most_bytes, off_t &size) {
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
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
    // Left closed, the numbers 0 to 2 would go to the next files opened, the
    // connection to the display among them, and a warning meant for standard
    // error would be written into that. Going upward, each open below takes
    // the number that is missing, since the lower ones are open by then.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) open("/dev/null", O_RDWR);
    }
}

unsigned char *read_font_file(const char *path, int64_t most_bytes, size_t &count) {
    // Opened without waiting, so that a FIFO or a terminal under the font's
    // name can't block start-up; and only once: what is checked is what SDL
    // reads, so a file swapped in meanwhile is never loaded.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "Unable to load %s: %s\n", path, std::strerror(errno));
        return nullptr;
    }
    off_t size = 0;
    unsigned char *bytes = nullptr;
    if (may_be_read(path, fd, most_bytes, size)) {
        // One byte more than the file has, so that an empty file has a buffer too.
        bytes = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(size) + 1));
        if (bytes == nullptr) std::fprintf(stderr, "Unable to load %s: no memory for its %lld bytes\n", path,
                                           static_cast<long long>(size));
        if (bytes != nullptr) count = read_whole(fd, bytes, static_cast<size_t>(size));
    }
    close(fd);
    return bytes;
}

void set_environment_variable(const char *name, const char *value) {
    setenv(name, value, 1);
}

void remove_environment_variable(const char *name) {
    unsetenv(name);
}
