// The picture as a PNG file, for the window's S key: the only file a program
// ever writes.
#pragma once

#include <cstdint>

// Writes width by height 0xRRGGBB pixels to file as an 8-bit RGB PNG. On
// failure returns false with the reason (a few words) in why.
bool write_png(const char* file, const uint32_t* rgb, int width, int height, char* why,
               int why_size);
