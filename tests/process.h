// Runs a program as a child process, as a user would from a console: with a
// chosen standard input, its standard output and error read through pipes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

enum class input { closed, dev_null, pipe };

struct child {
    pid_t pid = -1;
    int in = -1;  // write end of its standard input, when input::pipe
    int out = -1, err = -1;
    std::string output;  // standard output read so far
    std::string errors;  // standard error read so far
};

// Starts path with the arguments and the environment of this process less
// DISPLAY and WAYLAND_DISPLAY, plus the NAME=value entries of env. Its
// standard output goes to a pipe, or to the file out_path names.
child start(const std::string& path, const std::vector<std::string>& args, input in,
            const std::vector<std::string>& env = {}, const std::string& out_path = "");

// Reads the child's output until it contains text; false after timeout_ms.
bool read_until(child& c, const std::string& text, int timeout_ms);

// Writes to the child's standard input, reading its output meanwhile; stops
// early when the child no longer reads.
void send(child& c, const std::string& text);

// Ends the child's standard input, or stops reading its standard output.
void close_input(child& c);
void close_output(child& c);

// Reads everything until the child exits; returns its wait status, or -1 (and
// kills it) when it has not ended after timeout_ms.
int finish(child& c, int timeout_ms);

// The exit code of a wait status of a child that exited normally, else -1.
int exit_code(int status);

// The whole transcript of a program as it ran without a display.
std::string transcript(const std::string& program);

// Path of a program built by this project.
std::string program_path(const std::string& program);
