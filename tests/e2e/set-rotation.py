#!/usr/bin/env python3
"""Writes a rotation into the track header (tkhd) of the first video track of an MP4/MOV file,
in place: the 3x3 display matrix a player applies to the stored frame.

    set-rotation.py <file> <degrees clockwise: 90, 180 or 270>
"""
import struct
import sys

CONTAINERS = {b"moov", b"trak", b"mdia", b"minf", b"stbl", b"edts", b"udta"}


def boxes(data, start, end):
    pos = start
    while pos + 8 <= end:
        size, kind = struct.unpack(">I4s", data[pos:pos + 8])
        header = 8
        if size == 1:
            size = struct.unpack(">Q", data[pos + 8:pos + 16])[0]
            header = 16
        elif size == 0:
            size = end - pos
        if size < header or pos + size > end:
            raise SystemExit(f"a broken box at {pos}")
        yield kind, pos, pos + header, pos + size
        pos += size


def find(data, start, end, kind):
    return [b for b in boxes(data, start, end) if b[0] == kind]


def main():
    path, degrees = sys.argv[1], int(sys.argv[2])
    with open(path, "rb") as f:
        data = bytearray(f.read())
    (_, _, moov_body, moov_end), = find(data, 0, len(data), b"moov")
    for _, _, trak_body, trak_end in find(data, moov_body, moov_end, b"trak"):
        (_, _, mdia_body, mdia_end), = find(data, trak_body, trak_end, b"mdia")
        (_, _, hdlr_body, _), = find(data, mdia_body, mdia_end, b"hdlr")
        if data[hdlr_body + 8:hdlr_body + 12] != b"vide":
            continue
        (_, _, tkhd_body, _), = find(data, trak_body, trak_end, b"tkhd")
        version = data[tkhd_body]
        # version 0: 4 flags/version, created, modified, id, reserved, duration (4 each);
        # version 1: the times and the duration take 8 bytes each. Then 8 reserved, layer,
        # group, volume, reserved (2 each), then the matrix; then width and height (16.16).
        matrix_at = tkhd_body + (4 + 8 + 8 + 4 + 4 + 8 if version == 1 else 4 + 4 + 4 + 4 + 4 + 4)
        matrix_at += 8 + 2 + 2 + 2 + 2
        width, height = struct.unpack(">II", data[matrix_at + 36:matrix_at + 44])
        width >>= 16
        height >>= 16
        one, w_one = 1 << 16, 1 << 30
        # Rows (a b u) (c d v) (tx ty w); a point (x y 1) is shown at (x y 1) * matrix.
        a, b, c, d, tx, ty = {
            0: (one, 0, 0, one, 0, 0),
            90: (0, one, -one, 0, height, 0),
            180: (-one, 0, 0, -one, width, height),
            270: (0, -one, one, 0, 0, width),
        }[degrees]
        tx <<= 16
        ty <<= 16
        data[matrix_at:matrix_at + 36] = struct.pack(">iiiiiiiii", a, b, 0, c, d, 0, tx, ty, w_one)
        with open(path, "wb") as f:
            f.write(data)
        return
    raise SystemExit("no video track")


main()
