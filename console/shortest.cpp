// The shortest decimal of a float (shortest.h): to_chars chooses between
// fixed and scientific notation, whichever is shorter, by a rule the standard
// fixes.
#include "console/shortest.h"

#include <charconv>

size_t format_shortest(char* out, float v) {
    std::to_chars_result r = std::to_chars(out, out + shortest_capacity - 1, v);
    *r.ptr = 0;
    return (size_t)(r.ptr - out);
}
