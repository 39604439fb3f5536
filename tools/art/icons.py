"""Small pictograms for the buttons (hanger, house, camera, mirror, cross, play, a slash, photos, a bin,
the outfit controls' pictures) and the round button."""
import math

import geom
import palette as pal
import svg
from svg import C, P, outlined, stroke_line


def round_button(r, colour, icon, cx=0.0, cy=0.0):
    """A glossy round button of radius r around (cx, cy) carrying `icon` elements."""
    els = [C(cx, cy + r * 0.07, r, pal.shade(colour, 0.22), True),
           C(cx, cy, r, colour, True),
           C(cx, cy, r * 0.84, pal.shade(colour, -0.12), opacity="0.6"),
           P(geom.Pen((cx - r * 0.62, cy - r * 0.34)).arc((cx, cy), r * 0.72, 205, 250, 10).pts, "none",
             stroke=pal.WHITE, sw=r / 30, opacity="0.7", closed=False)]
    return els + icon


def hanger(cx, cy, w, colour=pal.WHITE):
    hook = geom.Pen((cx - w * 0.12, cy - w * 0.42)).arc((cx, cy - w * 0.42), w * 0.12, 180, 400, 14).pts
    hook.append((cx, cy - w * 0.16))
    tri = geom.round_corners([(cx, cy - w * 0.18), (cx + w * 0.5, cy + w * 0.22), (cx - w * 0.5, cy + w * 0.22)], w * 0.06)
    return [stroke_line(hook, stroke=svg.OUTLINE, sw=2.6 * w / 70), stroke_line(hook, stroke=colour, sw=1.5 * w / 70),
            P(tri, "none", stroke=svg.OUTLINE, sw=2.6 * w / 70), P(tri, "none", stroke=colour, sw=1.5 * w / 70)]


def bow(cx, cy, w, colour=pal.WHITE):
    els = []
    for wing in (-1, 1):
        pts = geom.round_corners([(cx, cy), (cx + wing * w * 0.5, cy - w * 0.32), (cx + wing * w * 0.5, cy + w * 0.32)],
                                 w * 0.12)
        els.append(outlined(pts, colour, sw=1.0))
    els.append(outlined(geom.ellipse(cx, cy, w * 0.13, w * 0.15), colour, sw=1.0))
    return els


def arrow(cx, cy, w, direction, colour=pal.WHITE):
    d = direction
    pts = [(cx + d * w * 0.5, cy), (cx - d * w * 0.1, cy - w * 0.45), (cx - d * w * 0.1, cy - w * 0.18),
           (cx - d * w * 0.5, cy - w * 0.18), (cx - d * w * 0.5, cy + w * 0.18), (cx - d * w * 0.1, cy + w * 0.18),
           (cx - d * w * 0.1, cy + w * 0.45)]
    return [outlined(geom.round_corners(pts, w * 0.07), colour, sw=1.0)]


def house(cx, cy, w, colour=pal.WHITE, door=pal.CORAL):
    body = geom.round_corners([(cx, cy - w * 0.5), (cx + w * 0.5, cy - w * 0.04), (cx + w * 0.36, cy - w * 0.04),
                               (cx + w * 0.36, cy + w * 0.42), (cx - w * 0.36, cy + w * 0.42),
                               (cx - w * 0.36, cy - w * 0.04), (cx - w * 0.5, cy - w * 0.04)], w * 0.06)
    return [outlined(body, colour, sw=1.0),
            outlined(geom.rect(cx - w * 0.1, cy + w * 0.1, cx + w * 0.1, cy + w * 0.42, w * 0.06), door, sw=1.0),
            P(geom.heart(cx, cy - w * 0.12, w * 0.08), pal.PINK)]


def camera(cx, cy, w, colour=pal.WHITE, lens=pal.SKY):
    body = geom.rect(cx - w * 0.5, cy - w * 0.26, cx + w * 0.5, cy + w * 0.36, w * 0.1)
    top = geom.rect(cx - w * 0.2, cy - w * 0.4, cx + w * 0.2, cy - w * 0.16, w * 0.06)
    return [outlined(top, colour, sw=1.0), outlined(body, colour, sw=1.0),
            C(cx, cy + w * 0.05, w * 0.22, lens, True, sw=1.0),
            C(cx - w * 0.06, cy - w * 0.01, w * 0.06, pal.WHITE, opacity="0.85"),
            C(cx + w * 0.34, cy - w * 0.13, w * 0.05, pal.SUN, True, sw=0.6)]


def mirror(cx, cy, w, frame=pal.SUN, glass=pal.PASTEL_SKY):
    els = [outlined(geom.rect(cx - w * 0.07, cy + w * 0.3, cx + w * 0.07, cy + w * 0.52, w * 0.03), frame, sw=1.0),
           outlined(geom.ellipse(cx, cy - w * 0.06, w * 0.36, w * 0.44), frame, sw=1.0),
           outlined(geom.ellipse(cx, cy - w * 0.06, w * 0.26, w * 0.34), glass, sw=0.8),
           stroke_line([(cx - w * 0.14, cy - w * 0.16), (cx - w * 0.04, cy - w * 0.3)], stroke=pal.WHITE, sw=1.0)]
    els.append(P(geom.star(cx + w * 0.34, cy - w * 0.42, w * 0.14, 0.4, 4), pal.WHITE, stroke=True, sw=0.6))
    els.append(P(geom.star(cx + w * 0.08, cy + w * 0.02, w * 0.1, 0.4, 4), pal.WHITE))
    return els


def cross(cx, cy, w, colour=pal.WHITE):
    els = []
    for a in (45, -45):
        bar = geom.rotate(geom.rect(cx - w * 0.5, cy - w * 0.13, cx + w * 0.5, cy + w * 0.13, w * 0.12), (cx, cy), a)
        els.append(outlined(bar, colour, sw=1.0))
    els.append(P(geom.rotate(geom.rect(cx - w * 0.5 + 3, cy - w * 0.13 + 3, cx + w * 0.5 - 3, cy + w * 0.13 - 3,
                                       w * 0.1), (cx, cy), 45), colour))
    return els


def play_triangle(cx, cy, w, colour=pal.WHITE):
    pts = geom.round_corners([(cx - w * 0.32, cy - w * 0.5), (cx + w * 0.52, cy), (cx - w * 0.32, cy + w * 0.5)], w * 0.14)
    return [outlined(pts, colour, sw=1.0)]


def tshirt(cx, cy, w, colour=pal.WHITE, trim=pal.PINK):
    """A little T-shirt, w wide across the sleeves."""
    s = w / 2
    pts = geom.round_corners([(cx - s * 0.3, cy - s * 0.62), (cx - s, cy - s * 0.3), (cx - s * 0.74, cy + s * 0.08),
                              (cx - s * 0.5, cy - s * 0.04), (cx - s * 0.5, cy + s * 0.66), (cx + s * 0.5, cy + s * 0.66),
                              (cx + s * 0.5, cy - s * 0.04), (cx + s * 0.74, cy + s * 0.08), (cx + s, cy - s * 0.3),
                              (cx + s * 0.3, cy - s * 0.62), (cx, cy - s * 0.44)], w * 0.05)
    return [outlined(pts, colour, sw=1.0), P(geom.heart(cx, cy + s * 0.16, s * 0.2), trim)]


def return_arrow(cx, cy, r, a0, a1, colour=pal.WHITE):
    """An arrow along a circle arc of radius r around (cx, cy) from angle a0 to a1 (degrees, y down), its
    head at a1."""
    arc = geom.Pen((cx + r * math.cos(math.radians(a0)), cy + r * math.sin(math.radians(a0)))).arc(
        (cx, cy), r, a0, a1, 24).pts
    end = math.radians(a1)
    turn = 1 if a1 > a0 else -1
    tangent = (-math.sin(end) * turn, math.cos(end) * turn)
    normal = (math.cos(end), math.sin(end))
    ex, ey = cx + r * math.cos(end), cy + r * math.sin(end)
    h = r * 0.42
    head = [(ex + normal[0] * h * 0.75, ey + normal[1] * h * 0.75), (ex + tangent[0] * h, ey + tangent[1] * h),
            (ex - normal[0] * h * 0.75, ey - normal[1] * h * 0.75)]
    return [stroke_line(arc, stroke=svg.OUTLINE, sw=r * 0.08), stroke_line(arc, stroke=colour, sw=r * 0.045),
            outlined(geom.round_corners(head, r * 0.05), colour, sw=1.0)]


def magic_wand(cx, cy, w, stick=pal.NAVY, tip=pal.SUN):
    """A magic wand leaning right, a big star on its tip and two small glints."""
    a, b = (cx - w * 0.42, cy + w * 0.42), (cx + w * 0.1, cy - w * 0.1)
    els = [outlined(geom.capsule(a, b, w * 0.06), stick, sw=1.0),
           outlined(geom.star(cx + w * 0.16, cy - w * 0.16, w * 0.3, 0.48, soft=w * 0.03), tip, sw=1.0),
           P(geom.star(cx + w * 0.44, cy + w * 0.2, w * 0.1, 0.4, 4), pal.WHITE, stroke=True, sw=0.6),
           P(geom.star(cx - w * 0.3, cy - w * 0.36, w * 0.08, 0.4, 4), pal.WHITE, stroke=True, sw=0.6)]
    return els


def sparkle(r):
    """A burst of glints around the origin, r in radius: a four-point star, smaller stars and dots."""
    els = [P(geom.star(0, 0, r * 0.62, 0.28, 4, soft=r * 0.02), pal.SUN, opacity="0.95"),
           P(geom.star(0, 0, r * 0.36, 0.3, 4, rot=-45, soft=r * 0.02), pal.WHITE)]
    for i in range(6):
        a = math.radians(30 + i * 60)
        x, y = r * 0.8 * math.cos(a), r * 0.8 * math.sin(a)
        if i % 2:
            els.append(C(x, y, r * 0.07, pal.PINK, opacity="0.9"))
        else:
            els.append(P(geom.star(x, y, r * 0.18, 0.4, 4), pal.WHITE, opacity="0.9"))
    return els


def slash(cx, cy, w, colour=pal.CORAL):
    """A 'no' band across a picture, top-left to bottom-right."""
    band = geom.band((cx - w * 0.42, cy - w * 0.42), (cx + w * 0.42, cy + w * 0.42), w * 0.07)
    return [outlined(band, colour, sw=1.0)]


def photos(cx, cy, w, colour=pal.WHITE, sky=pal.PASTEL_SKY):
    """Two photo cards, one tilted behind the other, the front one showing a hill and a sun."""
    back = geom.rotate(geom.rect(cx - w * 0.42, cy - w * 0.34, cx + w * 0.34, cy + w * 0.3, w * 0.05),
                       (cx, cy), -14)
    card = geom.rect(cx - w * 0.36, cy - w * 0.26, cx + w * 0.42, cy + w * 0.38, w * 0.05)
    window = geom.rect(cx - w * 0.28, cy - w * 0.18, cx + w * 0.34, cy + w * 0.22, w * 0.03)
    hill = [(cx - w * 0.28, cy + w * 0.22), (cx - w * 0.06, cy + w * 0.02), (cx + w * 0.1, cy + w * 0.12),
            (cx + w * 0.22, cy + w * 0.04), (cx + w * 0.34, cy + w * 0.16), (cx + w * 0.34, cy + w * 0.22)]
    return [outlined(back, pal.shade(colour, 0.1), sw=1.0), outlined(card, colour, sw=1.0),
            P(window, sky), P(hill, pal.LEAF), C(cx + w * 0.18, cy - w * 0.06, w * 0.07, pal.SUN)]


def waste_bin(cx, cy, w, colour=pal.WHITE):
    """A waste bin with a lid and a handle."""
    body = geom.round_corners([(cx - w * 0.32, cy - w * 0.22), (cx + w * 0.32, cy - w * 0.22),
                               (cx + w * 0.24, cy + w * 0.46), (cx - w * 0.24, cy + w * 0.46)], w * 0.06)
    lid = geom.rect(cx - w * 0.42, cy - w * 0.36, cx + w * 0.42, cy - w * 0.24, w * 0.04)
    handle = geom.rect(cx - w * 0.12, cy - w * 0.46, cx + w * 0.12, cy - w * 0.34, w * 0.04)
    els = [outlined(handle, colour, sw=1.0), outlined(body, colour, sw=1.0), outlined(lid, colour, sw=1.0)]
    for x in (-0.12, 0.0, 0.12):
        els.append(stroke_line([(cx + w * x, cy - w * 0.1), (cx + w * x * 0.8, cy + w * 0.34)], sw=0.8))
    return els
