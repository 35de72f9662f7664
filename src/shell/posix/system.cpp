// The system's part on POSIX systems (Linux, and the browser's runtime).
#include "shell/system.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

void open_missing_standard_streams() {
    // Left closed, the numbers 0 to 2 would go to the next files opened, the
    // connection to the display among them, and a warning meant for standard
    // error would be written into that. Going upward, each open below takes
    // the number that is missing, since the lower ones are open by then.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) open("/dev/null", O_RDWR);
    }
}

void let_writes_to_closed_pipes_fail() {
    // The X server that goes away while the game draws leaves a socket with
    // no reader: the write must fail, so that Xlib reports the lost display
    // and the game ends with status 1, not killed by the signal halfway
    // through a frame. The same for a line printed into a pipe nobody reads.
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
