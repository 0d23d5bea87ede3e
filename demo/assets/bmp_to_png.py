#!/usr/bin/env python3
"""bmp_to_png.py - converts an uncompressed 24- or 32-bit BMP (as SDL_SaveBMP writes it)
to PNG with nothing but the standard library. Optional integer zoom for pixel art.

    bmp_to_png.py IN.bmp OUT.png [ZOOM]
"""
import struct
import sys
import zlib


def read_bmp(path):
    data = open(path, "rb").read()
    if data[:2] != b"BM":
        raise SystemExit(f"{path}: not a BMP file")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bits = struct.unpack_from("<H", data, 28)[0]
    if bits not in (24, 32):
        raise SystemExit(f"{path}: {bits}-bit BMP not supported")
    step = bits // 8
    pitch = (width * step + 3) & ~3
    rows = []
    for y in range(abs(height)):
        source = y if height < 0 else abs(height) - 1 - y
        start = offset + source * pitch
        row = bytearray()
        for x in range(width):
            b, g, r = data[start + x * step:start + x * step + 3]
            row += bytes((r, g, b))
        rows.append(bytes(row))
    return width, abs(height), rows


def write_png(path, width, height, rows, zoom):
    raw = bytearray()
    for row in rows:
        wide = b"".join(row[i:i + 3] * zoom for i in range(0, len(row), 3))
        for _ in range(zoom):
            raw += b"\0" + wide

    def chunk(kind, payload):
        body = kind + payload
        return struct.pack(">I", len(payload)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width * zoom, height * zoom, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
                  + chunk(b"IEND", b""))


if __name__ == "__main__":
    if len(sys.argv) not in (3, 4):
        raise SystemExit(__doc__)
    zoom = int(sys.argv[3]) if len(sys.argv) == 4 else 1
    w, h, pixels = read_bmp(sys.argv[1])
    write_png(sys.argv[2], w, h, pixels, zoom)
