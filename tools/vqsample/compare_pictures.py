#!/usr/bin/env python3
"""Counts the pixels of two PNG pictures whose colour differs by more than a tolerance.

    compare_pictures.py OURS.png THEIRS.png [TOLERANCE]

The pictures are compared over the area both cover (a player may round the stage to a
pixel less). Prints the count and share of differing pixels at the tolerance (default 16
levels in a channel) and at 64.
"""

import struct
import sys
import zlib


def read_png(path):
    with open(path, 'rb') as f:
        data = f.read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise SystemExit(f'{path}: not a PNG file')
    at, idat, width, height, kind = 8, b'', 0, 0, 0
    while at < len(data):
        length = struct.unpack('>I', data[at:at + 4])[0]
        tag, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        if tag == b'IHDR':
            width, height, depth, kind = struct.unpack('>IIBB', body[:10])
            if depth != 8 or kind not in (2, 6):
                raise SystemExit(f'{path}: only 8-bit RGB and RGBA pictures are read')
        elif tag == b'IDAT':
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    step = 4 if kind == 6 else 3
    stride = width * step
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind_of_filter, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for x in range(stride):
            left = line[x - step] if x >= step else 0
            up, corner = previous[x], previous[x - step] if x >= step else 0
            if kind_of_filter == 1:
                line[x] = (line[x] + left) & 255
            elif kind_of_filter == 2:
                line[x] = (line[x] + up) & 255
            elif kind_of_filter == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind_of_filter == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(line)
        previous = line
    return width, height, step, rows


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    tolerance = int(sys.argv[3]) if len(sys.argv) > 3 else 16
    w1, h1, s1, a = read_png(sys.argv[1])
    w2, h2, s2, b = read_png(sys.argv[2])
    width, height = min(w1, w2), min(h1, h2)
    counts = {tolerance: 0, 64: 0}
    for y in range(height):
        for x in range(width):
            d = max(abs(a[y][x * s1 + c] - b[y][x * s2 + c]) for c in range(3))
            for limit in counts:
                counts[limit] += d > limit
    total = width * height
    for limit, count in counts.items():
        print(f'{count} of {total} pixels ({100.0 * count / total:.2f} %) differ by more than {limit}')


if __name__ == '__main__':
    main()
