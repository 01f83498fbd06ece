// The process in the web build, run by Node or in a page's Web Worker: its
// name, its threads' stacks, its terminals. (The standard streams are
// posix_streams.cpp's, as on any POSIX system.)
#include <errno.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace {
const char* given_name = nullptr;
}  // namespace

void name_program(const char* name) { given_name = name; }

// The web build's program is PROGRAM.js.
const char* program_name() {
    if (given_name) return given_name;
    static char name[64];
    std::snprintf(name, sizeof name, "%s", program_invocation_short_name);
    char* js = std::strstr(name, ".js");
    if (js && js[3] == 0) *js = 0;
    return name;
}

// The web build starts no thread.
void set_thread_stack(std::size_t) {}

// The web build's streams all look like terminals: none is one.
bool is_terminal(int) { return false; }

bool console_is_own() { return false; }

bool can_start_threads() { return false; }

// The browser's files belong to one program at a time: no lock to take.
std::FILE* open_as_only_writer(const char* path, long* holder) {
    *holder = 0;
    return std::fopen(path, "a+b");
}

bool cut_open_file(std::FILE* f, long size) {
    return std::fflush(f) == 0 && ftruncate(fileno(f), size) == 0;
}

// The page stops a run by ending its worker: no interrupt reaches it.
void end_on_interrupt(const char*) {}
