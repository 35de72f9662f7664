#!/usr/bin/env python3
"""The page's images, made from the committed ones at build time.

page_images.py font IN.bmp OUT.bmp     the font as an 8-bit indexed BMP
page_images.py icon IN.png FACTOR OUT.png   the icon, FACTOR times as large

The font is grey on black in at most 256 shades, so one byte a pixel holds it
exactly: a third of the 24-bit file before any compression. The palette is the
image's own colours in ascending order, so the output depends on the pixels
alone. The icon is enlarged by repeating pixels, for launchers that want one
larger than 128 pixels. Inputs other than the kinds the project commits (an
uncompressed 24-bit BMP; an unfiltered 8-bit RGBA PNG) are errors.
"""
import struct
import sys
import zlib

BMP_FILE_HEADER = struct.Struct("<2sIHHI")
BMP_INFO_HEADER = struct.Struct("<IiiHHIIiiII")
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def fail(message):
    """Stops with a message naming what the input lacks."""
    sys.exit(f"page_images.py: {message}")


def read_bmp(data):
    """A 24-bit BMP's rows, top first, each a list of (blue, green, red) byte triples."""
    magic, _, _, _, pixel_offset = BMP_FILE_HEADER.unpack_from(data, 0)
    size, width, height, planes, bits, compression = BMP_INFO_HEADER.unpack_from(data, BMP_FILE_HEADER.size)[:6]
    if magic != b"BM" or size < BMP_INFO_HEADER.size or planes != 1 or bits != 24 or compression != 0:
        fail("the font is not an uncompressed 24-bit BMP")
    stride = (width * 3 + 3) // 4 * 4
    rows = []
    for row in range(abs(height)):
        line = data[pixel_offset + row * stride:][:width * 3]
        rows.append([line[3 * x:3 * x + 3] for x in range(width)])
    # A positive height stores the bottom row first.
    return rows[::-1] if height > 0 else rows


def indexed_bmp(rows):
    """An 8-bit BMP of the rows, stored bottom row first as every BMP reader expects."""
    palette = sorted({pixel for row in rows for pixel in row})
    if len(palette) > 256:
        fail(f"the font has {len(palette)} colours, more than an 8-bit palette holds")
    index = {pixel: i for i, pixel in enumerate(palette)}
    width, height = len(rows[0]), len(rows)
    stride = (width + 3) // 4 * 4
    pixels = b"".join(bytes(index[p] for p in row).ljust(stride, b"\0") for row in reversed(rows))
    colours = b"".join(pixel + b"\0" for pixel in palette)
    pixel_offset = BMP_FILE_HEADER.size + BMP_INFO_HEADER.size + len(colours)
    file_header = BMP_FILE_HEADER.pack(b"BM", pixel_offset + len(pixels), 0, 0, pixel_offset)
    info_header = BMP_INFO_HEADER.pack(BMP_INFO_HEADER.size, width, height, 1, 8, 0, len(pixels),
                                       2835, 2835, len(palette), 0)
    return file_header + info_header + colours + pixels


def png_chunks(data):
    """The (type, body) chunks of a PNG file."""
    if not data.startswith(PNG_SIGNATURE):
        fail("the icon is not a PNG")
    chunks, at = [], len(PNG_SIGNATURE)
    while at < len(data):
        (length,) = struct.unpack_from(">I", data, at)
        chunks.append((data[at + 4:at + 8], data[at + 8:at + 8 + length]))
        at += 12 + length
    return chunks


def read_png(data):
    """An unfiltered 8-bit RGBA PNG's rows, each as bytes of 4 per pixel."""
    chunks = png_chunks(data)
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    if depth != 8 or colour != 6 or interlace != 0:
        fail("the icon is not an 8-bit RGBA PNG")
    raw = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
    stride = 1 + 4 * width
    rows = [raw[y * stride:(y + 1) * stride] for y in range(height)]
    if any(row[0] != 0 for row in rows):
        fail("the icon's rows are filtered")
    return [row[1:] for row in rows]


def png_chunk(kind, body):
    """One chunk: length, type, body and the CRC of type and body."""
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def enlarged_png(rows, factor):
    """A PNG of the rows with every pixel repeated factor times across and down."""
    wide = [b"".join(row[x:x + 4] * factor for x in range(0, len(row), 4)) for row in rows]
    raw = b"".join(b"\0" + row for row in wide for _ in range(factor))
    header = struct.pack(">IIBBBBB", len(wide[0]) // 4, len(rows) * factor, 8, 6, 0, 0, 0)
    return (PNG_SIGNATURE + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", zlib.compress(raw, 9))
            + png_chunk(b"IEND", b""))


def main():
    """Reads the input named on the command line and writes the image asked for."""
    args = sys.argv[1:]
    if args[:1] == ["font"] and len(args) == 3:
        source, target, make = args[1], args[2], lambda data: indexed_bmp(read_bmp(data))
    elif args[:1] == ["icon"] and len(args) == 4 and args[2].isdigit():
        source, target = args[1], args[3]
        make = lambda data: enlarged_png(read_png(data), int(args[2]))
    else:
        sys.exit("\n".join(__doc__.splitlines()[2:4]))
    with open(source, "rb") as file:
        image = make(file.read())
    with open(target, "wb") as file:
        file.write(image)


if __name__ == "__main__":
    main()
