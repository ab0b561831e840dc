#!/usr/bin/env python3
"""Writes a Windows icon file whose images are the given PNG files, stored as PNG, in the order
given. The executable's icon group is made from it by the resource compiler, which keeps the
order and numbers the images from 1; so the order here is the order in the executable.

Every input must be a square 32-bit PNG (8 bits per channel, red, green, blue and alpha) of at
most 256 pixels: the icon directory declares each image as 32 bits per pixel.

usage: make_ico.py OUTPUT.ico IMAGE.png...
"""
import struct
import sys

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def png_size(path, data):
    if data[:8] != PNG_SIGNATURE or data[12:16] != b"IHDR":
        sys.exit(f"make_ico: {path}: not a PNG file")
    width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
    if width != height or not 1 <= width <= 256:
        sys.exit(f"make_ico: {path}: {width}x{height}, want a square of at most 256 pixels")
    if depth != 8 or colour != 6:
        sys.exit(f"make_ico: {path}: bit depth {depth}, colour type {colour}; want 8-bit RGBA")
    return width


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    output, inputs = argv[1], argv[2:]
    images = []
    for path in inputs:
        with open(path, "rb") as f:
            data = f.read()
        images.append((png_size(path, data), data))

    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    directory, bodies = b"", b""
    for size, data in images:
        # Width and height are one byte each; 0 stands for 256.
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        bodies += data
        offset += len(data)
    with open(output, "wb") as f:
        f.write(header + directory + bodies)


if __name__ == "__main__":
    main(sys.argv)
