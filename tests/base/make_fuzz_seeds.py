#!/usr/bin/env python3
"""Writes the seed corpora of the FITS-reader, language-file and settings fuzzers.

The FITS files are built here byte by byte (80-character cards in 2880-byte
blocks), apart from the program's writer; the settings files are written as
text in the settings file's format, apart from the program's writer. Run from this folder; the files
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

S = "fuzz_appsettings_corpus"
# A store as a closed program leaves it: top-level keys, the column flags and
# both arrays.
write(S, "full.conf", b"""[General]
DefaultWorkDir=/home/user/work
Trigger_ShowMode=2
CalibrationIndex=2
MeasureWithLayer=false
PanelWidth=400
SavePath_Image=/home/user/Pictures
SaveSubPath_Image=1
SavePrefix_Image=shot_
SaveRules_Image=4
SaveType_Image=3
SavePath_Video=/home/user/Videos
SaveSubPath_Video=2
SavePrefix_Video="a, b"
SaveRules_Video=1
SaveType_Video=1
DebouncerTime_ISO=300
DebouncerTime_G0=700
TriggerDelay=1234
StrobeDelayTime=10
StrobeDuration=20
CounterValue=17
UserValue=5
SettingLang=de
MeasureState_Visible=true
MeasureState_Area=false
MeasureState_LineStyle=true

[Calibration]
1\\Magnification=10X
1\\Resolution=2000000
1\\Unit=2
2\\Magnification=My lens
2\\Resolution=7.25
2\\Unit=6
size=2

[Default_Property]
1\\DefaultColor=#0000ff
1\\DefaultStyle=0
1\\DefaultWidth=0
4\\DefaultColor=@Variant(\\0\\0\\0\\x43\\x1\\xff\\xff\\x10\\x10  00\\0\\0)
4\\DefaultStyle=3
4\\DefaultWidth=2
size=25
""")
# The count that stalled the start: thirty million entries claimed, two stored.
write(S, "absurd_count.conf", b"""[Calibration]
1\\Magnification=4X
1\\Resolution=1000000
1\\Unit=2
2\\Magnification=10X
2\\Resolution=2500000
2\\Unit=2
size=30000000

[Default_Property]
size=30000000
""")
# Values no control offers: past their ranges, not numbers, not flags, not
# colours, past the int range.
write(S, "out_of_range.conf", b"""[General]
Trigger_ShowMode=7
CalibrationIndex=99999999999
MeasureWithLayer=maybe
SaveRules_Image=-1
SaveSubPath_Video=abc
SaveType_Image=1.5
UserValue=150
CounterValue=-3
TriggerDelay=20000000
DebouncerTime_G0=nan
MeasureState_Area=2

[Calibration]
1\\Magnification=odd
1\\Resolution=inf
1\\Unit=9
3\\Resolution=1e308
size=-1

[Default_Property]
2\\DefaultColor=not a colour
2\\DefaultWidth=50
2\\DefaultStyle=9
""")
# Lines the file's reader has to make sense of: keys without groups or
# values, unquoted commas, escapes, a cut variant, a byte array.
write(S, "odd_lines.conf", b"""garbage without equals
=value without key
[General
[Calibration]
size=3
2\\Magnification=@Variant(\\0\\0
2\\Resolution=@ByteArray(abc)
3\\Magnification="quoted \\"name\\"\\x4e2d"
[]
[Default_Property]
25\\DefaultWidth=8
26\\DefaultWidth=3
0\\DefaultWidth=1
size=26
[General]
SavePath_Image=a, b, c
SettingLang=
""")
write(S, "empty.conf", b"")
