#!/usr/bin/env python3
"""Draws Lumo's images from the character grids below and writes them to res/.

  res/toolbar128.bmp  main toolbar, 8 buttons of 16 x 15, 16 colours
  res/icon128.ico     application icon, 32 x 32 and 16 x 16, 16 colours, masked
  res/icon129.ico     document icon, 32 x 32 and 16 x 16, 16 colours, masked
  res/lumo.png        application icon at 256 x 256 for the desktop

Run it from anywhere: python3 scripts/make-images.py
With --preview DIR it also writes enlarged PNG copies to DIR for looking at.
The output is byte for byte the same on every run, so the committed files can
be checked against it.
"""
import struct
import sys
import zlib
from pathlib import Path

# The standard 16-colour VGA palette, in index order.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]

# One character per palette index: lower case for the dark colours.
INK = {
    'k': 0,   # black
    'r': 1,   # dark red
    'g': 2,   # dark green
    'y': 3,   # dark yellow
    'b': 4,   # dark blue
    'm': 5,   # dark magenta
    'c': 6,   # dark cyan
    'l': 7,   # light grey
    'd': 8,   # dark grey
    'R': 9,   # red
    'G': 10,  # green
    'Y': 11,  # yellow
    'B': 12,  # blue
    'M': 13,  # magenta
    'C': 14,  # cyan
    'W': 15,  # white
}
# '.' is the background: light grey on the toolbar (the program keys that
# colour out), transparent in the icons.
CLEAR = '.'
LIGHT_GREY = INK['l']

# ---------------------------------------------------------------------------
# Toolbar buttons, 16 x 15 each, left to right.

TOOLBAR = [
    ('New', """
................
...kkkkkkk......
...kWWWWWkk.....
...kWWWWWkWk....
...kWWWWWkWWk...
...kWWWWWkkkkk..
...kWWWWWWWWWk..
...kWWWWWWWWWk..
...kWWWWWWWWWk..
...kWWWWWWWWWk..
...kWWWWWWWWWk..
...kWWWWWWWWWk..
...kWWWWWWWWWk..
...kkkkkkkkkkk..
................
"""),
    ('Open', """
................
.........kkk....
........k...k.k.
.............kk.
.kkkk.......kkk.
kYWYWkkkkkkk....
kWYWYWYWYWYk....
kYWYWYWYWYWk....
kWYWkkkkkkkkkkkk
kYWkYYYYYYYYYYk.
kWkYYYYYYYYYYk..
kkYYYYYYYYYYk...
kkYYYYYYYYYk....
kkkkkkkkkkk.....
................
"""),
    ('Save', """
................
.kkkkkkkkkkkkkk.
.kbkWWWWWWWWkbk.
.kbkWWWWWWWWkkk.
.kbkWddddddWkbk.
.kbkWWWWWWWWkbk.
.kbkWddddddWkbk.
.kbkWWWWWWWWkbk.
.kbbkkkkkkkkbbk.
.kbbbbbbbbbbbbk.
.kbbddddddddbbk.
.kbbddkkddddbbk.
.kbbddkkddddbbk.
..kkkkkkkkkkkkk.
................
"""),
    ('Cut', """
................
...k.......k....
...kk.....kk....
....kk...kk.....
....dkk.kkd.....
.....dkkkd......
......kkk.......
......kWk.......
.....rrkrr......
....rr...rr.....
..rrrr...rrrr...
.r...r...r...r..
.r...r...r...r..
..rrr.....rrr...
................
"""),
    ('Copy', """
................
.kkkkkk.........
.kWWWWkk........
.kWbbWkWk.......
.kWWWWkkkk......
.kWbbbbbWk......
.kWWWWkkkkkk....
.kWbbbkWWWWkk...
.kWWWWkWbbWkWk..
.kWbbbkWWWWkkkk.
.kkkkkkWbbbbbWk.
......kWWWWWWWk.
......kWbbbbbWk.
......kWWWWWWWk.
......kkkkkkkkk.
"""),
    ('Paste', """
....kkkkk.......
.kkkkWddkkkk....
kyyykkkkkyyyk...
kyyyyyyyyyyyk...
kyyyykkkkkkkkkk.
kyyyykWWWWWWWWk.
kyyyykWbbbbbbWk.
kyyyykWWWWWWWWk.
kyyyykWbbbbWWWk.
kyyyykWWWWWWWWk.
kyyyykWbbbbbbWk.
kyyyykWWWWWWWWk.
kyyyykWbbbWWWWk.
kyyyykWWWWWWWWk.
.kkkkkkkkkkkkkk.
"""),
    ('Print', """
................
....kkkkkkkk....
....kWWWWWWk....
....kWbbbbWk....
....kWWWWWWk....
...kkWbbbWWkk...
..kWkkkkkkkkdk..
.kkkkkkkkkkkkkk.
.kWdddddddddddk.
.kWdddddddddGGk.
.kWdddddddddddk.
.kdkkkkkkkkkkdk.
.kkkkkkkkkkkkkk.
................
................
"""),
    ('About', """
................
...kkkkkkkkkk...
..kWWWWWWWWWWk..
.kWWWWBBBBWWWWk.
.kWWWBBWWBBWWWk.
.kWWWWWWWBBWWWk.
.kWWWWWWBBWWWWk.
.kWWWWWBBWWWWWk.
.kWWWWWBBWWWWWk.
.kWWWWWWWWWWWWk.
..kWWWWBBWWWWk..
...kWWkkkkkkk...
...kWk..........
...kk...........
...k............
"""),
]
BUTTON_W, BUTTON_H = 16, 15

# ---------------------------------------------------------------------------
# Application icon: a sheet of continuous line-printer paper with a header
# band and ruled lines, and the sun ("lumo" is light) rising at its corner.

APP_32 = """
........................R.......
..................R.....R.....R.
...................R.........R..
......................yyyyy.....
.....................yYYYYYy....
....................yYYYYYYYy...
....................yYYYYYYYy...
................RR..yYYYYYYYy.RR
....................yYYYYYYYy...
..kkkkkkkkkkkkkkkkkkkkkkYYYYy...
..kWWWWWWWWWWWWWWWWWWWWkYYYy....
..kWlWWbbbbbbbbbbbbWWlWkyyy.....
..kWWWWbWWWWbWWWbbbWWWWkd....R..
..kWWWWbbbbbbbbbbbbWWWWkd.....R.
..kWlWWWWWWWWWWWWWWWWlWkd.......
..kWWWWWWWWWWWWWWWWWWWWkd.......
..kWWWWkkkkWkkkWkkkWWWWkd.......
..kWlWWWWWWWWWWWWWWWWlWkd.......
..kWWWllllllllllllllWWWkd.......
..kWWWlkkkllkkllkkklWWWkd.......
..kWlWllllllllllllllWlWkd.......
..kWWWWWWWWWWWWWWWWWWWWkd.......
..kWWWWkkkkkWkkWWkkWWWWkd.......
..kWlWWWWWWWWWWWWWWWWlWkd.......
..kWWWllllllllllllllWWWkd.......
..kWWWlkklllkkklkkklWWWkd.......
..kWlWllllllllllllllWlWkd.......
..kWWWWWWWWWWWWWWWWWWWWkd.......
..kWWWWkkkkWkkWWkkkWWWWkd.......
..kWlWWWWWWWWWWWWWWWWlWkd.......
..kkkkkkkkkkkkkkkkkkkkkkd.......
...dddddddddddddddddddddd.......
"""

APP_16 = """
.........R.....R
...........yyy..
..........yYYYy.
........R.yYYYy.
kkkkkkkkkkkYYYy.
kWWWWWWWWWkyyy..
kWbbbbbbbWkd...R
kWWWWWWWWWkd....
kWkkkWkkkWkd....
klllllllllkd....
klkklkklklkd....
klllllllllkd....
kWkkkWWkkWkd....
kWWWWWWWWWkd....
kkkkkkkkkkkd....
.ddddddddddd....
"""

# ---------------------------------------------------------------------------
# Document icon: a text report, a sheet with a folded corner and lines of
# fixed-pitch text in columns.

DOC_32 = """
................................
......kkkkkkkkkkkkkk............
......kWWWWWWWWWWWWkk...........
......kWWWWWWWWWWWWklk..........
......kWWkkkkkkkWWWkllk.........
......kWWWWWWWWWWWWklllk........
......kWWddddWdddWWkllllk.......
......kWWWWWWWWWWWWkkkkkkkd.....
......kWWWWWWWWWWWWWWWWWWkd.....
......kWWWWWWWWWWWWWWWWWWkd.....
......kWWkkkkWkkkWWkkkkWWkd.....
......kWWWWWWWWWWWWWWWWWWkd.....
......kWWdWdWdWdWdWdWdWWWkd.....
......kWWWWWWWWWWWWWWWWWWkd.....
......kWWdddWWddWWWddddWWkd.....
......kWWWWWWWWWWWWWWWWWWkd.....
......kWWddddWdddWWWdddWWkd.....
......kWWWWWWWWWWWWWWWWWWkd.....
......kWWddWWWddddWddddWWkd.....
......kWWWWWWWWWWWWWWWWWWkd.....
......kWWdddWWddWWWWdddWWkd.....
......kWWWWWWWWWWWWWWWWWWkd.....
......kWWddddWdddWWddddWWkd.....
......kWWWWWWWWWWWWWWWWWWkd.....
......kWWdWdWdWdWdWdWdWWWkd.....
......kWWWWWWWWWWWWWWWWWWkd.....
......kWWkkkWWWWWWWkkkkWWkd.....
......kWWWWWWWWWWWWWWWWWWkd.....
......kWWWWWWWWWWWWWWWWWWkd.....
......kWWWWWWWWWWWWWWWWWWkd.....
......kkkkkkkkkkkkkkkkkkkkd.....
.......dddddddddddddddddddd.....
"""

DOC_16 = """
..kkkkkkk.......
..kWWWWWkk......
..kWWWWWklk.....
..kWkkkWkllk....
..kWWWWWkkkkkd..
..kWkkWkkkWWkd..
..kWWWWWWWWWkd..
..kWdWdWdWdWkd..
..kWWWWWWWWWkd..
..kWkkkWkkkWkd..
..kWWWWWWWWWkd..
..kWkkWWkkkWkd..
..kWWWWWWWWWkd..
..kWWWWWWWWWkd..
..kkkkkkkkkkkd..
...ddddddddddd..
"""

# ---------------------------------------------------------------------------
# Reading the grids.


def parse(grid, width, height, name):
    """Rows of palette indices, None where the pixel is background."""
    lines = grid.strip('\n').split('\n')
    if len(lines) != height:
        raise SystemExit(f'{name}: {len(lines)} rows, want {height}')
    rows = []
    for y, line in enumerate(lines):
        if len(line) != width:
            raise SystemExit(f'{name}: row {y} is {len(line)} wide, want {width}')
        row = []
        for x, ch in enumerate(line):
            if ch == CLEAR:
                row.append(None)
            elif ch in INK:
                row.append(INK[ch])
            else:
                raise SystemExit(f'{name}: row {y} column {x}: unknown colour {ch!r}')
        rows.append(row)
    return rows


def toolbar_pixels():
    """The buttons side by side; background becomes light grey."""
    buttons = [parse(g, BUTTON_W, BUTTON_H, name) for name, g in TOOLBAR]
    for (name, _), button in zip(TOOLBAR, buttons):
        if any(p == LIGHT_GREY for row in button for p in row):
            # It would vanish with the background.
            raise SystemExit(f'{name}: light grey inside a toolbar button')
    return [[LIGHT_GREY if p is None else p
             for button in buttons for p in button[y]]
            for y in range(BUTTON_H)]


# ---------------------------------------------------------------------------
# Windows bitmaps: rows bottom-up, each padded to a multiple of 4 bytes.


def padded(row_bytes):
    return row_bytes + bytes(-len(row_bytes) % 4)


def pack_4bpp(rows):
    out = bytearray()
    for row in reversed(rows):
        indices = [0 if p is None else p for p in row] + [0] * (len(row) % 2)
        out += padded(bytes((indices[i] << 4) | indices[i + 1]
                            for i in range(0, len(indices), 2)))
    return bytes(out)


def pack_mask(rows):
    """The AND mask: a set bit lets the screen show through."""
    out = bytearray()
    for row in reversed(rows):
        bits = [1 if p is None else 0 for p in row] + [0] * (-len(row) % 8)
        out += padded(bytes(sum(bits[i + j] << (7 - j) for j in range(8))
                            for i in range(0, len(bits), 8)))
    return bytes(out)


def info_header(width, height, image_size):
    # BITMAPINFOHEADER: 4 bits a pixel, uncompressed, all 16 colours used.
    return struct.pack('<IiiHHIIiiII', 40, width, height, 1, 4, 0,
                       image_size, 0, 0, 16, 0)


def palette_bytes():
    return b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE)


def make_bmp(rows):
    width, height = len(rows[0]), len(rows)
    pixels = pack_4bpp(rows)
    offset = 14 + 40 + 4 * len(PALETTE)
    return (struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
            + info_header(width, height, len(pixels)) + palette_bytes() + pixels)


def make_ico(images):
    """images: rows of each picture, largest first."""
    bodies = []
    for rows in images:
        width, height = len(rows[0]), len(rows)
        xor, mask = pack_4bpp(rows), pack_mask(rows)
        # The height counts the colour image and the mask together.
        bodies.append(info_header(width, 2 * height, len(xor) + len(mask))
                      + palette_bytes() + xor + mask)
    out = bytearray(struct.pack('<HHH', 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for rows, body in zip(images, bodies):
        out += struct.pack('<BBBBHHII', len(rows[0]) % 256, len(rows) % 256,
                           16, 0, 1, 4, len(body), offset)
        offset += len(body)
    for body in bodies:
        out += body
    return bytes(out)


# ---------------------------------------------------------------------------
# PNG, true colour with alpha. The deflate stream is written here rather than
# by zlib.compress, whose output differs between zlib builds; crc32 and
# adler32 are plain checksums and the same everywhere.

LENGTH_BASE = [3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31,
               35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258]
LENGTH_EXTRA = [0] * 8 + [1] * 4 + [2] * 4 + [3] * 4 + [4] * 4 + [5] * 4 + [0]


class BitWriter:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.count = 0

    def bits(self, value, count):
        """Plain values go least significant bit first."""
        self.acc |= value << self.count
        self.count += count
        while self.count >= 8:
            self.out.append(self.acc & 0xFF)
            self.acc >>= 8
            self.count -= 8

    def code(self, value, count):
        """Huffman codes go most significant bit first."""
        for i in reversed(range(count)):
            self.bits((value >> i) & 1, 1)

    def finish(self):
        if self.count:
            self.out.append(self.acc & 0xFF)
        return bytes(self.out)


def fixed_code(symbol):
    """The fixed Huffman code of a literal/length symbol."""
    if symbol < 144:
        return 0x30 + symbol, 8
    if symbol < 256:
        return 0x190 + symbol - 144, 9
    if symbol < 280:
        return symbol - 256, 7
    return 0xC0 + symbol - 280, 8


def deflate(data):
    """One fixed-Huffman block; runs of a repeated byte become copies at
    distance 1, which is all the filtered scan lines of a scaled-up icon need."""
    w = BitWriter()
    w.bits(1, 1)   # last block
    w.bits(1, 2)   # fixed Huffman codes
    i = 0
    while i < len(data):
        run = 0
        if i > 0:
            while (i + run < len(data) and run < 258
                   and data[i + run] == data[i - 1]):
                run += 1
        if run >= 3:
            k = max(n for n, base in enumerate(LENGTH_BASE) if base <= run)
            w.code(*fixed_code(257 + k))
            w.bits(run - LENGTH_BASE[k], LENGTH_EXTRA[k])
            w.code(0, 5)   # distance code 0: distance 1
            i += run
        else:
            w.code(*fixed_code(data[i]))
            i += 1
    w.code(*fixed_code(256))   # end of block
    return w.finish()


def png_chunk(kind, data):
    return (struct.pack('>I', len(data)) + kind + data
            + struct.pack('>I', zlib.crc32(kind + data)))


def make_png(rows, scale, backdrop=None):
    """Each pixel becomes a scale x scale square; background pixels are
    transparent, or backdrop (r, g, b) when given."""
    width, height = len(rows[0]) * scale, len(rows) * scale
    raw = bytearray()
    previous = None
    for row in rows:
        line = bytearray()
        for p in row:
            if p is not None:
                rgba = bytes(PALETTE[p]) + b'\xff'
            elif backdrop is not None:
                rgba = bytes(backdrop) + b'\xff'
            else:
                rgba = bytes(4)
            line += rgba * scale
        for _ in range(scale):
            if line == previous:
                raw += b'\x02' + bytes(len(line))      # filter Up
            else:
                raw += b'\x01' + line[:4] + bytes(     # filter Sub
                    (line[i] - line[i - 4]) & 0xFF for i in range(4, len(line)))
            previous = line
    stream = (b'\x78\x01' + deflate(bytes(raw))
              + struct.pack('>I', zlib.adler32(bytes(raw))))
    header = struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + png_chunk(b'IHDR', header)
            + png_chunk(b'IDAT', stream) + png_chunk(b'IEND', b''))


# ---------------------------------------------------------------------------


def main(argv):
    preview = None
    if len(argv) == 3 and argv[1] == '--preview':
        preview = Path(argv[2])
    elif len(argv) != 1:
        raise SystemExit('usage: make-images.py [--preview DIR]')

    top = Path(__file__).resolve().parent.parent
    toolbar = toolbar_pixels()
    app = [parse(APP_32, 32, 32, 'APP_32'), parse(APP_16, 16, 16, 'APP_16')]
    doc = [parse(DOC_32, 32, 32, 'DOC_32'), parse(DOC_16, 16, 16, 'DOC_16')]
    outputs = {
        'toolbar128.bmp': make_bmp(toolbar),
        'icon128.ico': make_ico(app),
        'icon129.ico': make_ico(doc),
        'lumo.png': make_png(app[0], 8),
    }
    (top / 'res').mkdir(exist_ok=True)
    for name, data in outputs.items():
        (top / 'res' / name).write_bytes(data)

    if preview is not None:
        # Eight times the size; the icons over a teal desktop to show their
        # masks.
        desktop = (0, 128, 128)
        previews = {
            'toolbar.png': make_png(toolbar, 8),
            'app32.png': make_png(app[0], 8, desktop),
            'app16.png': make_png(app[1], 8, desktop),
            'doc32.png': make_png(doc[0], 8, desktop),
            'doc16.png': make_png(doc[1], 8, desktop),
        }
        preview.mkdir(parents=True, exist_ok=True)
        for name, data in previews.items():
            (preview / name).write_bytes(data)

if __name__ == '__main__':
    main(sys.argv)
