// Fuzzes the wait for the final line: whatever the bytes, it reads exactly up
// to the first newline, or 999 characters, or the end of input, and no more.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "programs/program.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;  // fmemopen needs a buffer
    std::FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (!in) return 0;
    wait_for_line(in);
    long read = std::ftell(in);
    const void* newline = std::memchr(data, '\n', size < 999 ? size : 999);
    size_t expected = newline      ? (size_t)((const uint8_t*)newline - data) + 1
                      : size < 999 ? size
                                   : 999;
    std::fclose(in);
    if ((size_t)read != expected) std::abort();
    return 0;
}
