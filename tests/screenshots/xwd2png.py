#!/usr/bin/python3
# Turns an X window dump (xwd -root, 24 or 32 bits a pixel, TrueColor) into a PNG, with nothing
# but the standard library: xwd2png.py IN.xwd OUT.png [WINDOW.xwd X Y ...]. Each WINDOW dump (xwd -id)
# is drawn over the picture at X, Y: a dialog that the root dump of Xvfb shows black is drawn from
# its own window.
import struct
import sys
import zlib


def read(src):
    data = open(src, "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, _, _, _, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask = fields[14], fields[15], fields[16]
    ncolors = fields[19]
    at = header_size + ncolors * 12
    if bits_per_pixel not in (24, 32):
        sys.exit("xwd2png: %d bits a pixel is not handled" % bits_per_pixel)
    step = bits_per_pixel // 8
    shift = lambda mask: (mask & -mask).bit_length() - 1
    rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)
    rows = []
    for y in range(height):
        line = data[at + y * bytes_per_line: at + y * bytes_per_line + width * step]
        out = bytearray(b"\0")
        for x in range(0, width * step, step):
            chunk = line[x:x + step] + b"\0" * (4 - step)
            p = struct.unpack("<I" if byte_order == 0 else ">I", chunk)[0]
            out += bytes(((p & red_mask) >> rs, (p & green_mask) >> gs, (p & blue_mask) >> bs))
        rows.append(bytearray(out))
    return width, height, rows


def main(src, dst, overlays):
    width, height, rows = read(src)
    for i in range(0, len(overlays) - 2, 3):
        w, h, over = read(overlays[i])
        ox, oy = int(overlays[i + 1]), int(overlays[i + 2])
        for y in range(h):
            if 0 <= oy + y < height:
                x0, x1 = max(0, ox), min(width, ox + w)
                if x0 < x1:
                    rows[oy + y][1 + 3 * x0:1 + 3 * x1] = over[y][1 + 3 * (x0 - ox):1 + 3 * (x1 - ox)]

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(bytes(r) for r in rows), 6)) + chunk(b"IEND", b"")
    open(dst, "wb").write(png)


main(sys.argv[1], sys.argv[2], sys.argv[3:])
