// What the game does about surroundings it did not expect: standard streams
// closed when it starts. A player with a display and a terminal sees none of this.
#include "shell.hpp"

#include <cerrno>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

void open_missing_standard_streams() {
#ifndef _WIN32
    // Left closed, the numbers 0 to 2 would go to the next files opened, the
    // connection to the display among them, and a warning meant for standard
    // error would be written into that. Going upward, each open below takes
    // the number that is missing, since the lower ones are open by then.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) open("/dev/null", O_RDWR);
    }
#endif
}
