// The standard streams on POSIX systems: the same calls on Linux and other
// POSIX systems and in the web build, whose C library is POSIX too.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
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

// Whether parent, the parent of a member of our process group, is in
// another group of our session: a shell that can bring the group to the
// foreground.
bool is_job_control_parent(pid_t parent) {
    pid_t group = getpgid(parent);
    return group != -1 && group != getpgrp() && getsid(parent) == getsid(0);
}

// A process group is orphaned when no member has a parent in another group
// of the same session: no shell will ever bring it to the foreground, so a
// background read of the terminal fails for good. The members are found in
// /proc; where there is none, our own parent decides.
bool group_is_orphaned() {
    DIR* procs = opendir("/proc");
    if (!procs) return !is_job_control_parent(getppid());
    bool orphaned = true;
    while (dirent* entry = readdir(procs)) {
        char path[300], stat_line[600];
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
        std::snprintf(path, sizeof path, "/proc/%s/stat", entry->d_name);
        int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        ssize_t n = read(fd, stat_line, sizeof stat_line - 1);
        close(fd);
        if (n <= 0) continue;
        stat_line[n] = 0;
        // "pid (name) state ppid pgrp ...": the name may hold spaces and parentheses.
        const char* after_name = std::strrchr(stat_line, ')');
        int parent = 0, group = 0;
        char state = 0;
        if (!after_name || std::sscanf(after_name + 1, " %c %d %d", &state, &parent, &group) != 3)
            continue;
        bool gone = state == 'Z' || state == 'X';  // a member that has exited counts for nothing
        if (!gone && group == getpgrp() && is_job_control_parent(parent)) {
            orphaned = false;
            break;
        }
    }
    closedir(procs);
    return orphaned;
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

bool write_message(int fd, const char* text, std::size_t n) {
    sigset_t pipe_signal, before, pending;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &before);
    sigpending(&pending);
    bool was_pending = sigismember(&pending, SIGPIPE);
    bool ok = write_all(fd, text, n);
    sigpending(&pending);
    if (!was_pending && sigismember(&pending, SIGPIPE)) {  // raised by this write: taken here
        timespec now = {0, 0};
        sigtimedwait(&pipe_signal, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return ok;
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
            // A background job's read of its terminal: again once in the
            // foreground, unless no shell can ever bring it there.
            if (group_is_orphaned()) return 0;
            usleep(background_retry_us);
        } else if (errno != EINTR) {
            return -1;
        }
    }
}

std::FILE* create_file(const char* path) { return std::fopen(path, "wb"); }
void remove_file(const char* path) { std::remove(path); }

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
