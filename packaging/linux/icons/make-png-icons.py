#!/usr/bin/env python3
"""Writes the hicolor theme's PNG icons (kestrun-log-tool-<n>.png) from the
drawing of shell/resources/make-icon.py, so the menu shows the program's own
icon. 16 and 32 px are the .ico's own pixels; larger sizes average 4 x 4
samples a pixel, which smooths the drum's curves. Run it again only when the
drawing changes; the results are committed so that the build needs no Python."""
import importlib.util
import pathlib
import struct
import sys
import zlib

HERE = pathlib.Path(__file__).resolve().parent
SIZES = (16, 32, 48, 64, 128, 256)
SAMPLES = 4


def load_drawing():
    path = HERE.parents[2] / 'shell' / 'resources' / 'make-icon.py'
    found = importlib.util.spec_from_file_location('make_icon', path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module.pixel


def rgba(pixel, x, y, n):
    if n <= 32:
        return pixel(x, y, n)
    # Average premultiplied colour over the samples, then undo the premultiplication.
    m = n * SAMPLES
    total = [0, 0, 0, 0]
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            r, g, b, a = pixel(x * SAMPLES + sx, y * SAMPLES + sy, m)
            total[0] += r * a
            total[1] += g * a
            total[2] += b * a
            total[3] += a
    alpha = total[3]
    if alpha == 0:
        return (0, 0, 0, 0)
    count = SAMPLES * SAMPLES
    return tuple(round(c / alpha) for c in total[:3]) + (round(alpha / count),)


def png(pixel, n):
    raw = b''.join(b'\0' + b''.join(bytes(rgba(pixel, x, y, n)) for x in range(n)) for y in range(n))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

    header = struct.pack('>IIBBBBB', n, n, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main(folder):
    pixel = load_drawing()
    for n in SIZES:
        (folder / f'kestrun-log-tool-{n}.png').write_bytes(png(pixel, n))


if __name__ == '__main__':
    main(pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else HERE)
