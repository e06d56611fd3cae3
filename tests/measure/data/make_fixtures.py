#!/usr/bin/env python3
"""Builds the measurement-block fixtures from the stored layout, field by
field, independently of the program's writer. Run from this folder."""
import hashlib
import struct

OUTER = bytes.fromhex("0d78f9549a0ac04988881fe8e570874a")
INNER = bytes.fromhex("e102a12ecf6bae4f90a77208805eade6")


def i32(v):
    return struct.pack("<i", v)


def colour(r, g, b):
    return i32(r + g * 256 + b * 65536)


def record(kind, sub, box, pen_width, rgb, label, body, text=False):
    x0, y0, x1, y1 = box
    head = (i32(197 + len(body)) + i32(kind) + i32(x0) + i32(y0) + i32(x1) + i32(y1)
            + i32(0 if text else 1) + i32(0) + i32(pen_width) + i32(1) + colour(*rgb)
            + i32(0) + bytes(8) + i32(0) + bytes([sub]) + i32(label[0]) + i32(label[1])
            + bytes(128))
    assert len(head) == 197
    return head + body


def line_body(form, arrow):
    body = i32(form) + i32(0) + i32(1 if arrow else 0) + bytes(16)
    assert len(body) == 28
    return body


def block(resolution, records):
    body = (i32(1) + i32(-1) + i32(0) + struct.pack("<d", resolution) + i32(len(records))
            + i32(1) + bytes(128))
    assert len(body) == 156
    for r in records:
        body += r
    sized = i32(len(body) + 36) + body
    return OUTER + INNER + hashlib.md5(sized).digest() + sized


# The shapes of the fixture, as the test builds them:
#  free line (10.9, 20.2)-(100.5, 50.7), width 2, red (255, 0, 0), label offset (3.7, -4.2)
#  horizontal line (5, 60)-(200, 60), width 0, (255, 192, 203) pink
#  vertical line (-7.5, 10)-(-7.5, 90), width 1, (255, 20, 147) deeppink
#  arrow (0, 0)-(100, 0), width 3, (165, 42, 42) brown
#  point (320.99, 240.01), width 0, (0, 128, 0) green, label offset (-12, 8)
records = [
    record(3, 2, (10, 20, 100, 50), 2, (255, 0, 0), (3, -4), line_body(3, False)),
    record(3, 2, (5, 60, 200, 60), 0, (255, 192, 203), (0, 0), line_body(5, False)),
    record(3, 2, (-7, 10, -7, 90), 1, (255, 20, 147), (0, 0), line_body(4, False)),
    record(3, 2, (0, 0, 100, 0), 3, (165, 42, 42), (0, 0), line_body(3, True)),
    record(0, 1, (320, 240, 320, 240), 0, (0, 128, 0), (-12, 8), i32(12)),
]
with open("block_lines_point.bin", "wb") as f:
    f.write(block(4000000.0, records))
with open("block_resolution_only.bin", "wb") as f:
    f.write(block(1000000.0, []))
