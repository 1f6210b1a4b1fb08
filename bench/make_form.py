#!/usr/bin/env python3
"""Writes a BMP form for the memory bench.

  make_form.py form OUT WIDTH HEIGHT   a 24-bit colour form: white paper,
                                       coloured boxes, grid lines
  make_form.py sparse OUT SIZE_MB      a sparse file of SIZE_MB whose header
                                       announces a 24-bit picture filling it
  make_form.py gap OUT SIZE_MB         a small picture whose pixels start
                                       SIZE_MB into a sparse file
  make_form.py long OUT SIZE_MB        a small picture whose header announces
                                       SIZE_MB of image, in a sparse file
"""
import struct
import sys


def header(width, height, bits, off_bits, image_size, size_image=0):
    file_size = off_bits + image_size
    return (b"BM" + struct.pack("<IHHI", file_size & 0xFFFFFFFF, 0, 0, off_bits)
            + struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, size_image, 23622, 23622, 0, 0))


def row_stride(width, bits):
    return (width * bits + 31) // 32 * 4


def form(path, width, height):
    stride = row_stride(width, 24)
    pad = b"\0" * (stride - 3 * width)
    white = b"\xff" * (3 * width) + pad
    # A grid line every 100 rows, boxes of colour every 400 rows.
    line = b"\x40\x20\x10" * width + pad
    rows = []
    for band in range(8):
        colour = bytes(((band * 37) & 0xFF, (band * 91 + 60) & 0xFF, (200 - band * 23) & 0xFF))
        cells = bytearray(b"\xff" * (3 * width))
        for x in range(0, width, 160):
            end = min(x + 120, width)
            cells[3 * x:3 * end] = colour * (end - x)
        rows.append(bytes(cells) + pad)
    with open(path, "wb") as f:
        f.write(header(width, height, 24, 54, stride * height))
        for y in range(height):
            if y % 100 == 0:
                f.write(line)
            elif (y // 200) % 2 == 1:
                f.write(rows[(y // 200) % len(rows)])
            else:
                f.write(white)


def sparse(path, size_mb):
    size = size_mb << 20
    width = 16384
    height = (size - 54) // row_stride(width, 24)
    with open(path, "wb") as f:
        f.write(header(width, height, 24, 54, row_stride(width, 24) * height))
        f.truncate(size)


def gap(path, size_mb):
    off_bits = size_mb << 20
    width, height = 64, 64
    image = row_stride(width, 24) * height
    with open(path, "wb") as f:
        f.write(header(width, height, 24, off_bits, image))
        f.seek(off_bits)
        f.write(b"\x80" * image)


def long_image(path, size_mb):
    size = size_mb << 20
    width, height = 64, 64
    with open(path, "wb") as f:
        f.write(header(width, height, 24, 54, size, size))
        f.write(b"\x80" * (row_stride(width, 24) * height))
        f.truncate(54 + size)


if __name__ == "__main__":
    kind, out = sys.argv[1], sys.argv[2]
    if kind == "form":
        form(out, int(sys.argv[3]), int(sys.argv[4]))
    elif kind == "sparse":
        sparse(out, int(sys.argv[3]))
    elif kind == "gap":
        gap(out, int(sys.argv[3]))
    elif kind == "long":
        long_image(out, int(sys.argv[3]))
    else:
        sys.exit("unknown kind " + kind)
