#!/usr/bin/env python3
# tests/tools/pngcheck.py — checks that a PNG is whole, of a given size, and shows curves where expected.
"""Usage: pngcheck.py IMAGE WIDTHxHEIGHT [RRGGBB:top|bottom|both ...]

Decodes the image with zlib alone (8-bit greyscale, RGB, palette, grey+alpha
or RGBA, not interlaced) and fails, naming every problem, unless:
  - the signature, the chunk CRCs, IHDR first and IEND last are right;
  - the size is the one given;
  - the image is not blank: more than a few distinct colours and a fair
    share of pixels that are not the background (the corner pixel);
  - each RRGGBB colour given lies mostly in the named half of the image
    (a curve drawn in its own panel), or has a curve's share of pixels in
    each half (both: one report's curves in the two panels).
"""

import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
MIN_COLOURS = 8
MIN_INK_SHARE = 0.01
MIN_CURVE_PIXELS = 200


def chunks(data):
    if not data.startswith(SIGNATURE):
        raise ValueError("no PNG signature")
    at = len(SIGNATURE)
    while at < len(data):
        if at + 8 > len(data):
            raise ValueError("truncated chunk header")
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if len(body) != length or at + 12 + length > len(data):
            raise ValueError(f"truncated {kind!r} chunk")
        (crc,) = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        if zlib.crc32(kind + body) != crc:
            raise ValueError(f"bad CRC in {kind!r} chunk")
        yield kind, body
        at += 12 + length


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def unfilter(raw, width, height, bpp):
    stride = width * bpp
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        if len(line) != stride:
            raise ValueError("image data too short")
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up = previous[i]
            upleft = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                line[i] = (line[i] + paeth(left, up, upleft)) & 0xFF
            elif kind != 0:
                raise ValueError(f"unknown filter type {kind}")
        rows.append(bytes(line))
        previous = line
    return rows


def decode(data):
    """Size and the rows of RGB triples of the image."""
    parts = list(chunks(data))
    if not parts or parts[0][0] != b"IHDR" or len(parts[0][1]) != 13:
        raise ValueError("IHDR is not the first chunk")
    if parts[-1][0] != b"IEND":
        raise ValueError("IEND is not the last chunk")
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", parts[0][1])
    if depth != 8 or colour not in CHANNELS or interlace != 0:
        raise ValueError(f"unsupported PNG: depth {depth}, colour type {colour}, interlace {interlace}")
    palette = b"".join(body for kind, body in parts if kind == b"PLTE")
    raw = zlib.decompress(b"".join(body for kind, body in parts if kind == b"IDAT"))
    bpp = CHANNELS[colour]
    pixels = []
    for line in unfilter(raw, width, height, bpp):
        row = []
        for x in range(width):
            p = line[x * bpp:(x + 1) * bpp]
            if colour == 3:
                row.append(palette[3 * p[0]:3 * p[0] + 3])
            elif colour in (0, 4):
                row.append(bytes((p[0],) * 3))
            else:
                row.append(p[:3])
        pixels.append(row)
    return width, height, pixels


def check(path, size, curves):
    problems = []
    with open(path, "rb") as image:
        data = image.read()
    try:
        width, height, pixels = decode(data)
    except (ValueError, zlib.error) as error:
        return [f"{path}: {error}"]
    if f"{width}x{height}" != size:
        problems.append(f"{path}: size {width}x{height}, expected {size}")
    counts = {}
    for row in pixels:
        for p in row:
            counts[p] = counts.get(p, 0) + 1
    background = pixels[0][0]
    ink = width * height - counts.get(background, 0)
    if len(counts) <= MIN_COLOURS:
        problems.append(f"{path}: only {len(counts)} distinct colours")
    if ink < MIN_INK_SHARE * width * height:
        problems.append(f"{path}: only {ink} pixels differ from the background")
    for curve in curves:
        hexcolour, half = curve.split(":")
        colour = bytes.fromhex(hexcolour)
        top = sum(row.count(colour) for row in pixels[:height // 2])
        bottom = sum(row.count(colour) for row in pixels[height // 2:])
        if half == "both":
            if min(top, bottom) < MIN_CURVE_PIXELS:
                problems.append(f"{path}: colour #{hexcolour}: {top} pixels in the top half, "
                                f"{bottom} in the bottom half; expected a curve in each")
            continue
        inside, outside = (top, bottom) if half == "top" else (bottom, top)
        if inside < MIN_CURVE_PIXELS or outside > inside // 10:
            problems.append(f"{path}: colour #{hexcolour}: {top} pixels in the top half, "
                            f"{bottom} in the bottom half; expected a curve in the {half} half")
    return problems


def main(argv, usage=__doc__, checker=check):
    """The command line of an image checker: IMAGE SIZE CHECK..., every problem on stderr."""
    if len(argv) < 3:
        print(usage, file=sys.stderr)
        return 2
    problems = checker(argv[1], argv[2], argv[3:])
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
