// The standard streams on POSIX systems: the same calls on Linux and other
// POSIX systems and in the web build, whose C library is POSIX too.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace {

// A background job looks for the foreground ten times a second.
const int background_retry_us = 100000;

int messages = 2;  // standard error as the program's messages reach it

// Takes the part of a text that was written back out of a regular file, so
// that a line cut by a full disk or a size limit leaves the file whole.
void take_back(int fd, std::size_t part) {
    struct stat st;
    if (part == 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
    off_t end = lseek(fd, 0, SEEK_CUR);
    if (end >= (off_t)part && ftruncate(fd, end - (off_t)part) == 0)
        lseek(fd, end - (off_t)part, SEEK_SET);
}

}  // namespace

bool write_all(int fd, const char* text, std::size_t n) {
    std::size_t written = 0;
    while (written < n) {
        ssize_t done = write(fd, text + written, n - written);
        if (done > 0) {
            written += (std::size_t)done;
        } else if (done < 0 && errno == EAGAIN) {
            pollfd p = {fd, POLLOUT, 0};  // a non-blocking stream: wait until it drains
            poll(&p, 1, -1);
        } else if (!(done < 0 && errno == EINTR)) {
            take_back(fd, written);
            return false;
        }
    }
    return true;
}

void fail_writes_past_size_limits() { signal(SIGXFSZ, SIG_IGN); }

void read_terminal_in_background() { signal(SIGTTIN, SIG_IGN); }

int read_byte(int fd, char* byte) {
    for (;;) {
        ssize_t n = read(fd, byte, 1);
        if (n >= 0) return (int)n;
        if (errno == EAGAIN) {  // a non-blocking stream: wait until input is there
            pollfd p = {fd, POLLIN, 0};
            poll(&p, 1, -1);
        } else if (errno == EIO && tcgetpgrp(fd) != getpgrp()) {
            // A background job's read of its terminal: again once in the foreground.
            usleep(background_retry_us);
        } else if (errno != EINTR) {
            return -1;
        }
    }
}

bool hold_stream(int fd) {
    if (fcntl(fd, F_GETFD) != -1) return true;
    open("/dev/null", O_RDWR);  // takes the lowest free number: fd
    return false;
}

void keep_message_stream() {
    int own = fcntl(2, F_DUPFD_CLOEXEC, 3);
    if (own >= 0) messages = own;
}

int message_stream() { return messages; }

void quiet_library_messages(bool quiet) {
    if (messages == 2) return;  // no descriptor of our own: nothing is hidden
    if (!quiet) {
        dup2(messages, 2);
        return;
    }
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    dup2(null, 2);
    close(null);
}

bool can_write_now(int fd) {
    // A pipe is writable while it has a free page: more than any line needs.
    pollfd p = {fd, POLLOUT, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLOUT);
}

void binary_stream(int) {}
