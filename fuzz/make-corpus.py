#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

Small inputs of our own making, each showing one feature or one fault the
readers met before. Run from anywhere: python3 fuzz/make-corpus.py
The output is the same on every run; the committed files are these.
"""
import struct
from pathlib import Path

ROOT = Path(__file__).resolve().parent / "corpus"


def write(target, name, data):
    folder = ROOT / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


# ---------------------------------------------------------------------------
# Bitmaps. A BMP file, then 16 bytes of placement words (x, y, width, height
# in tenths of a millimetre), which a reader never looks at.

BI_RGB, BI_RLE8, BI_RLE4, BI_BITFIELDS = 0, 1, 2, 3


def words(x=0, y=0, cx=0, cy=0):
    return struct.pack("<iiii", x, y, cx, cy)


def palette(n, core=False):
    out = b""
    for i in range(n):
        entry = bytes(((i * 7) & 0xFF, (i * 5 + 1) & 0xFF, (255 - i) & 0xFF))
        out += entry if core else entry + b"\0"
    return out


def rows(width, height, bits):
    stride = (width * bits + 31) // 32 * 4
    return bytes((i * 13 + 5) & 0xFF for i in range(stride * abs(height)))


def info_header(size, width, height, bits, compression=BI_RGB, size_image=0, clr_used=0,
                ppm=2835, masks=(0x00FF0000, 0x0000FF00, 0x000000FF)):
    h = struct.pack("<IiiHHIIiiII", size, width, height, 1, bits, compression, size_image, ppm, ppm,
                    clr_used, 0)
    if size > 40:
        h += struct.pack("<III", *masks) if compression == BI_BITFIELDS else b"\0" * 12
    if size > 52:
        h += struct.pack("<I", 0)  # alpha mask
    if size > 56:
        h += struct.pack("<I", 0x73524742)  # colour space 'sRGB'
    return h + b"\0" * (size - len(h))


def bmp(info, image, off_bits=None, file_size=None):
    off = 14 + len(info) if off_bits is None else off_bits
    size = 14 + len(info) + len(image) if file_size is None else file_size
    return b"BM" + struct.pack("<IHHI", size, 0, 0, off) + info + image


def indexed(width, height, bits, header=40, clr_used=0):
    n = clr_used or (1 << bits)
    return bmp(info_header(header, width, height, bits, clr_used=clr_used) + palette(n), rows(width, height, bits))


def rle8_stream(width, height):
    s = b""
    for y in range(height):
        s += bytes((width, y & 0xFF, 0, 0))
    # an absolute run, a delta, end of bitmap
    return s + bytes((0, 3, 1, 2, 3, 0, 0, 2, 1, 0, 0, 1))


def rle4_stream(width, height):
    s = b""
    for y in range(height):
        s += bytes((width, ((y & 0xF) << 4) | ((y + 1) & 0xF), 0, 0))
    return s + bytes((0, 5, 0x12, 0x34, 0x50, 0, 0, 1))


def make_dib():
    t = "fuzz_dib"
    for bits in (1, 2, 4, 8):
        write(t, f"pal{bits}.bmp", indexed(7, 3, bits) + words())
    write(t, "pal8-clrused5.bmp", indexed(5, 2, 8, clr_used=5) + words(100, 200, 300, 400))
    write(t, "pal8-v4-header.bmp", indexed(4, 2, 8, header=108) + words())
    write(t, "pal4-v5-header.bmp", indexed(4, 2, 4, header=124) + words())
    write(t, "pal8-topdown.bmp", bmp(info_header(40, 4, -3, 8) + palette(256), rows(4, 3, 8)) + words())
    for bits in (16, 24, 32):
        write(t, f"rgb{bits}.bmp", bmp(info_header(40, 5, 2, bits), rows(5, 2, bits)) + words())
    write(t, "rgb16-565-bitfields.bmp",
          bmp(info_header(40, 3, 2, 16, BI_BITFIELDS) + struct.pack("<III", 0xF800, 0x07E0, 0x001F),
              rows(3, 2, 16)) + words())
    write(t, "rgb32-bitfields-v3.bmp",
          bmp(info_header(56, 3, 2, 32, BI_BITFIELDS, masks=(0xFF000000, 0x00FF0000, 0x0000FF00)),
              rows(3, 2, 32)) + words())
    write(t, "rgb32-bitfields-odd-masks.bmp",
          bmp(info_header(40, 3, 2, 32, BI_BITFIELDS) + struct.pack("<III", 0x3FF00000, 0x000FFC00, 0x3),
              rows(3, 2, 32)) + words())
    s = rle8_stream(6, 4)
    write(t, "rle8.bmp", bmp(info_header(40, 6, 4, 8, BI_RLE8, len(s)) + palette(256), s) + words())
    write(t, "rle8-no-white-16-colours.bmp",
          bmp(info_header(40, 6, 4, 8, BI_RLE8, len(s), clr_used=16) + palette(16), s) + words())
    s = rle4_stream(6, 3)
    write(t, "rle4.bmp", bmp(info_header(40, 6, 3, 4, BI_RLE4, len(s)) + palette(16), s) + words())
    # OS/2 core headers: 16-bit sizes, 3-byte colours.
    for bits in (1, 4, 8, 24):
        core = struct.pack("<IHHHH", 12, 5, 2, 1, bits)
        table = palette(1 << bits, core=True) if bits <= 8 else b""
        write(t, f"os2-core{bits}.bmp", bmp(core + table, rows(5, 2, bits)) + words())

    # Placement words at the edges of the range: whole sizes and positions
    # that leave 32 bits once scaled.
    small = indexed(4, 2, 1)
    write(t, "place-huge-size.bmp", small + words(0, 0, 300000000, 300000000))
    write(t, "place-huge-negative.bmp", small + words(-300000000, 300000000, -5, -7))
    write(t, "place-int-min.bmp", small + words(-2**31, -2**31, 2**31 - 1, 2**31 - 1))
    # The earlier finding: an RLE8 picture 3,000,000 pixels wide and 1 high at
    # 2835 pixels a metre, in 64 bytes, whose size in hundredths of a
    # millimetre overflowed 32 bits.
    wide = bytes.fromhex("424d4000000000000000" "3e000000" "28000000" "c0c62d00" "01000000" "0100"
                         "0800" "01000000" "02000000" "130b0000" "130b0000" "02000000" "00000000"
                         "00000000" "ffffff00" "0001")
    assert len(wide) == 64
    write(t, "rle8-3000000-wide-64-bytes.bmp", wide + words())
    write(t, "rle8-3000000-wide-placed.bmp", wide + words(214748364, -214748364, 0, 0))

    # Header lengths that lie.
    good = info_header(40, 4, 2, 24)
    image = rows(4, 2, 24)
    write(t, "lie-bisize-124-in-40.bmp", bmp(struct.pack("<I", 124) + good[4:], image) + words())
    write(t, "lie-bisize-41.bmp", bmp(struct.pack("<I", 41) + good[4:], image) + words())
    write(t, "lie-offbits-past-end.bmp", bmp(good, image, off_bits=0x7FFFFFF0) + words())
    write(t, "lie-offbits-inside-header.bmp", bmp(good, image, off_bits=30) + words())
    write(t, "lie-offbits-53.bmp", bmp(good, image, off_bits=53) + words())
    write(t, "lie-size-image-short.bmp", bmp(info_header(40, 3, 2, 24, size_image=10), rows(3, 2, 24)) + words())
    write(t, "lie-size-image-huge.bmp", bmp(info_header(40, 3, 2, 24, size_image=0xFFFFFFF0), rows(3, 2, 24)) + words())
    s = rle8_stream(6, 4)
    write(t, "lie-rle8-size-image-past-end.bmp",
          bmp(info_header(40, 6, 4, 8, BI_RLE8, 100000) + palette(256), s) + words())
    write(t, "lie-clrused-huge.bmp", bmp(info_header(40, 4, 2, 4, clr_used=0xFFFFFFFF) + palette(16),
                                         rows(4, 2, 4)) + words())
    write(t, "lie-clrused-beyond-table.bmp", bmp(info_header(40, 4, 2, 4, clr_used=20) + palette(16),
                                                 rows(4, 2, 4)) + words())
    # Indexed pictures without the colours their indices need: refused with
    # the reason, never drawn blank.
    for bits in (1, 2):
        write(t, f"lie-pal{bits}-no-table.bmp", bmp(info_header(40, 7, 3, bits), rows(7, 3, bits)) + words())
    write(t, "lie-height-huge.bmp", bmp(info_header(40, 4, 0x7FFFFFFF, 24), image) + words())
    write(t, "lie-width-huge-1bit.bmp", bmp(info_header(40, 0x7FFFFFFF, 1, 1) + palette(2), image) + words())
    write(t, "lie-rle8-topdown.bmp", bmp(info_header(40, 6, -4, 8, BI_RLE8, len(s)) + palette(256), s) + words())
    write(t, "lie-bitfields-masks-missing.bmp", bmp(info_header(40, 3, 2, 32, BI_BITFIELDS), rows(3, 2, 32),
                                                    off_bits=54) + words())
    v5 = bytearray(info_header(124, 4, 2, 24))
    struct.pack_into("<I", v5, 56, 0x4D424544)  # 'MBED': a profile...
    struct.pack_into("<II", v5, 112, 0xFFFFFF00, 0x1000)  # ...far outside the block
    write(t, "lie-v5-profile-outside.bmp", bmp(bytes(v5), image) + words())
    write(t, "short-13-bytes.bmp", bmp(good, image)[:13])


# ---------------------------------------------------------------------------
# Texts for the page reader. Its last 5 bytes also place the reader by hand.

def make_pagereader():
    t = "fuzz_pagereader"
    write(t, "crlf-pages.txt", b"BOLLA N. 1\r\nRiga due\r\n\fPagina 2\r\nAltro\r\n\fPagina 3\r\n")
    write(t, "lf-only.txt", b"uno\ndue\ntre\n\fquattro\n")
    write(t, "overstrike-bold.txt", b"TOTALE\rTOTALE\r\nNormale\r\n")
    write(t, "overstrike-underline.txt", b"Importo 1234\r________\r\n\fA\rA\rA\r\n")
    write(t, "layer-byte-a5.txt", b"N\xa5O\r\n\xa5X\r\xa5\r\n")
    write(t, "ff-runs.txt", b"\f\f\fA\r\n\f\f\f\fB\r\n\f\f")
    write(t, "sub-ends-text.txt", b"uno\r\ndue\r\n\x1atre\r\n\fquattro\r\n")
    write(t, "nul-in-layer.txt", b"AB\0CD\rXY\r\n\0\0\r\n")
    write(t, "trailing-blanks-sub.txt", b"fine\r\n\f  \r\0\x1a\x1a  ")
    write(t, "101-lines.txt", b"".join(b"L%d\r\n" % i for i in range(1, 102)) + b"\fP2\r\n")
    write(t, "long-line-25000.txt", b"A" * 25000 + b"\r\nB\r\n")
    write(t, "window-cut.txt", b"".join(b"%05d" % i + b"x" * 200 + b"\r\n" for i in range(150)))
    write(t, "empty.txt", b"")
    write(t, "cr-only.txt", b"A\rB\rC\rD\r")
    write(t, "backward-two-ff.txt", b"P1\r\n\fP2\r\n\fP3\r\n\fP4\r\n" + b"\x03\x09\x00\x00\x00")
    # A first byte of 0x80 or more picks the sheet's lines: 0x94, 49 lines
    # (A4 landscape at 6 lpi), of 52-line COBOL pages with low-values.
    write(t, "sheet-49-cobol.txt", b"\x94" + (b"".join(b"R%d\0\0\0CAMPO\0\0X\r\n" % i for i in range(1, 53)) + b"\f") * 3)
    # UTF-8 (its first byte 0xE2 also picks 27 lines and the OEM face): box
    # drawing, accents, a character no OEM code page has, a line longer than
    # the window.
    box = "┌──────┐\r\n│ Città │\r\n└──────┘ € ☃\r\n".encode()
    write(t, "utf8-box-oem.txt", box * 20 + b"\f" + "à".encode() * 12000 + b"\r\nfine\r\n")
    write(t, "utf8-bom.txt", b"\xef\xbb\xbf" + "perché\r\n\fpiù\r\n".encode())
    # TABs to the stops of 8 columns, after NULs and in a layer after a CR;
    # nroff's backspace bold and underline, a backspace at column 0, and
    # both overstrikes in one line.
    write(t, "tabs-backspaces.txt",
          b"AB\tCD\tEF\r\nCOD\0\0\tQTA\r\nTOT\tVAL\r______\t___\r\n"
          b"N\bNA\bAM\bME\bE\t_\bl_\bs\r\n\b\bX\bX\r\nTOTALE\b\b\b\b\b\b______\rTOTALE\r\n\f"
          + "Città\tè\b_\r\n".encode())


# ---------------------------------------------------------------------------
# Option words: a selector byte (bit 0: the words follow "lumo /p text.txt"),
# the words, a NUL, then the option file.

def make_options():
    t = "fuzz_options"
    opt = lambda words, file=b"": b"\x01" + words + b"\0" + file
    raw = lambda words, file=b"": b"\x00" + words + b"\0" + file
    write(t, "words-full.opt", opt(b"2 L couriernew b n 1006 form.bmp 0 0 2100 2970"))
    write(t, "words-auto-pitch.opt", opt(b"1 P courier s i ?"))
    write(t, "words-pitch-zero.opt", opt(b"1 P courier n n 0"))
    write(t, "words-pitch-1200.opt", opt(b"0 L terminal n n 1200"))
    write(t, "words-pitch-negative.opt", opt(b"-3 P mslinedraw b n -1208"))
    write(t, "words-oem-ansi.opt", opt(b"1 P courieroem n n 10"))
    write(t, "words-long-face.opt", opt(b"1 P " + b"F" * 60 + b" n n 10"))
    write(t, "words-numbers-wrap.opt", opt(b"99999999999 P courier n n 4294967396 x 2147483648 -2147483649 1 1"))
    write(t, "file-words.opt", opt(b"", b"2 L couriernew b n 1006\r\n"))
    write(t, "file-sub-and-controls.opt", opt(b"", b"1\tL\x01couriernew \x7f{b}~ n 10\x1a2 P"))
    write(t, "file-long.opt", opt(b"", b"1 P courier n n 10 " * 150))
    write(t, "raw-px.opt", raw(b'/px text.txt "Lumo PDF" 1 L'))
    write(t, "raw-pt.opt", raw(b'/pt "text.txt" "lumo pdf" lumo Lport'))
    write(t, "raw-quoted-path.opt", raw(b'/p "un file.txt" 1 P'))
    write(t, "raw-empty.opt", raw(b""))
    write(t, "raw-switches-only.opt", raw(b"/p /px"))


# ---------------------------------------------------------------------------
# Whole jobs: text |LUMO| option words (or "$" and the option file) |LUMO| bitmap,
# and for the print server's filter |LUMO| the job's copies.

def make_job():
    t = "fuzz_job"
    job = lambda text, words, bitmap=b"": text + b"|LUMO|" + words + b"|LUMO|" + bitmap
    report = (b"BOLLA DI ACCOMPAGNAMENTO N. 1234\r\nCod.  Descrizione\r\nA001  Carta\r____\r\n"
              b"\fPagina 2\r\nTOTALE\rTOTALE\r\n\fPagina 3\r\n")
    write(t, "defaults.job", job(report, b""))
    write(t, "form-rle8.job", job(report, b"1 P couriernew b n 1006 form.bmp 0 0 2100 2970",
                                  bmp(info_header(40, 6, 4, 8, BI_RLE8, len(rle8_stream(6, 4))) + palette(256),
                                      rle8_stream(6, 4))))
    write(t, "form-pal1-own-size.job", job(report, b"2 L courier s i 1208 form.bmp 100 100 0 0", indexed(9, 5, 1)))
    write(t, "form-rgb24-tiny.job", job(b"A\r\n", b"1 P terminal n n 10 form.bmp -5 -5 1 1",
                                        bmp(info_header(40, 5, 2, 24), rows(5, 2, 24))))
    write(t, "form-bad.job", job(report, b"1 P couriernew n n 10 form.bmp 0 0 100 100", b"BMnot a bitmap"))
    write(t, "form-missing.job", job(report, b"1 P couriernew n n 10 nosuch.bmp"))
    # Forms that cannot be used: the job ends before its first page, no PDF.
    write(t, "form-pal2-no-table.job", job(report, b"1 P couriernew n n 10 form.bmp 0 0 100 100",
                                           bmp(info_header(40, 7, 3, 2), rows(7, 3, 2))))
    write(t, "form-cut-in-image.job", job(report, b"1 P couriernew n n 10 form.bmp",
                                          bmp(info_header(40, 5, 2, 24), rows(5, 2, 24))[:70]))
    write(t, "option-file.job", job(report, b"$2 L courieroem b n 1006\r\n"))
    write(t, "auto-pitch-wide.job", job(b"X" * 300 + b"\r\n" + b"Y\r\n" * 120, b"1 L courieransi n n ?"))
    write(t, "pitch-zero.job", job(report, b"1 P courier n n 0"))
    write(t, "empty-text.job", job(b"", b"1 P"))
    write(t, "sub-only.job", job(b"\x1a", b""))
    write(t, "controls-and-high-bytes.job", job(bytes(range(256)) + b"\r\n", b"1 P courieroem n n 10"))
    # 250 lines with no form feed: pages of 49 lines on a landscape A4 sheet.
    write(t, "sheet-ends-page.job", job(b"".join(b"RIGA %d\r\n" % i for i in range(1, 251)), b"1 L courier n n 10"))
    write(t, "utf8-accents.job", job("Città perché € ┌─┐\r\n\fpiù\r\n".encode(), b"1 P courieroem n n 1208"))
    # The copies word at and past the server's limit (3 for the target), below one, wrapping.
    for name, word in (("at-limit", b"3"), ("past-limit", b"4"), ("zero", b"0"), ("negative", b"-32769"),
                       ("wraps", b"4294967297"), ("huge", b"99999999999999999999")):
        write(t, "copies-%s.job" % name, job(report, word + b" L couriernew n n 10"))
    # The filter's job: its own copies (made after it) and the copies word.
    filter_job = lambda text, words, bitmap, copies: job(text, words, bitmap) + b"|LUMO|" + copies
    write(t, "filter-job-copies.job", filter_job(report, b"1 L couriernew b n 1006 form.bmp 0 0 2100 2970",
                                                 indexed(9, 5, 1), b"3"))
    write(t, "filter-word-copies.job", filter_job(report, b"2,P,courier,n,n,10", b"", b"1"))
    write(t, "filter-job-copies-past-limit.job", filter_job(report, b"1 P", b"", b"4"))
    write(t, "filter-word-past-limit.job", filter_job(report, b"9999 P", b"", b"1"))
    write(t, "filter-negative-word.job", filter_job(report, b"-4294967290 P", b"", b"0"))


# ---------------------------------------------------------------------------
# Printers: a selector byte (bit 0: landscape), then
# name |LUMO| pdf-printer.conf |LUMO| user lpoptions |LUMO| system lpoptions.

def make_printer():
    t = "fuzz_printer"
    prn = lambda sel, name, pdf=b"", user=b"", system=b"": (bytes((sel,)) + name + b"|LUMO|" + pdf + b"|LUMO|" + user +
                                                        b"|LUMO|" + system)
    write(t, "q1-landscape.prn", prn(1, b"q1", user=b"Dest q1 copies=2 media=iso_a5_148x210mm\nDefault q2\n"))
    write(t, "q2-upper-case.prn", prn(0, b"Q2", user=b"Dest q2 orientation-requested=4 sides=two-sided-short-edge\n"))
    write(t, "q1-pagesize-landscape-word.prn",
          prn(0, b"q1", user=b"Dest q1 PageSize=Letter landscape print-color-mode=monochrome\n"))
    write(t, "q1-instance-default.prn", prn(1, b"q1", user=b"Dest q1/draft copies=3\nDefault q1/draft\n"))
    write(t, "q1-user-file-too.prn", prn(0, b"q1", user=b"Dest q1 copies=2\n",
                                         system=b"Dest q1 orientation-requested=4\nDefault q2\n"))
    write(t, "unknown-saved-dest.prn", prn(1, b"q2", user=b"Dest gone-away copies=7\nDest q2 media=na_letter_8.5x11in\n"))
    write(t, "custom-media.prn", prn(0, b"q1", user=b"Dest q1 media=Custom.100x150mm\n"))
    write(t, "pdf.prn", prn(1, b"Lumo PDF", pdf=b"orientation=portrait\ncopies=3\npaper=A5\ndefault=no\nfuture=1\n"))
    write(t, "pdf-lower-case.prn", prn(0, b"lumo pdf", pdf=b"# comment\norientation=landscape\ncopies=99999\n"
                                                        b"paper=nonsense\ndefault=yes\n"))
    write(t, "pdf-default-then-q1.prn", prn(1, b"q1", pdf=b"default=yes\n"))
    write(t, "no-such-printer.prn", prn(0, b"nosuch", user=b"Default nosuch\n"))
    write(t, "bad-name.prn", prn(1, b"q 1/x?#", user=b"Dest q1\n"))
    write(t, "long-name.prn", prn(0, b"q" * 200))
    write(t, "lpoptions-crlf-comments-blanks.prn",
          prn(1, b"q2", user=b"# saved\r\n  Dest gone#x copies=2\r\nDest kept\\#1 y=\\#2\rDefault\tq1\r\n",
              system=b"Dest q1 copies=4\n"))
    # A finding: a NUL byte inside a saved destination's name. Our reader took
    # the whole line where libcups stops at the NUL, and saving q1's settings
    # gave that line's options to a destination "q".
    write(t, "finding-lpoptions-nul-in-name.prn", b'\x00q1|LUMO||LUMO|Dest q\x00LUMO|Dest q1 or/ientation-requested=4\nDefa%%%%%%%%%%%%%%%%%%%ult q/\n')


def main():
    make_dib()
    make_pagereader()
    make_options()
    make_job()
    make_printer()


if __name__ == "__main__":
    main()
