// Fuzzes the wait for the final line: whatever the bytes, it takes exactly up
// to the first newline, or 999 characters, or the end of input, and no more.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "programs/program.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 60000) return 0;  // within a pipe's buffer
    int p[2];
    if (pipe(p) != 0) std::abort();
    if (write(p[1], data, size) != (ssize_t)size) std::abort();
    close(p[1]);
    wait_for_line(p[0]);
    static uint8_t rest[65536];
    size_t left = 0;
    for (ssize_t n; (n = read(p[0], rest + left, sizeof rest - left)) > 0;) left += (size_t)n;
    close(p[0]);
    const void* newline = std::memchr(data, '\n', size < 999 ? size : 999);
    size_t expected = newline      ? (size_t)((const uint8_t*)newline - data) + 1
                      : size < 999 ? size
                                   : 999;
    if (size - left != expected) std::abort();
    return 0;
}
