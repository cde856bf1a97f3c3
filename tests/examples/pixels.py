#!/usr/bin/env python3
"""Reads the pixels of a screenshot PNG and checks them against a NAME.pixels file.

    pixels.py check SHOT.png NAME.pixels   status 0 when everything in NAME.pixels holds
    pixels.py show SHOT.png [X Y ...]      size, checksum and the colours at the points given
    pixels.py span SHOT.png RRGGBB Y0 Y1   the columns that colour covers in those rows

NAME.pixels holds one fact a line ('#' starts a comment):
    size W H
    sha256 HEX          the SHA-256 of the pixels as R, G, B bytes, row by row from the top
    at X Y RRGGBB ...   the colour of pixel (X, Y); the rest of the line says what it shows
    span RRGGBB Y0 Y1 XMIN XMAX ...
                        in rows Y0 to Y1, the pixels of that colour lie in columns XMIN to XMAX
                        and reach both (where a text starts and ends, for instance)
Alpha is left out: the back buffer is opaque, and the PNG writer's alpha says nothing a viewer sees.
"""
import hashlib
import struct
import sys
import zlib


def read_png(path):
    """Returns (width, height, rows of (r, g, b) bytes) for an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG file")
    pos, idat = 8, b""
    width = height = channels = None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError(f"{path}: only 8-bit RGB or RGBA without interlacing is read here")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        rows.append(bytes(v for x in range(width) for v in line[x * channels:x * channels + 3]))
    return width, height, rows


def colour_at(rows, x, y):
    return rows[y][3 * x:3 * x + 3].hex()


def span(rows, colour, y0, y1):
    """(first, last) column holding the colour in rows y0..y1, or None."""
    xs = [x for y in range(y0, y1 + 1) for x in range(len(rows[y]) // 3) if colour_at(rows, x, y) == colour]
    return (min(xs), max(xs)) if xs else None


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("check", "show", "span"):
        sys.exit(__doc__)
    width, height, rows = read_png(sys.argv[2])
    digest = hashlib.sha256(b"".join(rows)).hexdigest()
    if sys.argv[1] == "show":
        print(f"size {width} {height}\nsha256 {digest}")
        points = sys.argv[3:]
        for i in range(0, len(points) - 1, 2):
            x, y = int(points[i]), int(points[i + 1])
            print(f"at {x} {y} {colour_at(rows, x, y)}")
        return
    if sys.argv[1] == "span":
        print(span(rows, sys.argv[3].lower(), int(sys.argv[4]), int(sys.argv[5])))
        return
    failures = []
    with open(sys.argv[3]) as facts:
        for number, line in enumerate(facts, 1):
            words = line.split("#", 1)[0].split()
            if not words:
                continue
            if words[0] == "size" and (int(words[1]), int(words[2])) != (width, height):
                failures.append(f"line {number}: size is {width} x {height}, expected {words[1]} x {words[2]}")
            elif words[0] == "sha256" and words[1] != digest:
                failures.append(f"line {number}: pixel checksum is {digest}")
            elif words[0] == "at":
                x, y = int(words[1]), int(words[2])
                if not (0 <= x < width and 0 <= y < height):
                    failures.append(f"line {number}: ({x}, {y}) lies outside the screenshot")
                elif colour_at(rows, x, y) != words[3].lower():
                    failures.append(f"line {number}: ({x}, {y}) is {colour_at(rows, x, y)}, expected {words[3]}"
                                    f" ({' '.join(words[4:])})")
            elif words[0] == "span":
                colour, y0, y1, first, last = words[1].lower(), *map(int, words[2:6])
                found = span(rows, colour, y0, y1) if 0 <= y0 <= y1 < height else None
                if found != (first, last):
                    failures.append(f"line {number}: {colour} in rows {y0}-{y1} spans {found}, expected"
                                    f" ({first}, {last}) ({' '.join(words[6:])})")
            elif words[0] not in ("size", "sha256", "at"):
                failures.append(f"line {number}: unknown fact '{words[0]}'")
    for failure in failures:
        print(f"{sys.argv[2]}: {failure}")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
