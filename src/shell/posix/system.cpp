// The system's part on POSIX systems (Linux, and the browser's runtime).
#include "shell/system.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

void open_missing_standard_streams() {
    // Left closed, a number would go to the next file opened, the display's connection
    // among them; going upward, each open takes the number missing (docs/robustness.md).
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) open("/dev/null", O_RDWR);
    }
}

void let_writes_to_closed_pipes_fail() {
    // A lost X server's socket, or a pipe nobody reads: the write fails, and Xlib
    // reports the lost display (status 1) instead of the signal killing the game mid-frame.
    signal(SIGPIPE, SIG_IGN);
}

struct OpenFile {
    int fd;
};

OpenFile *open_for_reading(const char *path) {
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    return fd >= 0 ? new OpenFile{fd} : nullptr;
}

int64_t regular_file_size(OpenFile *file) {
    struct stat status;
    if (fstat(file->fd, &status) != 0 || !S_ISREG(status.st_mode)) return -1;
    return status.st_size;
}

size_t read_bytes(OpenFile *file, unsigned char *bytes, size_t count) {
    size_t done = 0;
    while (done < count) {
        ssize_t got = read(file->fd, bytes + done, count - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

void close_file(OpenFile *file) {
    close(file->fd);
    delete file;
}

void set_environment_variable(const char *name, const char *value) {
    setenv(name, value, 1);
}

void remove_environment_variable(const char *name) {
    unsetenv(name);
}
