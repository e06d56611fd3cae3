#!/usr/bin/env python3
"""Writes the program's icon set under resources/images/ and resources.qrc.

Every icon is drawn here as a small SVG on a 48 x 48 grid (cursors on 32 x 32,
the logo on 128 x 48). Paths ending in .png are rendered from the same SVG with
ImageMagick ("convert"), transparent background. The generated files are
committed, so building the program needs neither Python nor ImageMagick.

Run from anywhere:  python3 resources/tools/make_icons.py
"""

import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.dirname(HERE)
IMAGES = os.path.join(RES, "images")

# House style: dark slate ink, one accent per family, round caps and joins.
INK = "#2e3a4b"
WHITE = "#ffffff"
BLUE = "#1c7ed6"       # camera, capture, information
BLUE_T = "#d0ebff"
RED = "#e03131"        # record, delete, stop
RED_T = "#ffe3e3"
GREEN = "#2f9e44"      # start, export
GREEN_T = "#d3f9d8"
TEAL = "#0b8a8f"       # measurement shapes
TEAL_T = "#c3fae8"
AMBER = "#e8890c"      # lock, visibility, exposure, speed
AMBER_T = "#fff3bf"
YELLOW = "#f2b705"     # folders
YELLOW_T = "#ffe8a3"
PURPLE = "#7048e8"     # image processing (EDF, stitching)
PURPLE_T = "#e5dbff"
ICE = "#1098ad"        # cooling
GREY = "#868e96"
GREY_T = "#e9ecef"
APP_BLUE = "#1c7ed6"
APP_BLUE_DARK = "#1864ab"

W = 3  # main stroke width on the 48 grid


def f(v):
    """Number formatting without trailing zeros."""
    s = ("%.2f" % v).rstrip("0").rstrip(".")
    return "0" if s == "-0" else s


def stroke_attrs(stroke, w, fill, dash=None, cap="round", extra=""):
    a = 'fill="%s" stroke="%s" stroke-width="%s" stroke-linecap="%s" stroke-linejoin="round"' % (
        fill, stroke, f(w), cap)
    if dash:
        a += ' stroke-dasharray="%s"' % dash
    if extra:
        a += " " + extra
    return a


def line(x1, y1, x2, y2, stroke=INK, w=W, dash=None, cap="round"):
    return '<line x1="%s" y1="%s" x2="%s" y2="%s" %s/>' % (
        f(x1), f(y1), f(x2), f(y2), stroke_attrs(stroke, w, "none", dash, cap))


def path(d, stroke=INK, fill="none", w=W, dash=None, extra="", cap="round"):
    if stroke == "none":
        return '<path d="%s" fill="%s" stroke="none" %s/>' % (d, fill, extra)
    return '<path d="%s" %s/>' % (d, stroke_attrs(stroke, w, fill, dash, cap, extra))


def circle(cx, cy, r, stroke=INK, fill="none", w=W, dash=None):
    if stroke == "none":
        return '<circle cx="%s" cy="%s" r="%s" fill="%s" stroke="none"/>' % (f(cx), f(cy), f(r), fill)
    return '<circle cx="%s" cy="%s" r="%s" %s/>' % (f(cx), f(cy), f(r), stroke_attrs(stroke, w, fill, dash))


def ellipse(cx, cy, rx, ry, stroke=INK, fill="none", w=W):
    return '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" %s/>' % (
        f(cx), f(cy), f(rx), f(ry), stroke_attrs(stroke, w, fill))


def rect(x, y, wd, ht, rx=0, stroke=INK, fill="none", w=W):
    if stroke == "none":
        return '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s" stroke="none"/>' % (
            f(x), f(y), f(wd), f(ht), f(rx), fill)
    return '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" %s/>' % (
        f(x), f(y), f(wd), f(ht), f(rx), stroke_attrs(stroke, w, fill))


def poly(points, stroke=INK, fill="none", w=W, closed=True):
    d = "M" + " L".join("%s %s" % (f(x), f(y)) for x, y in points)
    if closed:
        d += " Z"
    return path(d, stroke, fill, w)


def dot(x, y, r=3.4, fill=INK):
    """A control point of a measurement shape."""
    return circle(x, y, r, "none", fill)


def polar(cx, cy, r, deg):
    """Point at angle deg (counter-clockwise from +x, screen y down)."""
    a = math.radians(deg)
    return cx + r * math.cos(a), cy - r * math.sin(a)


def arc(cx, cy, r, a0, a1, stroke=INK, w=W, dash=None):
    """Arc from angle a0 to a1 (degrees, counter-clockwise on screen)."""
    x0, y0 = polar(cx, cy, r, a0)
    x1, y1 = polar(cx, cy, r, a1)
    large = 1 if (a1 - a0) % 360 > 180 else 0
    d = "M%s %s A%s %s 0 %d 0 %s %s" % (f(x0), f(y0), f(r), f(r), large, f(x1), f(y1))
    return path(d, stroke, "none", w, dash)


def arrowhead(x, y, dx, dy, size=7, stroke=INK, w=W):
    """Open arrow head with its tip at (x, y) pointing along (dx, dy)."""
    n = math.hypot(dx, dy)
    ux, uy = dx / n, dy / n
    px, py = -uy, ux
    bx, by = x - ux * size, y - uy * size
    return path("M%s %s L%s %s L%s %s" % (
        f(bx + px * size * 0.75), f(by + py * size * 0.75), f(x), f(y),
        f(bx - px * size * 0.75), f(by - py * size * 0.75)), stroke, "none", w)


def svg(body, vw=48, vh=48):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
            '%s\n</svg>\n') % (vw, vh, vw, vh, "\n".join(body) if isinstance(body, list) else body)


# ---------------------------------------------------------------- camera family

def camera_body(accent=BLUE):
    return [
        path("M16 14 L19 9 H29 L32 14", INK, WHITE),
        rect(5, 14, 38, 25, 5, INK, BLUE_T),
        circle(24, 26.5, 8.5, INK, WHITE),
        circle(24, 26.5, 4, "none", accent),
        rect(35, 18, 4, 3, 1, "none", INK),
    ]


def icon_camera():
    return camera_body()


def icon_capture():
    # Iris diaphragm: six blades around a hexagonal opening.
    cx = cy = 24
    R, r = 18, 7.5
    out = [circle(cx, cy, R, INK, BLUE_T)]
    for i in range(6):
        a = 60 * i + 15
        px, py = polar(cx, cy, r, a)
        qx, qy = polar(cx, cy, r, a + 60)
        dx, dy = qx - px, qy - py
        # extend the hexagon side from p through q until it meets the outer circle
        fx, fy = px - cx, py - cy
        A = dx * dx + dy * dy
        B = 2 * (fx * dx + fy * dy)
        C = fx * fx + fy * fy - R * R
        t = (-B + math.sqrt(B * B - 4 * A * C)) / (2 * A)
        out.append(line(px, py, px + dx * t, py + dy * t, INK, 2.2))
    pts = [polar(cx, cy, r, 60 * i + 15) for i in range(6)]
    out.append(poly(pts, BLUE, WHITE, 2.2))
    out.append(circle(cx, cy, R, INK, "none"))
    return out


def icon_record_start():
    return [circle(24, 24, 18, INK, WHITE), circle(24, 24, 10.5, "none", RED)]


def icon_record_stop():
    return [circle(24, 24, 18, INK, WHITE), rect(16.5, 16.5, 15, 15, 2.5, "none", INK)]


# ---------------------------------------------------------------- lock / visibility

def padlock(open_):
    out = []
    if open_:
        out.append(path("M31 22 V14 A7 7 0 0 0 17 14 V16.5", INK, "none", 3.4))
    else:
        out.append(path("M16.5 22 V15.5 A7.5 7.5 0 0 1 31.5 15.5 V22", INK, "none", 3.4))
    out.append(rect(10, 21, 28, 21, 4, INK, AMBER_T))
    out.append(circle(24, 29.5, 3, "none", INK))
    out.append(line(24, 31, 24, 36, INK, 3))
    return out


def eye(open_):
    out = [path("M4 24 Q24 3 44 24 Q24 45 4 24 Z", INK, WHITE)]
    if open_:
        out += [circle(24, 24, 7.5, "none", AMBER), circle(24, 24, 3.2, "none", INK)]
    else:
        out += [circle(24, 24, 7.5, "none", GREY_T), circle(24, 24, 3.2, "none", GREY),
                line(9, 39, 39, 9, WHITE, 7), line(9, 39, 39, 9, RED, 3.4)]
    return out


# ---------------------------------------------------------------- arrows / folding

def icon_up():
    return [line(24, 40, 24, 9, INK, 4), path("M12 21 L24 9 L36 21", INK, "none", 4)]


def icon_left():
    return [line(40, 24, 9, 24, INK, 4), path("M21 12 L9 24 L21 36", INK, "none", 4)]


def icon_right():
    return [line(8, 24, 39, 24, INK, 4), path("M27 12 L39 24 L27 36", INK, "none", 4)]


def icon_expansion():
    return [path("M11 18 L24 31 L37 18", INK, "none", 4.5)]


def icon_collapse():
    return [path("M11 30 L24 17 L37 30", INK, "none", 4.5)]


def icon_show():
    return [path("M11 12 L23 24 L11 36", INK, "none", 4), path("M25 12 L37 24 L25 36", BLUE, "none", 4)]


def icon_hide():
    return [path("M37 12 L25 24 L37 36", INK, "none", 4), path("M23 12 L11 24 L23 36", BLUE, "none", 4)]


def icon_close():
    return [line(13, 13, 35, 35, INK, 4.5), line(35, 13, 13, 35, INK, 4.5)]


# ---------------------------------------------------------------- files

def icon_open():
    return [path("M5 38 V10 H17 L21 14 H37 V20", INK, YELLOW_T),
            path("M5 38 L12 20 H44 L37 38 Z", INK, YELLOW)]


def icon_folderx():
    return [path("M5 11 H17 L21 15 H43 V38 H5 Z", INK, YELLOW),
            line(5, 20, 43, 20, INK, 2),
            circle(16, 29, 2.2, "none", INK), circle(24, 29, 2.2, "none", INK), circle(32, 29, 2.2, "none", INK)]


def floppy(x, y, s):
    """Floppy disk in the box (x, y, 36 s)."""
    def p(px, py):
        return "%s %s" % (f(x + px * s), f(y + py * s))
    return [
        path("M%s L%s L%s L%s L%s Z" % (p(0, 0), p(29, 0), p(36, 7), p(36, 36), p(0, 36)), INK, BLUE_T, W),
        path("M%s L%s L%s L%s" % (p(8, 0), p(8, 10), p(26, 10), p(26, 0)), INK, WHITE, W * 0.85),
        rect(x + 6 * s, y + 19 * s, 24 * s, 17 * s, 1.5, INK, WHITE, W * 0.85),
        line(x + 11 * s, y + 25 * s, x + 25 * s, y + 25 * s, GREY, 2),
        line(x + 11 * s, y + 30 * s, x + 25 * s, y + 30 * s, GREY, 2),
    ]


def icon_save():
    return floppy(6, 6, 1.0)


def icon_qsave():
    return floppy(4, 12, 0.83) + [
        path("M36 3 L27 22 H34 L29 40 L44 17 H37 L42 3 Z", INK, AMBER, 2.2)]


# ---------------------------------------------------------------- application

def gear(cx, cy, r_out, r_in, teeth, fill, stroke=INK, w=W):
    pts = []
    step = 360.0 / teeth
    for i in range(teeth):
        a = i * step
        pts.append(polar(cx, cy, r_in, a - step * 0.32))
        pts.append(polar(cx, cy, r_out, a - step * 0.18))
        pts.append(polar(cx, cy, r_out, a + step * 0.18))
        pts.append(polar(cx, cy, r_in, a + step * 0.32))
    return [poly(pts, stroke, fill, w), circle(cx, cy, r_in * 0.42, stroke, WHITE, w)]


def icon_set():
    return gear(24, 24, 19, 14, 8, GREY_T)


def icon_about():
    return [circle(24, 24, 19, BLUE, BLUE_T), circle(24, 14.5, 2.8, "none", BLUE),
            line(24, 22, 24, 35, BLUE, 4.5)]


def clock(cx, cy, r):
    return [circle(cx, cy, r, INK, WHITE), line(cx, cy, cx, cy - r * 0.6, INK, 2.6),
            line(cx, cy, cx + r * 0.45, cy + r * 0.1, INK, 2.6), circle(cx, cy, 1.8, "none", INK)]


def play_badge(cx, cy):
    return [circle(cx, cy, 10, WHITE, GREEN, 2),
            path("M%s %s L%s %s L%s %s Z" % (f(cx - 3.5), f(cy - 5.5), f(cx + 5.5), f(cy), f(cx - 3.5), f(cy + 5.5)),
                 "none", WHITE)]


def stop_badge(cx, cy):
    return [circle(cx, cy, 10, WHITE, RED, 2), rect(cx - 4.5, cy - 4.5, 9, 9, 1, "none", WHITE)]


def icon_acstart():
    return clock(20, 20, 15) + play_badge(35, 35)


def icon_acstop():
    return clock(20, 20, 15) + stop_badge(35, 35)


def stopwatch():
    return [rect(20, 3, 8, 4, 1.5, "none", INK), line(24, 7, 24, 11, INK, 3),
            line(36, 12, 39, 9, INK, 3),
            circle(24, 27, 17, INK, WHITE)]


def icon_morwenstart():
    return stopwatch() + [path("M19 18.5 L32.5 27 L19 35.5 Z", GREEN, GREEN, 2.4)]


def icon_morwenstop():
    return stopwatch() + [rect(17.5, 20.5, 13, 13, 2, RED, RED, 2.4)]


def icon_edf():
    # A focus series of slices fused into one sharp plane.
    def plane(y, stroke, fill, dash=None, w=2.6):
        return path("M4 %s L18 %s H44 L30 %s H4 Z" % (f(y + 8), f(y), f(y + 8)), stroke, fill, w, dash)
    # sharp plane on top, the others fainter
    return [plane(30, GREY, "none", "3 3", 2.2), plane(21, PURPLE, PURPLE_T, None, 2.4),
            plane(8, INK, WHITE, None, 2.8),
            path("M24 9.5 L25.6 13 L29 14 L25.6 15 L24 18.5 L22.4 15 L19 14 L22.4 13 Z", "none", PURPLE),
            line(40, 31, 40, 45, INK, 2.4), arrowhead(40, 45, 0, 1, 4, INK, 2.4)]


def icon_evf():
    # Live stitching: overlapping tiles growing into a mosaic.
    return ['<rect x="4" y="5" width="22" height="17" rx="2" fill="%s" stroke="%s" stroke-width="2.6" stroke-linejoin="round"/>' % (PURPLE_T, INK),
            '<rect x="19" y="11" width="22" height="17" rx="2" fill="%s" fill-opacity="0.55" stroke="%s" stroke-width="2.6" stroke-linejoin="round"/>' % (PURPLE, INK),
            '<rect x="8" y="25" width="22" height="17" rx="2" fill="%s" fill-opacity="0.8" stroke="%s" stroke-width="2.6" stroke-linejoin="round"/>' % (PURPLE_T, INK),
            rect(26, 31, 18, 13, 2, PURPLE, "none", 2.6)]


def icon_advance():
    def star(cx, cy, r):
        k = r * 0.28
        return path("M%s %s L%s %s L%s %s L%s %s L%s %s L%s %s L%s %s L%s %s Z" % (
            f(cx), f(cy - r), f(cx + k), f(cy - k), f(cx + r), f(cy), f(cx + k), f(cy + k),
            f(cx), f(cy + r), f(cx - k), f(cy + k), f(cx - r), f(cy), f(cx - k), f(cy - k)), "none", PURPLE)
    return [line(8, 40, 28, 20, INK, 5), line(28, 20, 32, 16, PURPLE, 5),
            star(37, 11, 7), star(22, 9, 4), star(39, 28, 4)]


# ---------------------------------------------------------------- camera panels

def icon_list():
    out = []
    for y in (12, 24, 36):
        out.append(rect(6, y - 3.5, 7, 7, 1.5, "none", BLUE))
        out.append(line(18, y, 42, y, INK, 3.4))
    return out


def icon_res():
    return [rect(5, 9, 38, 30, 3, INK, BLUE_T),
            line(15, 31, 33, 17, INK, 3), arrowhead(33, 17, 18, -14, 7, INK, 3), arrowhead(15, 31, -18, 14, 7, INK, 3)]


def icon_exposure():
    return [rect(6, 6, 36, 36, 5, INK, WHITE),
            path("M8.5 6 H39 L6 39 V8.5 A2.5 2.5 0 0 1 8.5 6 Z", "none", INK),
            line(11, 16, 21, 16, WHITE, 3.2), line(16, 11, 16, 21, WHITE, 3.2),
            line(27, 33, 37, 33, AMBER, 3.4),
            rect(6, 6, 36, 36, 5, INK, "none")]


def icon_wb():
    return [path("M8 8 H24 V40 H8 A4 4 0 0 1 4 36 V12 A4 4 0 0 1 8 8 Z", "none", WHITE),
            path("M24 8 H40 A4 4 0 0 1 44 12 V36 A4 4 0 0 1 40 40 H24 Z", "none", GREY_T),
            rect(4, 8, 40, 32, 4, INK, "none", 2.6),
            path("M8 16 L11.5 32 L15 22 L18.5 32 L22 16", INK, "none", 3),
            path("M27 16 V32 H34 A4 4 0 0 0 34 24 H27 M27 16 H33.5 A4 4 0 0 1 33.5 24", BLUE, "none", 3)]


def icon_color():
    return ['<circle cx="24" cy="17" r="11" fill="%s" fill-opacity="0.85" stroke="%s" stroke-width="2"/>' % (RED, INK),
            '<circle cx="16.5" cy="30" r="11" fill="%s" fill-opacity="0.8" stroke="%s" stroke-width="2"/>' % (GREEN, INK),
            '<circle cx="31.5" cy="30" r="11" fill="%s" fill-opacity="0.75" stroke="%s" stroke-width="2"/>' % (BLUE, INK)]


def wedge(cx, cy, r, a0, a1, fill):
    x0, y0 = polar(cx, cy, r, a0)
    x1, y1 = polar(cx, cy, r, a1)
    large = 1 if (a1 - a0) > 180 else 0
    return path("M%s %s L%s %s A%s %s 0 %d 0 %s %s Z" % (f(cx), f(cy), f(x0), f(y0), f(r), f(r), large, f(x1), f(y1)),
                "none", fill)


def icon_mode():
    # Colour or grey: half of the disc in colour, half in shades of grey.
    return [wedge(24, 24, 18, 90, 270, GREY),
            wedge(24, 24, 18, 150, 210, "#495057"), wedge(24, 24, 18, 210, 270, "#ced4da"),
            wedge(24, 24, 18, -90, -30, BLUE), wedge(24, 24, 18, -30, 30, GREEN), wedge(24, 24, 18, 30, 90, RED),
            line(24, 6, 24, 42, WHITE, 2), circle(24, 24, 18, INK, "none")]


def icon_cg():
    # Conversion gain: an amplifier with a high and a low setting.
    return [line(3, 24, 10, 24, INK, 3), line(37, 24, 45, 24, INK, 3),
            poly([(10, 8), (38, 24), (10, 40)], INK, AMBER_T),
            line(14, 19, 26, 19, AMBER, 3.4), line(14, 29, 20, 29, INK, 3.4)]


def icon_speed():
    cx, cy, r = 24, 29, 18
    out = [arc(cx, cy, r, -20, 200, INK, 3.2)]
    for a in (200, 145, 90, 35, -20):
        x0, y0 = polar(cx, cy, r - 2, a)
        x1, y1 = polar(cx, cy, r - 6.5, a)
        out.append(line(x0, y0, x1, y1, INK, 2.4))
    nx, ny = polar(cx, cy, 14, 48)
    out += [line(cx, cy, nx, ny, AMBER, 3.6), circle(cx, cy, 3.5, "none", INK)]
    return out


def icon_flip():
    return [line(24, 4, 24, 44, GREY, 2.2, "3 3.5"),
            poly([(19, 14), (19, 38), (5, 38)], INK, INK, 2.6),
            poly([(29, 14), (29, 38), (43, 38)], BLUE, BLUE_T, 2.6),
            path("M13 9 Q24 1 35 9", INK, "none", 2.4), arrowhead(35, 9, 1, 0.75, 5, INK, 2.4)]


def icon_sample():
    out = []
    for row in range(4):
        for col in range(4):
            if row % 2 == 0 and col % 2 == 0:
                out.append(rect(6 + col * 9, 6 + row * 9, 9, 9, 0, "none", BLUE))
    for i in range(5):
        out.append(line(6 + i * 9, 6, 6 + i * 9, 42, INK, 2))
        out.append(line(6, 6 + i * 9, 42, 6 + i * 9, INK, 2))
    return out


def icon_bitdepth():
    return [line(6, 42, 42, 6, BLUE, 2.4, "3 3"),
            path("M5 42 H12 V35 H19 V28 H26 V21 H33 V14 H40 V7 H44", INK, "none", 3.2),
            line(5, 44.5, 44, 44.5, GREY, 1.6)]


def icon_dfc():
    return [rect(5, 5, 32, 32, 3, INK, INK),
            circle(13, 14, 1.8, "none", WHITE), circle(27, 11, 1.4, "none", WHITE),
            circle(18, 27, 1.6, "none", WHITE), circle(30, 22, 1.2, "none", WHITE),
            circle(36, 36, 10, WHITE, GREEN, 2.2), line(31, 36, 41, 36, WHITE, 3.2)]


def icon_histogram():
    heights = [6, 13, 24, 32, 27, 16, 9]
    out = []
    for i, h in enumerate(heights):
        out.append(rect(6 + i * 5.2, 40 - h, 4.2, h, 0.8, "none", BLUE))
    out += [line(4, 41.5, 44, 41.5, INK, 3)]
    return out


def icon_cooling():
    cx = cy = 24
    out = []
    for k in range(6):
        a = 90 + 60 * k
        x, y = polar(cx, cy, 19, a)
        out.append(line(cx, cy, x, y, ICE, 3.2))
        bx, by = polar(cx, cy, 12, a)
        for s in (-1, 1):
            tx, ty = polar(bx, by, 6.5, a + s * 45)
            out.append(line(bx, by, tx, ty, ICE, 3))
    out.append(circle(cx, cy, 3.5, ICE, WHITE, 2.4))
    return out


def icon_light():
    return [path("M24 5 C14 5 9 13 11 21 C12.5 26 17 28 17 33 H31 C31 28 35.5 26 37 21 C39 13 34 5 24 5 Z", INK, AMBER_T),
            path("M19 24 L21.5 20 L24 24 L26.5 20 L29 24", AMBER, "none", 2.4),
            line(24, 24, 24, 33, AMBER, 2.2),
            line(18, 37.5, 30, 37.5, INK, 3), line(20, 42.5, 28, 42.5, INK, 3)]


def icon_misc():
    out = []
    for y, x in ((12, 31), (24, 16), (36, 26)):
        out.append(line(6, y, 42, y, INK, 3))
        out.append(circle(x, y, 4.5, INK, AMBER_T, 2.6))
    return out


# ---------------------------------------------------------------- line styles

def line_style(dash):
    if dash is None:
        return [line(3, 24, 46, 24, INK, 4.5, None, "butt")]
    return [line(3, 24, 46, 24, INK, 4.5, dash, "butt")]


# ---------------------------------------------------------------- cursors (32 x 32)

def move_cross(cx, cy, arm, head=4):
    def draw(colour, w):
        out = [line(cx - arm, cy, cx + arm, cy, colour, w), line(cx, cy - arm, cx, cy + arm, colour, w)]
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            tx, ty = cx + dx * arm, cy + dy * arm
            out.append(path("M%s %s L%s %s L%s %s Z" % (
                f(tx), f(ty), f(tx - dx * head - dy * head), f(ty - dy * head - dx * head),
                f(tx - dx * head + dy * head), f(ty - dy * head + dx * head)), colour, colour, w))
        return out
    return draw(WHITE, 4.2) + draw("#000000", 1.6)


def icon_drag_cursor():
    # hot spot (12, 10) at the centre of the cross
    return [rect(17, 17, 13, 11, 1.5, WHITE, WHITE, 3), rect(17, 17, 13, 11, 1.5, "#000000", BLUE_T, 1.4)] + \
        move_cross(12, 10, 8.5)


def icon_label_cursor():
    # used with the default (centre) hot spot
    return move_cross(16, 16, 12.5) + [
        rect(19.5, 4, 11, 8, 1.5, WHITE, WHITE, 2.6), rect(19.5, 4, 11, 8, 1.5, "#000000", AMBER_T, 1.2),
        line(22, 7, 28, 7, "#000000", 1.1), line(22, 9.5, 26, 9.5, "#000000", 1.1)]


# ---------------------------------------------------------------- program icon and logo

def emblem(cx, cy, s):
    """The program's mark: a microscope with a camera on its tube, in white."""
    def P(x, y):
        return "%s %s" % (f(cx + (x - 24) * s), f(cy + (y - 24) * s))

    def L(x1, y1, x2, y2, colour, w, cap="round"):
        a, b = P(x1, y1).split(), P(x2, y2).split()
        return line(float(a[0]), float(a[1]), float(b[0]), float(b[1]), colour, w * s, None, cap)
    return [
        L(17, 8, 24.5, 26, WHITE, 7.5, "butt"),            # tube
        L(15.5, 6.5, 20.5, 4.5, WHITE, 3.5),               # eyepiece
        L(24.5, 26, 26, 30, WHITE, 4),                     # objective
        path("M%s C%s %s %s" % (P(32, 39), P(34, 30), P(33, 20), P(23, 15)), WHITE, "none", 4.2 * s),  # arm
        L(17, 33, 33, 33, WHITE, 3.2),                     # stage
        rect(cx - 12 * s, cy + 14.5 * s, 24 * s, 5 * s, 2 * s, "none", WHITE),  # foot
        circle(cx + 3.6 * s, cy - 6 * s, 2.6 * s, "none", APP_BLUE_DARK),    # camera port
    ]


def icon_app():
    return [rect(2, 2, 44, 44, 10, "none", APP_BLUE), path("M2 30 V36 A10 10 0 0 0 12 46 H36 A10 10 0 0 0 46 36 V30 Z",
                                                            "none", APP_BLUE_DARK)] + emblem(24, 24, 1.0)


def icon_logo():
    return [rect(3, 3, 42, 42, 9, "none", APP_BLUE)] + emblem(24, 24, 0.95) + [
            '<text x="54" y="31" font-family="DejaVu Sans" font-weight="bold" font-size="17" fill="%s" stroke="none">'
            'Sirevo</text>' % INK,
            '<text x="115" y="31" font-family="DejaVu Sans" font-size="17" fill="%s" stroke="none">LITE</text>' % BLUE]


# ---------------------------------------------------------------- measurement tools

S = TEAL  # shape colour


def m_select():
    return [path("M14 6 L14 37 L21.5 30 L27 41.5 L32.5 39 L27 27.5 L37 27 Z", INK, WHITE, 2.8)]


def m_point():
    return [circle(24, 24, 11, S, "none", 2.8),
            line(24, 4, 24, 15, S, 2.8), line(24, 33, 24, 44, S, 2.8),
            line(4, 24, 15, 24, S, 2.8), line(33, 24, 44, 24, S, 2.8), dot(24, 24, 3.6)]


def m_arrow():
    return [line(9, 39, 37, 11, S, 3.2), path("M21 10 H38 V27", S, "none", 3.2), dot(9, 39)]


def angle_rays(vx, vy, a, l1, l2, r):
    x2, y2 = polar(vx, vy, l2, a)
    return [line(vx, vy, vx + l1, vy, S), line(vx, vy, x2, y2, S), arc(vx, vy, r, 0, a, AMBER, 2.6)], (x2, y2)


def m_angle():
    parts, _ = angle_rays(8, 38, 55, 33, 33, 14)
    return parts


def m_angle1():
    parts, (x2, y2) = angle_rays(8, 38, 55, 33, 33, 14)
    return parts + [dot(8, 38), dot(41, 38), dot(x2, y2)]


def m_angle2():
    # two separate segments; the angle is taken where their extensions meet
    vx, vy, a = 6, 41, 55
    p1, p2 = polar(vx, vy, 17, a), polar(vx, vy, 36, a)
    return [line(vx, vy, 21, vy, GREY, 2, "2 3"), line(vx, vy, p1[0], p1[1], GREY, 2, "2 3"),
            arc(vx, vy, 9, 0, a, AMBER, 2.6),
            line(23, vy, 42, vy, S), line(p1[0], p1[1], p2[0], p2[1], S),
            dot(23, vy), dot(42, vy), dot(*p1), dot(*p2)]


def m_arbline():
    return [line(9, 37, 39, 11, S), dot(9, 37), dot(39, 11)]


def m_hline():
    return [line(8, 24, 40, 24, S), line(8, 15, 8, 33, INK, 2.6), line(40, 15, 40, 33, INK, 2.6),
            dot(8, 24), dot(40, 24)]


def m_vline():
    return [line(24, 8, 24, 40, S), line(15, 8, 33, 8, INK, 2.6), line(15, 40, 33, 40, INK, 2.6),
            dot(24, 8), dot(24, 40)]


def m_parallel():
    return [line(6, 13, 42, 13, S), line(6, 35, 42, 35, S),
            line(24, 17, 24, 31, INK, 2.2), arrowhead(24, 16.5, 0, -1, 4, INK, 2.2), arrowhead(24, 31.5, 0, 1, 4, INK, 2.2),
            dot(6, 13), dot(42, 13), dot(6, 35)]


def m_two_parallel():
    return [line(7, 19, 37, 9, S), line(11, 39, 41, 29, S),
            line(20.5, 14.5, 27, 34, INK, 2, "2.5 3"),
            dot(7, 19), dot(37, 9), dot(11, 39), dot(41, 29)]


def right_angle(x, y, s, sx=1, sy=-1):
    return path("M%s %s L%s %s L%s %s" % (f(x), f(y + sy * s), f(x + sx * s), f(y + sy * s), f(x + sx * s), f(y)),
                INK, "none", 2)


def m_vtline():
    return [line(6, 38, 42, 38, S), line(24, 38, 24, 8, S), right_angle(24, 38, 7)]


def m_vtline2():
    # point to line
    return [line(6, 37, 42, 37, S), line(19, 10, 19, 37, INK, 2.2, "3 3"), right_angle(19, 37, 6),
            dot(6, 37), dot(42, 37), dot(19, 10, 3.8, AMBER)]


def m_vtline1():
    # line to line, four points
    return [line(6, 38, 42, 38, S), line(27, 7, 27, 26, S), line(27, 26, 27, 38, INK, 2.2, "3 3"),
            right_angle(27, 38, 6), dot(6, 38), dot(42, 38), dot(27, 7), dot(27, 26)]


def m_arc():
    # circle through (8,34), (24,14), (40,34): centre (24, 30.4), radius 16.4
    return [path("M8 34 A16.4 16.4 0 1 1 40 34", S, "none", W), dot(8, 34), dot(24, 14), dot(40, 34)]


def m_curve():
    return [path("M7 37 C13 7, 27 43, 41 11", S, "none", W), dot(7, 37), dot(24, 25), dot(41, 11)]


def m_rectangle():
    return [rect(7, 11, 34, 26, 0, S, "none"), dot(7, 11), dot(41, 37)]


def m_ellipse():
    return [ellipse(24, 24, 18, 11.5, S), line(6, 24, 42, 24, INK, 1.8, "2.5 3"), dot(24, 24, 3), dot(42, 24)]


def m_circle():
    return [circle(24, 24, 16, S), line(24, 24, 35.3, 12.7, INK, 2.2, "3 3"), dot(24, 24)]


def m_circle1():
    p = polar(24, 24, 16, 40)
    return [circle(24, 24, 16, S), line(24, 24, p[0], p[1], INK, 2.4), dot(24, 24), dot(*p)]


def m_circle2():
    return [circle(24, 24, 16, S), line(8, 24, 40, 24, INK, 2.2, "3 3"), dot(8, 24), dot(40, 24)]


def m_circle3():
    return [circle(24, 24, 16, S)] + [dot(*polar(24, 24, 16, a)) for a in (95, 215, 330)]


def two_circles():
    return [circle(15, 29, 11, S, "none", 2.8), circle(34, 18, 10, S, "none", 2.8)]


def m_two_circles():
    return two_circles() + [line(15, 29, 34, 18, AMBER, 2.4), dot(15, 29, 3), dot(34, 18, 3)]


def m_two_circles1():
    a, b = polar(15, 29, 11, 200), polar(34, 18, 10, 20)
    return two_circles() + [line(15, 29, a[0], a[1], INK, 2.2), line(34, 18, b[0], b[1], INK, 2.2),
                            dot(15, 29, 3), dot(34, 18, 3), dot(*a, r=3), dot(*b, r=3)]


def m_two_circles2():
    out = two_circles()
    for a in (110, 220, 320):
        out.append(dot(*polar(15, 29, 11, a), r=3))
    for a in (60, 170, 290):
        out.append(dot(*polar(34, 18, 10, a), r=3))
    return out


def m_annulus():
    return [path("M24 7 A17 17 0 1 1 23.99 7 Z M24 15 A9 9 0 1 0 24.01 15 Z", S, TEAL_T, 2.8,
                 extra='fill-rule="evenodd"'),
            dot(24, 24, 3)]


def m_polygon():
    pts = [(9, 31), (16, 9), (38, 13), (41, 33), (23, 40)]
    return [poly(pts, S, "none")] + [dot(x, y) for x, y in pts]


def m_text():
    return [path("M10 15 V9 H38 V15 M24 9 V39 M17 39 H31", INK, "none", 3.8),
            line(40, 26, 40, 42, S, 2.4)]


def m_scalebar():
    return [rect(5, 25, 38, 9, 0, "none", WHITE), rect(5, 25, 19, 9, 0, "none", INK),
            rect(5, 25, 38, 9, 0, INK, "none", 2.4),
            line(5, 14, 5, 21, INK, 2.4), line(24, 16, 24, 21, INK, 2.4), line(43, 14, 43, 21, INK, 2.4)]


def m_calibration():
    out = [rect(4, 27, 40, 14, 2, INK, AMBER_T, 2.6)]
    for i, x in enumerate(range(9, 42, 5)):
        out.append(line(x, 27, x, 31 if i % 2 else 34, INK, 2))
    out += [line(11, 15, 37, 15, S, 2.6), arrowhead(9, 15, -1, 0, 5, S, 2.6), arrowhead(39, 15, 1, 0, 5, S, 2.6),
            line(9, 9, 9, 22, S, 2.2), line(39, 9, 39, 22, S, 2.2)]
    return out


def m_delete():
    return [line(8, 12, 40, 12, INK, 3), path("M19 12 V7.5 H29 V12", INK, "none", 2.6),
            path("M11.5 12 L14 42 H34 L36.5 12", INK, RED_T),
            line(19.5, 18, 20, 36, RED, 2.6), line(28.5, 18, 28, 36, RED, 2.6)]


def m_export():
    return [rect(5, 6, 25, 36, 2, INK, WHITE, 2.6),
            line(5, 16, 30, 16, INK, 2), line(5, 25, 24, 25, INK, 2), line(5, 34, 24, 34, INK, 2),
            line(15, 6, 15, 42, INK, 2),
            line(22, 29, 41, 29, GREEN, 3.4), path("M34 22 L42 29 L34 36", GREEN, "none", 3.4)]


def iso_layer(y, stroke, fill, w=2.6):
    return poly([(5, y), (24, y - 9), (43, y), (24, y + 9)], stroke, fill, w)


def m_layernorm():
    return [iso_layer(32, INK, GREY_T), iso_layer(17, S, "none", 2.6),
            circle(24, 17, 3.4, S, "none", 2.2)]


def m_layerburn():
    return [iso_layer(32, INK, GREY_T),
            path("M24 30 C16 28 15 20 20 14 C20 18 23 19 23 19 C22 13 25 8 29 5 C28 11 33 14 33 21 C33 26 30 29 24 30 Z",
                 RED, AMBER, 2.2)]


# ---------------------------------------------------------------- the bundle

# (path under images/, drawing, viewBox width, viewBox height, png size)
ICONS = [
    ("misc.png", icon_misc), ("cooling.png", icon_cooling), ("list.png", icon_list),
    ("dragMoveCursor.png", icon_drag_cursor, 32, 32, (32, 32)),
    ("exposure.png", icon_exposure), ("unvisible.png", lambda: eye(False)),
    ("line_dash_dot.png", lambda: line_style("10 5 4 5")), ("line_solid.png", lambda: line_style(None)),
    ("flip.png", icon_flip), ("color.png", icon_color), ("line_dotted.png", lambda: line_style("4.5 4.5")),
    ("advance.png", icon_advance), ("line_dash_dot_dot.png", lambda: line_style("9 3.5 3.5 3.5 3.5 3.5")),
    ("record_start.png", icon_record_start), ("unlock.png", lambda: padlock(True)),
    ("lock.png", lambda: padlock(False)), ("mode.png", icon_mode),
    ("logo.png", icon_logo, 158, 48, (474, 144)),
    ("histogram.png", icon_histogram), ("close.svg", icon_close), ("cg.png", icon_cg), ("open.svg", icon_open),
    ("about.svg", icon_about), ("sample.png", icon_sample), ("up.png", icon_up), ("wb.png", icon_wb),
    ("line_dashed.png", lambda: line_style("12 6")), ("acstart.svg", icon_acstart), ("res.png", icon_res),
    ("save.svg", icon_save), ("qsave.svg", icon_qsave), ("morwenstart.svg", icon_morwenstart),
    ("set.svg", icon_set), ("expansion.png", icon_expansion), ("visible.png", lambda: eye(True)),
    ("icon.png", icon_app, 48, 48, (256, 256)), ("bitdepth.png", icon_bitdepth), ("dfc.png", icon_dfc),
    ("collapse.png", icon_collapse), ("acstop.svg", icon_acstop), ("edf.svg", icon_edf), ("speed.png", icon_speed),
    ("left.png", icon_left), ("folderx.png", icon_folderx), ("capture.png", icon_capture),
    ("camera.png", icon_camera), ("evf.svg", icon_evf), ("morwenstop.svg", icon_morwenstop),
    ("right.png", icon_right), ("light.png", icon_light),
    ("labelMoveCursor.png", icon_label_cursor, 32, 32, (32, 32)),
    ("show.png", icon_show), ("hide.png", icon_hide), ("record_stop.png", icon_record_stop),
    ("measure/hline.svg", m_hline), ("measure/vline.svg", m_vline), ("measure/vtline.svg", m_vtline),
    ("measure/point.svg", m_point), ("measure/arbline.svg", m_arbline), ("measure/circle2.svg", m_circle2),
    ("measure/circle3.svg", m_circle3), ("measure/circle1.svg", m_circle1), ("measure/angle2.svg", m_angle2),
    ("measure/angle1.svg", m_angle1), ("measure/annulus.svg", m_annulus), ("measure/layernorm.svg", m_layernorm),
    ("measure/vtline1.svg", m_vtline1), ("measure/vtline2.svg", m_vtline2), ("measure/export.svg", m_export),
    ("measure/ellipse.svg", m_ellipse), ("measure/scalebar.svg", m_scalebar), ("measure/arc.svg", m_arc),
    ("measure/arrow.svg", m_arrow), ("measure/layerburn.svg", m_layerburn), ("measure/curve.svg", m_curve),
    ("measure/circle.svg", m_circle), ("measure/twoParallel.svg", m_two_parallel),
    ("measure/twoCircles2.svg", m_two_circles2), ("measure/twoCircles1.svg", m_two_circles1),
    ("measure/select.svg", m_select), ("measure/parallel.svg", m_parallel), ("measure/delete.svg", m_delete),
    ("measure/text.svg", m_text), ("measure/calibration.svg", m_calibration), ("measure/angle.svg", m_angle),
    ("measure/twoCircles.svg", m_two_circles), ("measure/polygon.svg", m_polygon),
    ("measure/rectangle.svg", m_rectangle),
]

PNG_SIZE = (96, 96)  # twice the panel icon size, sharp on high-DPI screens


def render_png(svg_text, out_path, size):
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as tmp:
        tmp.write(svg_text)
        name = tmp.name
    try:
        subprocess.run(["convert", "-background", "none", "-density", "768", name,
                        "-resize", "%dx%d!" % size, "-strip", "PNG32:" + out_path], check=True)
    finally:
        os.unlink(name)


def write_qrc(paths):
    lines = ['<!DOCTYPE RCC><RCC version="1.0">', '<qresource prefix="/">']
    for p in sorted(paths):
        lines.append('    <file compression-algorithm="none">images/%s</file>' % p)
    lines += ["</qresource>", "</RCC>", ""]
    with open(os.path.join(RES, "resources.qrc"), "w") as out:
        out.write("\n".join(lines))


def main():
    only = set(sys.argv[1:])
    os.makedirs(os.path.join(IMAGES, "measure"), exist_ok=True)
    names = []
    for entry in ICONS:
        name, draw = entry[0], entry[1]
        vw, vh = (entry[2], entry[3]) if len(entry) > 3 else (48, 48)
        size = entry[4] if len(entry) > 4 else PNG_SIZE
        names.append(name)
        if only and name not in only:
            continue
        text = svg(draw(), vw, vh)
        target = os.path.join(IMAGES, name)
        if name.endswith(".svg"):
            with open(target, "w") as out:
                out.write(text)
        else:
            render_png(text, target, size)
    if len(set(names)) != len(names):
        sys.exit("duplicate icon path")
    write_qrc(names)
    print("%d images written" % (len(names) if not only else len(only)))


if __name__ == "__main__":
    main()
