#!/usr/bin/env python3
"""Builds the seeds of the whole-image-file fuzzer: small JPEG, PNG and TIFF
files whose Exif data carries a measurement block in Exif.Photo.MakerNote,
laid out here byte by byte (the blocks are the fixtures of data/, some of
them damaged). Run from this folder; writes fuzz_imagefile_corpus/, where
the inputs the fuzzer found faults with stay beside these once mended."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "fuzz_imagefile_corpus")
BODY = 52  # body offset in a tag value
FIRST_RECORD = BODY + 156


def fixture(name):
    with open(os.path.join(HERE, "data", name), "rb") as f:
        return f.read()


def i32(v):
    return struct.pack("<i", v)


def patched(value, offset, data):
    return value[:offset] + data + value[offset + len(data):]


def with_records(value, count, records):
    """The header of a tag value with other records, count and total size."""
    body = value[BODY:FIRST_RECORD] + b"".join(records)
    out = value[:BODY] + body
    out = patched(out, 48, i32(len(body) + 36))
    return patched(out, BODY + 20, i32(count))


def record(kind, body):
    head = i32(197 + len(body)) + i32(kind) + bytes(189)
    return head + body


# Exif as a TIFF structure (little-endian): IFD0 with the Exif IFD pointer
# only, the Exif IFD with the maker note (type 7, undefined).
def exif_tiff(maker_note):
    ifd0 = 8
    exif_ifd = ifd0 + 2 + 12 + 4
    data = exif_ifd + 2 + 12 + 4
    out = b"II*\0" + struct.pack("<I", ifd0)
    out += struct.pack("<H", 1) + struct.pack("<HHII", 0x8769, 4, 1, exif_ifd) + struct.pack("<I", 0)
    out += struct.pack("<H", 1) + struct.pack("<HHII", 0x927C, 7, len(maker_note), data) + struct.pack("<I", 0)
    return out + maker_note


def pixels(w, h, channels):
    return bytes((x * 31 + y * 17 + c * 70) & 255 for y in range(h) for x in range(w) for c in range(channels))


def tiff(maker_note, w=8, h=8):
    """An uncompressed RGB TIFF whose IFD0 points to the Exif IFD."""
    entries = 11
    ifd0 = 8
    bps = ifd0 + 2 + entries * 12 + 4
    exif_ifd = bps + 6
    note = exif_ifd + 2 + 12 + 4
    strip = note + len(maker_note) + (len(maker_note) & 1)
    image = pixels(w, h, 3)
    tags = [
        (256, 3, 1, w), (257, 3, 1, h), (258, 3, 3, bps), (259, 3, 1, 1), (262, 3, 1, 2),
        (273, 4, 1, strip), (277, 3, 1, 3), (278, 3, 1, h), (279, 4, 1, len(image)), (284, 3, 1, 1),
        (0x8769, 4, 1, exif_ifd),
    ]
    assert len(tags) == entries
    out = b"II*\0" + struct.pack("<I", ifd0) + struct.pack("<H", entries)
    for tag, typ, count, value in tags:
        packed = struct.pack("<HH", value, 0) if typ == 3 and count == 1 else struct.pack("<I", value)
        out += struct.pack("<HHI", tag, typ, count) + packed
    out += struct.pack("<I", 0) + struct.pack("<HHH", 8, 8, 8)
    out += struct.pack("<H", 1) + struct.pack("<HHII", 0x927C, 7, len(maker_note), note) + struct.pack("<I", 0)
    out += maker_note + bytes(len(maker_note) & 1)
    assert len(out) == strip
    return out + image


def segment(marker, payload):
    assert len(payload) + 2 <= 0xFFFF
    return bytes([0xFF, marker]) + struct.pack(">H", len(payload) + 2) + payload


def jpeg(maker_note):
    """A baseline 8 x 8 grey JPEG (one flat block) with an APP1 Exif segment."""
    out = b"\xff\xd8"
    if maker_note is not None:
        out += segment(0xE1, b"Exif\0\0" + exif_tiff(maker_note))
    out += segment(0xDB, b"\0" + bytes([1] * 64))
    out += segment(0xC0, bytes([8, 0, 8, 0, 8, 1, 1, 0x11, 0]))
    one_code = bytes([1] + [0] * 15) + b"\0"  # a single code of length 1 for symbol 0
    out += segment(0xC4, b"\x00" + one_code)  # DC: difference 0
    out += segment(0xC4, b"\x10" + one_code)  # AC: end of block
    out += segment(0xDA, bytes([1, 1, 0, 0, 63, 0]))
    return out + b"\x3f" + b"\xff\xd9"  # codes 0 and 0, padded with ones


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(maker_note, w=8, h=8):
    """An RGB PNG with the Exif data as a raw profile in a zTXt chunk."""
    out = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    if maker_note is not None:
        exif = b"Exif\0\0" + exif_tiff(maker_note)
        hexed = exif.hex()
        lines = "".join(hexed[i:i + 72] + "\n" for i in range(0, len(hexed), 72))
        text = ("\nexif\n%8d\n" % len(exif) + lines).encode("ascii")
        out += png_chunk(b"zTXt", b"Raw profile type exif\0\0" + zlib.compress(text))
    raw = pixels(w, h, 3)
    rows = b"".join(b"\0" + raw[y * w * 3:(y + 1) * w * 3] for y in range(h))
    out += png_chunk(b"IDAT", zlib.compress(rows))
    return out + png_chunk(b"IEND", b"")


every = fixture("block_every_kind.bin")
lines = fixture("block_lines_point.bin")
nan = patched(lines, BODY + 12, struct.pack("<d", float("nan")))
negative = patched(lines, BODY + 20, i32(-5))
# A polygon of no point and a curve of one: neither fits its kind.
thin = with_records(lines, 3, [record(6, i32(0)), record(16, i32(1) + i32(5) + i32(6)),
                               lines[FIRST_RECORD:FIRST_RECORD + 225]])
# A polygon of 9000 points: a block past the 64 KB of a JPEG's Exif segment.
outline = b"".join(i32(i % 64) + i32(i // 200) for i in range(9000))
large = with_records(lines, 1, [record(6, i32(9000) + outline)])
assert len(large) > 65536

seeds = {
    "every_kind.jpg": jpeg(every),
    "every_kind.png": png(every),
    "every_kind.tif": tiff(every),
    "lines_point.jpg": jpeg(lines),
    "text.png": png(fixture("block_text.bin")),
    "scalebar.tif": tiff(fixture("block_scalebar.bin")),
    "resolution_only.jpg": jpeg(fixture("block_resolution_only.bin")),
    "nan_resolution.jpg": jpeg(nan),
    "negative_count.png": png(negative),
    "thin_shapes.tif": tiff(thin),
    "large_polygon.tif": tiff(large),
    "no_block.png": png(None),
    "no_block.jpg": jpeg(None),
}
os.makedirs(OUT, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
