// The process on Linux and other POSIX systems: its name, its threads'
// stacks, its terminals. (The standard streams are posix_streams.cpp's.)
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <cstdio>

#include "platform/platform.h"

namespace {
const char* given_name = nullptr;
}  // namespace

const char* program_name() { return given_name ? given_name : program_invocation_short_name; }
void name_program(const char* name) { given_name = name; }

void set_thread_stack(std::size_t bytes) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return;
    if (pthread_attr_setstacksize(&attr, bytes) == 0) pthread_setattr_default_np(&attr);
    pthread_attr_destroy(&attr);
}

bool is_terminal(int fd) { return isatty(fd) == 1; }

bool console_is_own() { return false; }

bool can_start_threads() { return true; }

std::FILE* open_as_only_writer(const char* path, long* holder) {
    *holder = 0;
    std::FILE* f = std::fopen(path, "a+b");
    if (!f) return nullptr;
    // A lock of the whole file, held by this process for as long as it has
    // the file open (and closes no other descriptor of it).
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (fcntl(fileno(f), F_SETLK, &whole) == 0) return f;
    int why = errno;
    struct flock held = {};
    held.l_type = F_WRLCK;
    held.l_whence = SEEK_SET;
    *holder = fcntl(fileno(f), F_GETLK, &held) == 0 && held.l_type != F_UNLCK ? held.l_pid : -1;
    std::fclose(f);
    errno = why;
    return nullptr;
}

bool cut_open_file(std::FILE* f, long size) {
    return std::fflush(f) == 0 && ftruncate(fileno(f), size) == 0;
}

namespace {
const char* interrupt_message = "";
void interrupted(int) {
    ssize_t n = write(2, interrupt_message, strlen(interrupt_message));
    (void)n;  // nothing more can be done
    _exit(130);
}
}  // namespace

void end_on_interrupt(const char* message) {
    interrupt_message = message;
    struct sigaction a = {};
    a.sa_handler = interrupted;
    sigemptyset(&a.sa_mask);
    sigaction(SIGINT, &a, nullptr);
}
