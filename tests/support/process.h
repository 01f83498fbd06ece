// Runs a program as a child process, as a user would from a console: with a
// chosen standard input, its standard output and error read through pipes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// nonblocking_pipe: a pipe whose reading end is non-blocking (O_NONBLOCK), as
// some tools hand it over.
enum class input { closed, dev_null, pipe, nonblocking_pipe };

// Where the child's standard output goes: a pipe read by the test, a file, or
// nowhere (closed). A pipe with room >= 0 is 4096 bytes with all but room of
// them taken by filler beforehand, so the child's writes block once it has
// written room bytes; the filler never shows in child::output.
struct output {
    enum kind { pipe, file, closed } to = pipe;
    std::string path;  // for file
    int room = -1;
};

struct child {
    pid_t pid = -1;
    int in = -1;  // write end of its standard input, when input::pipe
    int out = -1, err = -1;
    std::string output;  // standard output read so far
    std::string errors;  // standard error read so far
    size_t filler = 0;   // bytes of filler still to drop from the output
};

// Starts path with the arguments and the environment of this process less
// DISPLAY and WAYLAND_DISPLAY, and with the NAME=value entries of env in place
// of the variables of those names (an entry "-NAME" removes NAME instead).
child start(const std::string& path, const std::vector<std::string>& args, input in,
            const std::vector<std::string>& env = {}, const output& out = {});

// Waits until the child's main thread is blocked in system call number nr on
// file descriptor fd (any, when fd is -1); false after timeout_ms.
bool wait_until_blocked(const child& c, long nr, int fd, int timeout_ms);

// Waits until a thread of the child other than its main thread is blocked in
// system call number nr; false after timeout_ms.
bool wait_until_other_thread_blocked(const child& c, long nr, int timeout_ms);

// Holds the child's main thread (with ptrace, so its other threads run on)
// right after its write to file descriptor fd of a text that starts with
// text: the thread stays stopped at that system call's return, reading its
// output meanwhile; false after timeout_ms.
bool hold_after_write(child& c, int fd, const std::string& text, int timeout_ms);

// Holds the child's main thread, held already, at its next call of the
// program's function named symbol (as the linker names it), with a
// breakpoint: the thread stays there for good. False where this CPU's
// breakpoint is not known here, or after timeout_ms.
bool hold_at_next_call(child& c, const std::string& program, const std::string& symbol,
                       int timeout_ms);

// Lets the held main thread go on.
void release_main_thread(child& c);

// Reads the child's output until it contains text; false after timeout_ms.
bool read_until(child& c, const std::string& text, int timeout_ms);

// The same for its standard error.
bool read_errors_until(child& c, const std::string& text, int timeout_ms);

// Writes to the child's standard input, reading its output meanwhile; stops
// early when the child no longer reads.
void send(child& c, const std::string& text);

// Ends the child's standard input, or stops reading its standard output.
void close_input(child& c);
void close_output(child& c);

// Reads everything until the child exits; returns its wait status, or -1 (and
// kills it) when it has not ended after timeout_ms. With stalled, standard
// output is left unread until the child has exited.
int finish(child& c, int timeout_ms, bool stalled = false);

// The exit code of a wait status of a child that exited normally, else -1.
int exit_code(int status);

// The whole transcript of a program as it ran without a display.
std::string transcript(const std::string& program);

// Path of a program built by this project.
std::string program_path(const std::string& program);
