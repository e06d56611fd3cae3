#!/usr/bin/env python3
"""Writes the seed corpora of the FITS-reader and language-file fuzzers.

The FITS files are built here byte by byte (80-character cards in 2880-byte
blocks), apart from the program's writer. Run from this folder; the files
are kept in the repository, and inputs that found faults are added by hand.
"""
import os
import struct

BLOCK = 2880


def card(key, value=None):
    if value is None:
        text = key
    elif isinstance(value, bool):
        text = "%-8s= %20s" % (key, "T" if value else "F")
    else:
        text = "%-8s= %20s" % (key, value)
    return text.ljust(80).encode("ascii")


def pad(data, fill=b"\0"):
    rest = (-len(data)) % BLOCK
    return data + fill * rest


def fits(bitpix, axes, values, extra=(), cut=None):
    cards = [card("SIMPLE", True), card("BITPIX", bitpix), card("NAXIS", len(axes))]
    cards += [card("NAXIS%d" % (i + 1), n) for i, n in enumerate(axes)]
    cards += [card(k, v) for k, v in extra]
    cards.append(card("END"))
    head = pad(b"".join(cards), b" ")
    fmt = {8: "B", 16: "h", 32: "i", -32: "f", -64: "d"}[bitpix]
    data = pad(struct.pack(">%d%s" % (len(values), fmt), *values))
    out = head + data
    return out if cut is None else out[:cut]


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


F = "fuzz_fitsreader_corpus"
write(F, "grey8.fits", fits(8, [4, 3], [i * 20 for i in range(12)]))
write(F, "rgb16.fits", fits(16, [3, 2, 3], [i * 1000 - 9000 for i in range(18)]))
write(F, "float_nan.fits", fits(-32, [2, 2], [0.5, float("nan"), -3.0, 7.25]))
write(F, "double_scaled.fits", fits(-64, [3, 1], [1.0, 2.0, 3.0], extra=[("BZERO", 10), ("BSCALE", 2)]))
write(F, "int32_planes4.fits", fits(32, [2, 2, 4], list(range(16))))
write(F, "cube1d.fits", fits(8, [5], [1, 2, 3, 4, 5]))
# A header that announces far more pixels than the file holds.
write(F, "short_data.fits", fits(16, [16384, 16384], [1, 2, 3, 4]))

L = "fuzz_texttable_corpus"
write(L, "sections.xml", b"""<?xml version="1.0" encoding="UTF-8"?>
<language code="xx" name="Test">
  <all>
    <str id="ids_a" val="All"/>
  </all>
  <string>
    <str id="ids_yes" val="Yes"/>
    <str id="ids_pct" val="100 % and %1 %s"/>
    <str id="ids_yes" val="Again"/>
  </string>
  <dialog>
    <str id="ids_dlg" val="Plain"/>
    <dlg id="IDD_X">
      <str id="ok" val="OK"/>
      <str id="cancel" val="&amp;Cancel &#x4e2d;"/>
    </dlg>
  </dialog>
  <menu>
    <str id="ids_menu" val="Menu"/>
  </menu>
</language>
""")
write(L, "empty_ids.xml", b'<language><string><str/><str id="" val=""/><str val="x"/></string></language>')
write(L, "unclosed.xml", b'<language><string><str id="a" val="b"/>')
write(L, "nested.xml", b'<language><dialog><dlg id="A"><dlg id="B"><str id="c" val="d"/></dlg></dlg></dialog></language>')
# Nesting that crashed a recursive parser at start; refused at the depth limit.
write(L, "deep_nesting.xml", b"<language><string>" + b"<a>" * 30000 + b"<str id=\"x\" val=\"y\"/>" + b"</a>" * 30000
      + b"</string></language>")
# Just inside the depth limit (64 levels with the "str" element).
write(L, "depth_limit.xml", b"<l>" + b"<a>" * 61 + b"<string><str id=\"x\" val=\"y\"/></string>" + b"</a>" * 61 + b"</l>")
