// The operating system's part on Linux and other POSIX systems.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "platform/platform.h"

const char* program_name() { return program_invocation_short_name; }

bool write_all(int fd, const char* text, std::size_t n) {
    while (n > 0) {
        ssize_t done = write(fd, text, n);
        if (done > 0) {
            text += done;
            n -= (std::size_t)done;
        } else if (done < 0 && errno == EAGAIN) {
            pollfd p = {fd, POLLOUT, 0};  // a non-blocking stream: wait until it drains
            poll(&p, 1, -1);
        } else if (!(done < 0 && errno == EINTR)) {
            return false;
        }
    }
    return true;
}

int read_byte(int fd, char* byte) {
    for (;;) {
        ssize_t n = read(fd, byte, 1);
        if (n >= 0) return (int)n;
        if (errno != EINTR) return -1;
    }
}

bool hold_stream(int fd) {
    if (fcntl(fd, F_GETFD) != -1) return true;
    open("/dev/null", O_RDWR);  // takes the lowest free number: fd
    return false;
}

bool is_terminal(int fd) { return isatty(fd) == 1; }
