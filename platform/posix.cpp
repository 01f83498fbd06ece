// The process on Linux and other POSIX systems: its name, its threads'
// stacks, its terminals. (The standard streams are posix_streams.cpp's.)
#include <errno.h>
#include <pthread.h>
#include <unistd.h>

#include "platform/platform.h"

const char* program_name() { return program_invocation_short_name; }

void set_thread_stack(std::size_t bytes) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return;
    if (pthread_attr_setstacksize(&attr, bytes) == 0) pthread_setattr_default_np(&attr);
    pthread_attr_destroy(&attr);
}

bool is_terminal(int fd) { return isatty(fd) == 1; }

bool can_start_threads() { return true; }
