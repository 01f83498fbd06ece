// The console: every line the programs print, formatted by our own code and
// written with one write call, so that a line reaches a pipe as it is printed
// and is never cut in two, whatever ends the process. No stdio lock is taken,
// so the window's close can end the process while a write is blocked.
// A number printed with %f is the float's exact binary value rounded to six
// decimals, an exact half away from zero (-4.7890625 prints -4.789063), the
// same with every C library; infinities print as inf and -inf, and a value
// that is not a number as nan or -nan by its sign bit.
#pragma once

#include <cstddef>

// Formats like printf with the conversions the programs use (%f for floats,
// %d, %X, %s, %%) and writes the text to standard output with one write.
void print(const char* format, ...);

// The same to standard error, for the programs' messages about themselves.
void report(const char* format, ...);

// Whether some standard output could not be written (a full disk, a closed
// stream); once lost, the transcript is incomplete.
bool console_lost();

// Notes that standard output was not open when the program started.
void console_mark_lost();

// Bytes written to standard output so far.
long console_bytes_written();

// The longest text one print writes, with room for nine numbers of the
// largest floats; a typical line is about 150 bytes.
enum { console_line_capacity = 1024 };

// Formats into buf (size bytes, always terminated) and returns the length.
size_t format_line(char* buf, size_t size, const char* format, ...);
