// The two drawing calls the model makes, and all it knows of graphics. They
// are defined by the picture in memory (graphics/picture.cpp), which a window
// shows; a test links its own definitions in their place instead (for
// example tests/recording_graphics.cpp, which records every call), so that
// the model runs unchanged with no picture at all.
#pragma once

// Clears the picture to black (colour 0).
void cleardevice();

// Sets pixel (x, y) to palette colour color (0 to 15); outside the picture it
// is dropped.
void putpixel(int x, int y, int color);
