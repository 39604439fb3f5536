"""Fabric patterns laid inside a garment piece without any clip element.

Bands (stripes, checks) are cut from the piece with convex clipping; motifs (dots, hearts, stars,
flowers) are placed on a fixed staggered grid in rig coordinates and kept only where they lie wholly
inside the piece, so a pattern runs on unbroken from one piece of a garment to the next.
"""
import math

import geom
import palette as pal
from svg import C, P


def stripes(colour, width=12, gap=14, angle=0.0, opacity=None):
    return {"kind": "stripes", "colour": colour, "width": width, "gap": gap, "angle": angle, "opacity": opacity}


def checks(colour, width=12, opacity=0.45):
    return {"kind": "checks", "colour": colour, "width": width, "opacity": opacity}


def motifs(kind, colour, size=8, spacing=30, accent=None):
    return {"kind": kind, "colour": colour, "size": size, "spacing": spacing, "accent": accent}


def _bands(pts, width, period, angle, colour, opacity):
    x0, y0, x1, y1 = geom.bbox(pts)
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    reach = math.hypot(x1 - x0, y1 - y0) / 2 + period
    els = []
    start = math.floor((cy - reach) / period) * period
    y = start
    attrs = {} if opacity is None else {"opacity": opacity}
    while y < cy + reach:
        band = geom.rect(cx - reach, y, cx + reach, y + width)
        if angle:
            band = geom.rotate(band, (cx, cy), angle)
        cut = geom.clip_convex(pts, band)
        if len(cut) >= 3 and abs(_area(cut)) > 4:
            els.append(P(cut, colour, **attrs))
        y += period
    return els


def _area(pts):
    return sum(pts[i][0] * pts[(i + 1) % len(pts)][1] - pts[(i + 1) % len(pts)][0] * pts[i][1]
               for i in range(len(pts))) / 2


def motif(kind, x, y, size, colour, accent=None):
    if kind == "dots":
        return [C(x, y, size, colour)]
    if kind == "hearts":
        return [P(geom.heart(x, y, size), colour)]
    if kind == "stars":
        return [P(geom.star(x, y, size * 1.25, 0.48, soft=1.2), colour)]
    if kind == "flowers":
        els = []
        for i in range(5):
            a = math.radians(-90 + i * 72)
            els.append(C(x + math.cos(a) * size * 0.62, y + math.sin(a) * size * 0.62, size * 0.5, colour))
        els.append(C(x, y, size * 0.38, accent or (pal.SUN if colour != pal.SUN else pal.WHITE)))
        return els
    raise ValueError(kind)


def apply(pts, pattern):
    if pattern is None:
        return []
    kind = pattern["kind"]
    if kind == "stripes":
        return _bands(pts, pattern["width"], pattern["width"] + pattern["gap"], pattern["angle"], pattern["colour"],
                      pattern["opacity"])
    if kind == "checks":
        w = pattern["width"]
        return (_bands(pts, w, 2 * w, 0, pattern["colour"], pattern["opacity"]) +
                _bands(pts, w, 2 * w, 90, pattern["colour"], pattern["opacity"]))
    size, spacing = pattern["size"], pattern["spacing"]
    x0, y0, x1, y1 = geom.bbox(pts)
    els = []
    row = math.floor(y0 / spacing)
    while row * spacing <= y1:
        shift = spacing / 2 if row % 2 else 0
        col = math.floor((x0 - shift) / spacing)
        while col * spacing + shift <= x1:
            x, y = col * spacing + shift, row * spacing
            if geom.well_inside(pts, (x, y), size * 1.15 + 3):
                els += motif(kind, x, y, size, pattern["colour"], pattern.get("accent"))
            col += 1
        row += 1
    return els
