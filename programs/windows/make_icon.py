#!/usr/bin/env python3
# Writes pursuit.ico, the Windows programs' icon: the picture in small, on
# black, the pursuer's light red path curling after the evader's grey one, in
# 16 x 16 and 32 x 32 (32-bit colour). Run once; its output is kept beside it.
import math
import struct

black, red, grey = (0, 0, 0), (0xFF, 0x80, 0x80), (0x80, 0x80, 0x80)


def picture(n):
    px = [[black] * n for _ in range(n)]
    s = n / 32
    for i in range(200):  # the evader: a straight run from the upper middle to the lower left
        t = i / 199
        x, y = 18 - 14 * t, 9 + 18 * t
        px[min(n - 1, int(y * s))][min(n - 1, int(x * s))] = grey
    for i in range(400):  # the pursuer: from the centre, curling up and to the left
        t = i / 399
        x = 16 + 12 * math.cos(2.2 * t * math.pi) * (1 - 0.6 * t) - 10 * t
        y = 20 - 14 * t + 3 * math.sin(9 * t * math.pi)
        px[max(0, min(n - 1, int(y * s)))][max(0, min(n - 1, int(x * s)))] = red
    return px


def bitmap(n):
    rows = picture(n)
    header = struct.pack('<IiiHHIIiiII', 40, n, 2 * n, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b''.join(bytes((b, g, r, 255)) for row in reversed(rows) for (r, g, b) in row)
    mask = b'\0' * (((n + 31) // 32) * 4 * n)  # all opaque
    return header + colour + mask


images = [bitmap(16), bitmap(32)]
out = struct.pack('<HHH', 0, 1, len(images))
offset = 6 + 16 * len(images)
for n, data in zip((16, 32), images):
    out += struct.pack('<BBBBHHII', n, n, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
out += b''.join(images)
with open('pursuit.ico', 'wb') as f:
    f.write(out)
