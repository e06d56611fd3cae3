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


def point(x, y):
    return i32(x) + i32(y)


def points(pts):
    return b"".join(point(x, y) for x, y in pts)


def line_body(form, arrow):
    body = i32(form) + i32(0) + i32(1 if arrow else 0) + bytes(16)
    assert len(body) == 28
    return body


def text_body(rgb, text):
    units = text.encode("utf-16-le") + b"\0\0"
    body = bytes(92) + colour(*rgb) + i32(1) + i32(len(units) // 2) + units
    assert len(body) == 104 + len(units)
    return body


def scale_bar_body(rgb, pixels, resolution):
    metres = pixels / resolution if resolution else 0.0
    stored = -1 if resolution else int(pixels)
    body = (i32(20) + colour(*rgb) + i32(0xFFFFFF) + struct.pack("<d", metres) + i32(stored)
            + i32(3) + i32(0))
    assert len(body) == 32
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

# A text box (30.6, 40.2)-(150.9, 70.4), width 1, (0, 0, 255) blue, text
# "Slide 3 \u00b5m": its label offset is its point 0.
with open("block_text.bin", "wb") as f:
    f.write(block(2500000.0, [
        record(7, 0, (30, 40, 150, 70), 1, (0, 0, 255), (30, 40), text_body((0, 0, 255), "Slide 3 \u00b5m"),
               text=True),
    ]))
# A scale bar at (320.5, 240.2), 120.7 pixels long, width 2, (255, 0, 0) red,
# label offset (5, -9): with a resolution of 1,000,000 pixels per metre the
# length is kept in metres, without one in whole pixels.
bar = dict(box=(320, 240, 320, 240), pen_width=2, rgb=(255, 0, 0), label=(5, -9))
for name, res in (("block_scalebar.bin", 1000000.0), ("block_scalebar_pixels.bin", 0.0)):
    with open(name, "wb") as f:
        f.write(block(res, [record(15, 0, body=scale_bar_body((255, 0, 0), 120.7, res), **bar)]))

# Every other record kind, one shape each, in this order (pen width, colour
# and points as the test builds them; label offsets 0 unless given):
def slots(pts, n):
    return points(pts) + bytes(8 * (n - len(pts)))


def lines_body(form, used, pts, parallel, width, rgb):
    body = (i32(form) + i32(used) + slots(pts, 8) + i32(0 if parallel else 1) + i32(2) + i32(width)
            + i32(1) + colour(*rgb) + bytes(8))
    assert len(body) == 100
    return body


def circle_body(form, pts, tail):
    body = i32(form) + slots(pts, 3) + i32(tail) + bytes(40)
    assert len(body) == 72
    return body


def kind_text_body(text, rgb):
    units = text.encode("utf-16-le") + bytes(2)
    return bytes(92) + colour(*rgb) + i32(1) + i32(len(units) // 2) + units


def first_twice(pts):
    x, y = pts[0]
    return (x, y, x, y)


BLUE, GREEN, ORANGE, GREY = (0, 0, 255), (0, 128, 0), (255, 165, 0), (128, 128, 128)
square = [(0, 0), (10, 0), (10, 10), (0, 10)]
curve = [(0, 0), (3, 4), (3, 10)]
angle = [(10, 0), (0, 0), (0, 10)]
angle4 = [(0, 0), (100, 0), (30, 50), (30, 150)]
parallel = [(0, 0), (100, 0), (0, 50), (80, 50)]
two_parallels = [(0, 0), (100, 0), (0, 10), (100, 10), (0, 30), (100, 30), (0, 50), (100, 50)]
vertical = [(0, 0), (100, 0), (50, 70)]
vertical_foot = (50, 0)
vertical4 = [(0, 0), (100, 0), (40, 0), (40, 60)]
circle = [(150, 150), (190, 150)]
circle2 = [(110, 150), (190, 150)]
circle3 = [(110, 150), (190, 150), (150, 110)]
annulus = [(150, 150), (170, 150), (200, 150)]
two_circles = [(100, 100), (120, 100), (200, 100), (230, 100)]
three_pt_two = [(80, 100), (120, 100), (100, 80), (180, 100), (220, 100), (200, 80)]
three_pt_centres = [(100, 100), (200, 100)]
arc = [(170, 150), (150, 130), (130, 150)]
RESOLUTION = 4000000.0
kinds = [
    record(3, 3, (10, 20, 100, 50), 1, BLUE, (0, 0), line_body(0, False)),  # rectangle
    record(3, 5, (30, 40, 230, 140), 2, GREEN, (5, 6), line_body(2, False)),  # ellipse
    record(6, 3, first_twice(square), 1, ORANGE, (0, 0), i32(4) + points(square)),  # polygon
    record(16, 2, first_twice(curve), 1, GREY, (0, 0), i32(3) + points(curve)),  # curve
    record(1, 8, first_twice(angle), 1, BLUE, (0, 0), points(angle)),  # three-point angle
    record(1, 8, first_twice(angle4), 1, BLUE, (0, 0),
           points(angle4[:3]) + bytes([1]) + point(*angle4[3])),  # four-point angle
    record(8, 4, first_twice(parallel), 2, GREEN, (0, 0),
           lines_body(0, 4, parallel, True, 2, GREEN)),  # parallel
    record(8, 4, first_twice(two_parallels), 1, ORANGE, (0, 0),
           lines_body(3, 8, two_parallels, False, 1, ORANGE)),  # two parallels
    record(8, 4, first_twice(vertical), 1, GREY, (0, 0),
           lines_body(2, 4, vertical + [vertical_foot], False, 1, GREY)),  # perpendicular
    record(8, 4, first_twice(vertical4), 3, BLUE, (0, 0),
           lines_body(1, 4, vertical4, False, 3, BLUE)),  # four-point perpendicular
    record(10, 7, first_twice(circle), 1, GREEN, (0, 0), circle_body(0, circle, 0)),  # circle
    record(10, 7, first_twice(circle2), 1, GREEN, (0, 0), circle_body(1, circle2, 2)),  # two-point circle
    record(10, 7, first_twice(circle3), 1, GREEN, (0, 0), circle_body(2, circle3, 3)),  # three-point circle
    record(12, 7, first_twice(annulus), 1, ORANGE, (0, 0), circle_body(4, annulus, 3)),  # annulus
    record(13, 4, first_twice(two_circles), 1, GREY, (0, 0),
           i32(5) + points(two_circles[:2]) + bytes(8) + i32(4) + points(two_circles[2:]) + bytes(24)),
    record(13, 4, first_twice(three_pt_two), 1, GREY, (0, 0),
           i32(6) + points(three_pt_two[:3]) + i32(6) + points(three_pt_two[3:])
           + points(three_pt_centres)),  # three-point two circles
    record(11, 2, first_twice(arc), 1, BLUE, (0, 0), i32(3) + points(arc) + i32(3) + bytes(40)),  # arc
    record(7, 0, (10, 200, 110, 240), 1, (255, 255, 0), (10, 200), kind_text_body("abc", (255, 255, 0)),
           text=True),  # text
    record(15, 0, (320, 240, 320, 240), 1, (255, 255, 255), (0, 0),
           i32(20) + colour(255, 255, 255) + i32(0xFFFFFF) + struct.pack("<d", 200 / RESOLUTION)
           + i32(-1) + i32(3) + i32(0)),  # scale bar of 200 px
]
for r in kinds:
    assert len(r) >= 197
with open("block_every_kind.bin", "wb") as f:
    f.write(block(RESOLUTION, kinds))


def named(rec, name):
    """The record with a name in its 128 reserved bytes (offset 69, UTF-16, 0-terminated)."""
    units = name.encode("utf-16-le") + b"\0\0"
    assert len(units) <= 128
    return rec[:69] + units + rec[69 + len(units):]


# A named line, a record of a kind no reader knows (99), an unnamed point:
# two shapes come back, the first with its name, and one record is lost.
with open("block_named_unknown.bin", "wb") as f:
    f.write(block(4000000.0, [
        named(record(3, 2, (10, 20, 100, 50), 2, (255, 0, 0), (0, 0), line_body(3, False)), "Edge \u00e4"),
        record(99, 0, (1, 2, 3, 4), 1, (0, 0, 255), (0, 0), bytes(40)),
        record(0, 1, (320, 240, 320, 240), 0, (0, 128, 0), (0, 0), i32(12)),
    ]))
