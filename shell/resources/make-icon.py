#!/usr/bin/env python3
"""Writes kestrun-log-tool.ico (16x16 and 32x32, 32-bit colour): a blue
database drum with a white log sheet. Run it again only to change the icon;
the result is committed so that the build needs no image tools."""
import struct
import sys


def pixel(x, y, n):
    """RGBA of pixel (x, y), y from the top, in an n x n picture."""
    s = n / 32.0
    cx = 16 * s
    # Drum: x in [5s, 27s], y in [4s, 28s], with elliptic top and bottom.
    rx, ry = 11 * s, 3 * s
    top, bottom = 7 * s, 25 * s
    inside_body = abs(x + 0.5 - cx) <= rx and top <= y + 0.5 <= bottom
    def in_ellipse(cy):
        return ((x + 0.5 - cx) / rx) ** 2 + ((y + 0.5 - cy) / ry) ** 2 <= 1.0
    if in_ellipse(top):
        return (120, 170, 240, 255)
    if inside_body or in_ellipse(bottom):
        # White sheet with three lines in the lower right.
        if 15 * s <= x < 29 * s and 14 * s <= y < 31 * s:
            if (17 * s <= x < 27 * s) and any(r * s <= y < r * s + max(1, s) for r in (18, 22, 26)):
                return (30, 60, 160, 255)
            return (255, 255, 255, 255)
        return (30, 90, 200, 255)
    if 15 * s <= x < 29 * s and 14 * s <= y < 31 * s:
        return (255, 255, 255, 255)
    return (0, 0, 0, 0)


def image(n):
    header = struct.pack('<IiiHHIIiiII', 40, n, 2 * n, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for y in reversed(range(n)):  # bottom-up
        row = b''
        for x in range(n):
            r, g, b, a = pixel(x, y, n)
            row += bytes((b, g, r, a))
        rows.append(row)
    mask_row = b'\0' * (((n + 31) // 32) * 4)  # alpha decides; the AND mask stays clear
    return header + b''.join(rows) + mask_row * n


def main(path):
    sizes = (16, 32)
    images = [image(n) for n in sizes]
    out = struct.pack('<HHH', 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for n, data in zip(sizes, images):
        out += struct.pack('<BBBBHHII', n, n, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, 'wb') as f:
        f.write(out + b''.join(images))


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'kestrun-log-tool.ico')
