// The console writer and its formatter. Numbers are printed by our own exact
// rule, the same on every C library: a float's exact decimal value rounded to
// six decimals, exact halves away from zero.
#include "console/console.h"

#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "console/fixed.h"
#include "platform/platform.h"

namespace {

// Raised by a failed write to descriptor 1 or by console_mark_lost; nothing here lowers it again.
// Atomic, like the byte count below, so threads may print and query at once.
std::atomic<bool> lost{false};
std::atomic<long> written{0};

// Appends text to a fixed buffer, cutting off what does not fit. length counts what was asked for,
// even the part cut, while at and left follow what was stored; a zero always ends the stored text.
struct text_buffer {
    char* at;
    size_t left;  // room for characters, not counting the terminating zero
    size_t length = 0;
    void put(const char* s, size_t n) {
        length += n;
        if (n > left) n = left;
        std::memcpy(at, s, n);
        at += n;
        left -= n;
        *at = 0;
    }
    void put(const char* s) { put(s, std::strlen(s)); }
};

// Division yields the lowest digit first, so the digits are reversed before output. The do loop
// runs once even for zero, which prints as "0".
void put_unsigned(text_buffer& out, unsigned long v, unsigned base) {
    char digits[32];
    int n = 0;
    do {
        digits[n++] = "0123456789ABCDEF"[v % base];
        v /= base;
    } while (v);
    char reversed[32];
    for (int i = 0; i < n; i++) reversed[i] = digits[n - 1 - i];
    out.put(reversed, (size_t)n);
}

// size must be at least 1, since one byte is kept for the terminating zero. Returns the characters
// stored, not those wanted: ten characters into a size of 8 store and return 7.
size_t vformat(char* buf, size_t size, const char* format, va_list args) {
    text_buffer out{buf, size - 1};
    *buf = 0;
    for (const char* f = format; *f; f++) {
        if (*f != '%') {
            const char* plain = f;
            while (f[1] && f[1] != '%') f++;
            // f rests on the last plain character, so the loop's own f++ moves on to the '%' or
            // the end.
            out.put(plain, (size_t)(f - plain + 1));
            continue;
        }
        switch (*++f) {
            case 'f': {
                char number[fixed_capacity];
                out.put(number, format_fixed(number, va_arg(args, double)));
                break;
            }
            case 'd': {
                int v = va_arg(args, int);
                if (v < 0) out.put("-");
                // Negating after the conversion to unsigned keeps the lowest int from overflowing:
                // -5 wraps round, and 0 minus that gives 5.
                put_unsigned(out, v < 0 ? 0ul - (unsigned long)v : (unsigned long)v, 10);
                break;
            }
            case 'X':
                put_unsigned(out, va_arg(args, unsigned), 16);
                break;
            case 's':
                out.put(va_arg(args, const char*));
                break;
            case '%':
                out.put("%");
                break;
            default:
                out.put(f - 1, 2);
                break;  // not a conversion of ours: as written
        }
    }
    return out.length < size ? out.length : size - 1;
}

void vwrite(int fd, const char* format, va_list args) {
    char line[console_line_capacity];
    size_t n = vformat(line, sizeof line, format, args);
    // A message too long for one line (a command line's huge argument in it)
    // is cut, and still ends its line.
    const char cut[] = "...\n";
    if (fd != 1 && n + 1 >= sizeof line) {
        n = sizeof line - 1;
        std::memcpy(line + n - (sizeof cut - 1), cut, sizeof cut - 1);
    }
    bool ok = fd == 1 ? write_all(fd, line, n) : write_message(fd, line, n);
    if (fd == 1) {
        if (!ok) lost.store(true);
        written.fetch_add((long)n);
    }
}

}  // namespace

size_t format_line(char* buf, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    size_t n = vformat(buf, size, format, args);
    va_end(args);
    return n;
}

void print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vwrite(1, format, args);
    va_end(args);
}

void report(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vwrite(message_stream(), format, args);
    va_end(args);
}

bool console_lost() { return lost.load(); }
void console_mark_lost() { lost.store(true); }
long console_bytes_written() { return written.load(); }
