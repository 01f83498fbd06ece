// What the programs need from the operating system, in one small form for
// POSIX systems and for Windows: the program's name, whole writes, the
// standard streams, one byte of input.
#pragma once

#include <cstddef>
#include <cstdio>

// The program's name as the user typed it: no folder, no ".exe"; in UTF-8,
// whatever characters it has. Or the name given to name_program, which a
// program that runs another's search takes (pursuit run PROGRAM), so that
// the window and its files carry that program's name; name must live as
// long as the process.
const char* program_name();
void name_program(const char* name);

// Opens the file at path (UTF-8) to write bytes into, as fopen(path, "wb")
// does, or removes it; on Windows through the wide calls, so that any name
// is taken, whatever the code page.
std::FILE* create_file(const char* path);
void remove_file(const char* path);

// Writes n bytes of text to file descriptor fd, retrying interrupted and
// partial writes; returns false when they could not all be written. Then, in
// a regular file, no part of the text stays: the file ends where it did.
bool write_all(int fd, const char* text, std::size_t n);

// Writes as write_all does, for the program's messages: a stream that lost
// its reader fails the write instead of raising SIGPIPE, since no message is
// worth the transcript. (SIGPIPE stays for standard output, whose reader
// leaving ends the program as it ends any command-line tool.)
bool write_message(int fd, const char* text, std::size_t n);

// From here on, reading the terminal from a background job does not stop the
// whole process (its window with it): read_byte waits instead until the job
// is in the foreground again. Nothing on Windows.
void read_terminal_in_background();

// The threads started from here on get a stack of this many bytes, whatever
// the process's stack limit (which they would otherwise take as their size).
void set_thread_stack(std::size_t bytes);

// From here on, output past a file-size limit fails as any write that cannot
// be done fails, instead of ending the process (POSIX raises SIGXFSZ there).
void fail_writes_past_size_limits();

// Reads one byte from file descriptor fd: 1, or 0 at the end of input, or -1
// on an error. A background job's read of its terminal waits until the job
// is in the foreground; an orphaned job, which no shell can bring there,
// reads the end of input.
int read_byte(int fd, char* byte);

// Whether file descriptor fd is open; if not, it is opened on the null
// device, so that no file the program opens later takes its number.
bool hold_stream(int fd);

// The program's own messages go to a descriptor of standard error of their
// own, taken once at the start: while the window system opens, descriptor 2,
// where libraries print lines that are not the program's, can point at the
// null device instead. (On Windows both are standard error, always.)
void keep_message_stream();
int message_stream();
void quiet_library_messages(bool quiet);

// Whether a write of a line to file descriptor fd would be taken at once,
// without waiting for a reader. (Always on Windows, which cannot tell.)
bool can_write_now(int fd);

// Whether file descriptor fd is a terminal (a console).
bool is_terminal(int fd);

// Whether the program's console was made for it alone and closes when it
// ends: on Windows, a program started by a double click (no shell shares
// its console, and its input is that console). Never elsewhere.
bool console_is_own();

// File descriptor fd takes bytes as they are: no line end is turned into
// another (Windows' text mode). Nothing on POSIX systems.
void binary_stream(int fd);

// Whether the program may start threads of its own to share work: not in
// the browser, where the program runs on one thread of the page's.
bool can_start_threads();

// Opens the file at path (UTF-8) for reading and appending, making it where
// it is missing, and takes the lock that only one writer at a time holds,
// until the file is closed. nullptr when it cannot be opened (errno says
// why, *holder is 0) or when another process holds the lock (*holder is its
// process id, or -1 where the system cannot tell which).
std::FILE* open_as_only_writer(const char* path, long* holder);

// Cuts an open file to size bytes (what was written before is flushed).
bool cut_open_file(std::FILE* f, long size);

// From here on, an interrupt (Ctrl-C) writes message on standard error and
// ends the process at once with status 130, as a shell reports an
// interrupted command; message must live as long as the process.
void end_on_interrupt(const char* message);
