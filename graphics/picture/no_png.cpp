// write_png where the build has no PNG encoder: a build without a window,
// where no key is ever pressed, and the web build, whose page saves its
// pictures itself.
#include <cstdio>

#include "graphics/picture/png.h"

bool write_png(const char*, const uint32_t*, int, int, char* why, int why_size) {
    std::snprintf(why, (size_t)why_size, "this build saves no pictures");
    return false;
}
