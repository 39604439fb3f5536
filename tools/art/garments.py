"""Garment and accessory cuts, drawn on a figure in rig coordinates.

Each cut returns a list of elements in drawing order. A garment is made of pieces (sleeves first,
then the body of the garment); each piece is filled, patterned, then outlined, so pattern motifs
never cross an outline.
"""
import math

import geom
import palette as pal
import patterns
from svg import C, P, moved, outlined, stroke_line


def piece(pts, colour, pattern=None):
    els = [P(pts, colour)]
    els += patterns.apply(pts, pattern)
    els.append(P(pts, stroke=True))
    return els


def trim_band(pts, y0, y1, colour):
    cut = geom.clip_convex(pts, geom.rect(-400, y0, 400, y1))
    return [outlined(cut, colour)] if len(cut) >= 3 else []


def buttons(points, r=5, colour=pal.CREAM):
    els = []
    for x, y in points:
        els.append(C(x, y, r, colour, True, sw=0.7))
    return els


def _unit(a, b):
    d = (b[0] - a[0], b[1] - a[1])
    ln = math.hypot(*d)
    return (d[0] / ln, d[1] / ln)


def sleeve_pts(f, side, length, ease=8, flare=0.0):
    j, w = f.arm(side)
    u = _unit(j, w)
    a = (j[0] - u[0] * 16, j[1] - u[1] * 16)
    b = (j[0] + (w[0] - j[0]) * length, j[1] + (w[1] - j[1]) * length)
    rb = f.arm_r + (f.wrist_r - f.arm_r) * length + ease - 1 + flare
    return geom.band(a, b, f.arm_r + ease + 2, rb, 7), b, u


def sleeves(f, length, colour, pattern=None, ease=8, flare=0.0, cuff=None, puff=False):
    els = []
    for side in (-1, 1):
        if puff:
            j, w = f.arm(side)
            u = _unit(j, w)
            c = (j[0] + u[0] * 10, j[1] + u[1] * 10)
            ang = math.degrees(math.atan2(u[1], u[0]))
            scale = f.arm_r / 19
            pts = geom.ellipse(c[0], c[1], 34 * scale, 28 * scale, 40, rot=ang)
            els += piece(pts, colour, pattern)
            for t in (-0.4, 0.4):
                p0 = (c[0] + (-u[1]) * 22 * t * scale * 2, c[1] + u[0] * 22 * t * scale * 2)
                els.append(stroke_line([(p0[0] + u[0] * 10 * scale, p0[1] + u[1] * 10 * scale),
                                        (p0[0] + u[0] * 24 * scale, p0[1] + u[1] * 24 * scale)], sw=0.6))
            continue
        pts, end, u = sleeve_pts(f, side, length, ease, flare)
        els += piece(pts, colour, pattern)
        if cuff:
            n = (-u[1], u[0])
            rb = f.arm_r + (f.wrist_r - f.arm_r) * length + ease - 1 + flare
            back = (end[0] - u[0] * 12, end[1] - u[1] * 12)
            band = geom.round_corners([(back[0] + n[0] * rb, back[1] + n[1] * rb), (end[0] + n[0] * rb, end[1] + n[1] * rb),
                                       (end[0] - n[0] * rb, end[1] - n[1] * rb), (back[0] - n[0] * rb, back[1] - n[1] * rb)], 4)
            els.append(outlined(band, cuff))
    return els


def bodice(f, hem_y, neck="crew", fit=7, flare=0.0, shoulder_pad=0):
    """Half outline of a top's body from the neck to hem_y, closed symmetric."""
    sy = f.shoulder_y
    nw = f.neck_w
    if neck == "vee":
        half = [(0, sy + (30 if f.adult else 26)), (nw + 8, sy - 3)]
    elif neck == "high":
        half = [(0, sy + 2), (nw + 4, sy - 4)]
    else:
        half = [(0, sy + 12)]
        half += geom.quad((0, sy + 12), (nw + 5, sy + 10), (nw + 7, sy - 3), 6)
    sw = f.stations[1][1] + fit + shoulder_pad
    half += [(sw - 12, sy - 2), (sw, sy + 16)]
    for y, x in f.stations[2:]:
        if y < hem_y - 4:
            half.append((x + fit, y))
    half.append((f.side_x(hem_y) + fit + flare, hem_y))
    half.append((0, hem_y + 3))
    return geom.round_corners(geom.sym(half), 8)


def peter_pan_collar(f, colour=pal.WHITE):
    sy, nw = f.shoulder_y, f.neck_w
    els = []
    for side in (-1, 1):
        pts = [(side * 1, sy + 11), (side * (nw + 6), sy - 3), (side * (nw + 22), sy + 8), (side * (nw + 12), sy + 26),
               (side * 3, sy + 24)]
        els.append(outlined(geom.round_corners(pts, 8), colour))
    return els


def top(f, colour, pattern=None, sleeve=0.32, hem=None, neck="crew", collar=None, trim=None, puff=False, fit=7,
        cuff=None, extra=()):
    hem_y = (f.hip_y + 8) if hem is None else hem
    els = sleeves(f, sleeve, colour, pattern, puff=puff, cuff=cuff)
    body = bodice(f, hem_y, neck, fit)
    els += piece(body, colour, pattern)
    if trim:
        els += trim_band(body, hem_y - 10, hem_y + 20, trim)
    if collar:
        els += peter_pan_collar(f, collar)
    els += list(extra)
    return els


def leg_half_width(f, y):
    t = (y - f.leg_top_y) / (f.ankle_y - f.leg_top_y)
    return f.leg_top + (f.leg_bot - f.leg_top) * max(0.0, min(1.0, t))


def trousers_outline(f, length=1.0, fit=6, flare=0.0, top_y=None):
    wy = (f.waist_y - 4) if top_y is None else top_y
    hem_y = f.crotch_y + (f.ankle_y - 4 - f.crotch_y) * length
    lw = leg_half_width(f, hem_y)
    inner = max(4.0, f.leg_x - lw - fit - flare * 0.4)
    half = [(0, wy), (f.side_x(wy) + fit, wy), (f.side_x(f.hip_y) + fit + 2, f.hip_y),
            (f.leg_x + 2 + lw + fit + flare, hem_y), (inner, hem_y + 2), (0, f.crotch_y + 10)]
    return geom.round_corners(geom.sym(half), 7), wy, hem_y


def trousers(f, colour, pattern=None, length=1.0, fit=6, flare=0.0, band=None, cuff=None, extra=()):
    pts, wy, hem_y = trousers_outline(f, length, fit, flare)
    els = piece(pts, colour, pattern)
    els += trim_band(pts, wy - 5, wy + 12, band or pal.shade(colour, 0.12))
    if cuff:
        els += trim_band(pts, hem_y - 12, hem_y + 8, cuff)
    els.append(stroke_line([(0, wy + 12), (0, f.crotch_y - 2)], sw=0.6))
    els += list(extra)
    return els


def skirt_outline(f, hem_y, hem_w, top_y=None, fit=6):
    """A skirt from top_y to hem_y that stays outside the hips (and the shorts under it)."""
    wy = (f.waist_y - 4) if top_y is None else top_y
    ww = f.side_x(wy) + fit
    half = [(0, wy), (ww, wy)]
    for y, x in f.stations:
        if wy < y <= f.hip_y:
            half.append((x + fit + 2, y))
    hip = (max(f.side_x(f.hip_y) + fit + 4, half[-1][0]), max(f.hip_y, half[-1][1]) + 8)
    half.append(hip)
    half += geom.cubic(hip, (hip[0] + 4, hip[1] + (hem_y - hip[1]) * 0.4), (hem_w - 4, hem_y - 20), (hem_w, hem_y - 2), 10)
    half += geom.quad((hem_w, hem_y - 2), (hem_w * 0.6, hem_y + 10), (0, hem_y + 8), 8)
    return geom.round_corners(geom.sym(half), 6), wy


def skirt(f, colour, pattern=None, hem_y=None, hem_w=None, band=None, pleats=0, frill=None, extra=()):
    hem_y = hem_y or (f.crotch_y + 80 if not f.adult else f.knee_y + 30)
    hem_w = hem_w or (f.side_x(f.hip_y) + (40 if not f.adult else 30))
    pts, wy = skirt_outline(f, hem_y, hem_w)
    els = []
    if frill:
        fr, _ = skirt_outline(f, hem_y + 16, hem_w + 10)
        els += piece(fr, frill)
    els += piece(pts, colour, pattern)
    els += trim_band(pts, wy - 5, wy + 12, band or pal.shade(colour, 0.12))
    for i in range(1, pleats + 1):
        for side in (-1, 1):
            t = i / (pleats + 1)
            top_x = side * (f.side_x(wy) + 6) * t
            bot_x = side * hem_w * t
            els.append(stroke_line([(top_x, wy + 14), (bot_x, hem_y + 2)], sw=0.6))
    els += list(extra)
    return els


def dress(f, colour, pattern=None, sleeve=0.3, neck="crew", waist=None, hem_y=None, hem_w=None, collar=None,
          sash=None, puff=False, skirt_colour=None, skirt_pattern=None, frill=None, cuff=None, extra=()):
    waist = waist if waist is not None else (f.stations[2][0] if not f.adult else f.waist_y - 6)
    hem_y = hem_y or (f.knee_y + 18 if not f.adult else f.knee_y + 60)
    hem_w = hem_w or (f.side_x(f.hip_y) + (52 if not f.adult else 40))
    els = sleeves(f, sleeve, colour, pattern, puff=puff, cuff=cuff)
    sk, _ = skirt_outline(f, hem_y, hem_w, top_y=waist - 4, fit=8)
    if frill:
        fr, _ = skirt_outline(f, hem_y + 16, hem_w + 10, top_y=waist - 4, fit=8)
        els += piece(fr, frill)
    els += piece(sk, skirt_colour or colour, skirt_pattern if skirt_colour else (skirt_pattern or pattern))
    body = bodice(f, waist + 6, neck, 7)
    els += piece(body, colour, pattern)
    if sash:
        els += trim_band(body, waist - 4, waist + 30, sash)
    if collar:
        els += peter_pan_collar(f, collar)
    els += list(extra)
    return els


def overalls(f, denim, shirt, shirt_pattern=None, length=1.0, patch=None):
    els = top(f, shirt, shirt_pattern, sleeve=0.34, hem=f.hip_y)
    sy = f.shoulder_y
    bib_top = sy + (48 if not f.adult else 58)
    bw = f.side_x(bib_top) - 14
    legs, wy, hem_y = trousers_outline(f, length, fit=8, top_y=f.waist_y - 6)
    els += piece(legs, denim)
    bib = geom.round_corners([(-bw, bib_top), (bw, bib_top), (bw + 4, wy + 16), (-bw - 4, wy + 16)], 8)
    els += piece(bib, denim)
    for side in (-1, 1):
        strap = geom.band((side * (f.neck_w + 16), sy - 2), (side * (bw - 8), bib_top + 4), 8, 8, 3)
        els.append(outlined(strap, pal.shade(denim, 0.1)))
        els += buttons([(side * (bw - 9), bib_top + 10)], 5.5, pal.SUN)
    pocket = geom.round_corners([(-bw * 0.5, bib_top + 16), (bw * 0.5, bib_top + 16), (bw * 0.45, bib_top + 44),
                                 (-bw * 0.45, bib_top + 44)], 8)
    els.append(outlined(pocket, pal.shade(denim, -0.2)))
    if patch:
        els.append(P(geom.heart(0, bib_top + 30, 8), patch))
    if hem_y < f.ankle_y - 10:
        els += trim_band(legs, hem_y - 12, hem_y + 8, pal.shade(denim, -0.25))
    els.append(stroke_line([(0, wy + 20), (0, f.crotch_y - 2)], sw=0.6))
    return els


def coat(f, colour, pattern=None, hem_y=None, collar=None, belt=None, toggles=False, hood=False, pockets=True):
    sy = f.shoulder_y
    hem_y = hem_y or (f.knee_y + 10 if not f.adult else f.knee_y + 40)
    els = sleeves(f, 0.94, colour, pattern, ease=10, cuff=pal.shade(colour, 0.12))
    if hood:
        hood_pts = geom.round_corners([(-f.neck_w - 30, sy - 14), (f.neck_w + 30, sy - 14), (f.neck_w + 40, sy + 10),
                                       (-f.neck_w - 40, sy + 10)], 12)
        els.append(outlined(hood_pts, pal.shade(colour, 0.12)))
    half = [(0, sy + 14)]
    half += geom.quad((0, sy + 14), (f.neck_w + 6, sy + 12), (f.neck_w + 8, sy - 4), 6)
    sw = f.stations[1][1] + 10
    half += [(sw - 12, sy - 2), (sw, sy + 16)]
    half.append((f.side_x(sy + 60) + 10, sy + 60))
    half.append((f.side_x(f.hip_y) + 14, f.hip_y))
    half.append((f.side_x(f.hip_y) + 26, hem_y))
    half.append((0, hem_y + 2))
    body = geom.round_corners(geom.sym(half), 9)
    els += piece(body, colour, pattern)
    els.append(stroke_line([(4, sy + 14), (4, hem_y)], sw=0.7))
    n = 4 if not f.adult else 5
    ys = [sy + 30 + i * (hem_y - sy - 70) / (n - 1) for i in range(n)]
    if toggles:
        for y in ys:
            els.append(outlined(geom.rect(-10, y - 3.5, 18, y + 3.5, 3), pal.CREAM, sw=0.7))
    else:
        els += buttons([(14, y) for y in ys], 5.5, pal.shade(colour, 0.25))
    if collar:
        for side in (-1, 1):
            lap = [(side * 3, sy + 16), (side * (f.neck_w + 8), sy - 4), (side * (f.neck_w + 26), sy + 4),
                   (side * 8, sy + 34)]
            els.append(outlined(geom.round_corners(lap, 6), collar))
    if belt:
        by = f.waist_y - (0 if not f.adult else 6)
        els += trim_band(body, by, by + 14, belt)
        els.append(outlined(geom.rect(-12, by - 4, 12, by + 18, 4), pal.SUN, sw=0.7))
    if pockets:
        for side in (-1, 1):
            px = side * (f.side_x(f.hip_y) - 10)
            py = f.hip_y + 20
            els.append(stroke_line([(px - 18, py), (px + 18, py)], sw=0.8))
    return els


def jumpsuit(f, colour, pattern=None, belt=None, sleeve=0.3, flare=10.0):
    els = sleeves(f, sleeve, colour, pattern)
    legs, _, _ = trousers_outline(f, 1.0, fit=8, flare=flare, top_y=f.waist_y - 10)
    els += piece(legs, colour, pattern)
    body = bodice(f, f.waist_y + 4, "vee", 7)
    els += piece(body, colour, pattern)
    if belt:
        els += trim_band(body, f.waist_y - 8, f.waist_y + 8, belt)
    els.append(stroke_line([(0, f.waist_y + 10), (0, f.crotch_y - 2)], sw=0.6))
    return els


# Shoes -----------------------------------------------------------------------------------------------

def shoe_outline(f, side, up=0, wide=0, low=False):
    fx, fy, rx, ry = f.foot
    x = side * fx
    sole = fy + ry + 2
    top = fy - ry - 6 - up
    w = rx + 6 + wide
    ankle = f.leg_bot + 5
    inner_x = side * (f.leg_x + 2)
    if low:
        pts = [(x - w, sole), (x + w, sole), (x + w + 1, fy - 2), (x + w * 0.4, fy - ry - 2), (x - w * 0.6, fy - ry - 2),
               (x - w - 1, fy - 2)]
    else:
        pts = [(x - w, sole), (x + w, sole), (x + w + 2, fy - 4), (inner_x + side * ankle, top),
               (inner_x - side * ankle, top), (x - w - 2, fy - 4)]
    return geom.round_corners(pts, 12)


def low_shoe_opening(f, side, colour):
    """The opening of a low shoe with the ankle going in (left out on icons)."""
    fx, fy, rx, ry = f.foot
    cx = side * (f.leg_x + 2)
    top = fy - ry - 2
    els = [outlined(geom.ellipse(cx, top + 3, f.leg_bot + 5, 6, 32), pal.shade(colour, 0.4), sw=0.8)]
    if not f.for_icon:
        w = f.leg_bot - 0.5
        els.append(P(geom.rect(cx - w, f.ankle_y - 26, cx + w, top + 3), f.skin))
        els.append(stroke_line([(cx - w, f.ankle_y - 26), (cx - w, top + 3)]))
        els.append(stroke_line([(cx + w, f.ankle_y - 26), (cx + w, top + 3)]))
    return els


def bow_shape(cx, cy, size, colour):
    els = []
    for wing in (-1, 1):
        w = geom.round_corners([(cx, cy), (cx + wing * size, cy - size * 0.65), (cx + wing * size, cy + size * 0.65)], 4)
        els.append(outlined(w, colour, sw=0.7))
    els.append(C(cx, cy, size * 0.32, colour, True, sw=0.6))
    return els


ICON_PAIR_SHIFT = {-1: (30, -16), 1: (-12, 8)}


def shoes(f, kind, colour, accent=pal.WHITE, pattern=None):
    """A pair of shoes on the feet; on an icon the pair stands closer, one shoe behind the other."""
    fx, fy, rx, ry = f.foot
    pair = []
    for side in (-1, 1):
        els = []
        pair.append(els)
        x = side * fx
        sole_y = fy + ry + 2
        if kind == "sneakers":
            pts = shoe_outline(f, side)
            els += piece(pts, colour, pattern)
            els += trim_band(pts, sole_y - 9, sole_y + 8, accent)
            cx = side * (f.leg_x + 4)
            for i in range(3):
                y = fy - ry - 2 + i * 7
                els.append(stroke_line([(cx - 9, y), (cx + 9, y + 4)], stroke=pal.WHITE, sw=0.9))
        elif kind == "boots":
            shaft_top = f.ankle_y - (70 if not f.adult else 95)
            lw = leg_half_width(f, shaft_top) + 6
            cx = side * (f.leg_x + 2)
            shaft = geom.round_corners([(cx - lw, shaft_top), (cx + lw, shaft_top), (cx + lw - 1, fy),
                                        (cx - lw + 1, fy)], 6)
            els += piece(shaft, colour, pattern)
            pts = shoe_outline(f, side, up=4)
            els += piece(pts, colour, pattern)
            els += trim_band(shaft, shaft_top - 6, shaft_top + 12, accent)
            els += trim_band(pts, sole_y - 8, sole_y + 8, pal.shade(colour, 0.3))
        elif kind in ("sandals", "flats", "pumps"):
            if kind == "sandals":
                ank = geom.round_corners([(side * f.leg_x - f.leg_bot - 5, f.ankle_y - 16),
                                          (side * f.leg_x + f.leg_bot + 7, f.ankle_y - 16),
                                          (side * f.leg_x + f.leg_bot + 7, f.ankle_y - 7),
                                          (side * f.leg_x - f.leg_bot - 5, f.ankle_y - 7)], 4)
                els.append(outlined(ank, colour))
            pts = shoe_outline(f, side, low=True, wide=-1)
            holes = [geom.ellipse(x + side * dx, fy + 1, 5, 6, 16) for dx in (-13, 0, 13)] if kind == "sandals" else []
            els.append(P(pts, colour, stroke=True, holes=holes))
            els += low_shoe_opening(f, side, colour)
            els += trim_band(pts, sole_y - 7, sole_y + 8, pal.shade(colour, 0.3) if kind == "pumps" else accent)
            bx = x + side * 4
            if kind == "sandals":
                els.append(P(geom.star(bx, fy - 8, 7, 0.5, soft=1), pal.SUN, stroke=True, sw=0.5))
            elif kind == "flats":
                els += bow_shape(bx + side * 4, fy - 4, 13, accent)
            else:
                els.append(outlined(geom.rect(bx - 8, fy - 9, bx + 8, fy + 1, 3), accent, sw=0.6))
        else:
            raise ValueError(kind)
    if f.for_icon:
        pair = [[moved(e, *ICON_PAIR_SHIFT[side]) for e in els] for side, els in zip((-1, 1), pair)]
    return pair[0] + pair[1]


# Accessories -----------------------------------------------------------------------------------------

def necklace_curve(f, drop):
    sy, nw = f.shoulder_y, f.neck_w
    a, b = (-(nw + 6), sy - 4), (nw + 6, sy - 4)
    return [a] + geom.cubic(a, (-(nw + 8), sy + drop), (nw + 8, sy + drop), b, 24)


def necklace(f, kind, colour, accent=pal.SUN):
    drop = 40 if not f.adult else 52
    curve = necklace_curve(f, drop)
    els = []
    if kind == "beads":
        els.append(stroke_line(curve, sw=0.6))
        pts = curve[2:-2:2]
        for i, (x, y) in enumerate(pts):
            els.append(C(x, y, 6.5, colour if i % 2 else accent, True, sw=0.6))
    elif kind == "pearls":
        for x, y in curve[1:-1]:
            els.append(C(x, y, 4.5, pal.WHITE, True, sw=0.5))
        lowest = max(curve, key=lambda p: p[1])
        els.append(P(geom.ellipse(lowest[0], lowest[1] + 10, 7, 9), colour, stroke=True, sw=0.7))
    elif kind == "heart":
        els.append(stroke_line(curve, stroke=pal.SUN, sw=0.9))
        els.append(stroke_line(curve, sw=0.3))
        lowest = max(curve, key=lambda p: p[1])
        els.append(P(geom.heart(lowest[0], lowest[1] + 12, 13), colour, stroke=True))
        els.append(C(lowest[0] - 5, lowest[1] + 7, 3, pal.WHITE, opacity="0.8"))
    elif kind == "flowers":
        for i, (x, y) in enumerate(curve[1:-1:3]):
            els += [dict(e, stroke=True, sw=0.5) if e["tag"] == "circle" and e["r"] > 3 else e
                    for e in patterns.motif("flowers", x, y, 10, colour if i % 2 else accent)]
    elif kind == "star":
        els.append(stroke_line(curve, stroke=colour, sw=1.0))
        els.append(stroke_line(curve, sw=0.3))
        lowest = max(curve, key=lambda p: p[1])
        els.append(P(geom.star(lowest[0], lowest[1] + 13, 15, 0.5, soft=2), accent, stroke=True))
    elif kind == "bowtie":
        y = f.shoulder_y + 4
        for wing in (-1, 1):
            w = geom.round_corners([(0, y), (wing * 26, y - 14), (wing * 26, y + 14)], 6)
            els += piece(w, colour, patterns.motifs("dots", pal.WHITE, 3, 10))
        els.append(outlined(geom.ellipse(0, y, 8, 9), pal.shade(colour, 0.15)))
    else:
        raise ValueError(kind)
    return els


def glasses(f, kind, colour, lens=pal.WHITE, lens_opacity="0.35"):
    ex, ey = f.eye
    r = f.eye_rx + (9 if not f.adult else 7)
    els = []
    for side in (-1, 1):
        cx = side * ex
        temple = [(side * (ex + r - 2), ey - 4), (side * (f.head_rx - 2), ey - 10)]
        els.append(stroke_line(temple, stroke=colour, sw=1.6))
        els.append(stroke_line(temple, sw=0.4))
    lenses = []
    for side in (-1, 1):
        cx = side * ex
        if kind == "round":
            outer, inner = geom.ellipse(cx, ey, r + 5), geom.ellipse(cx, ey, r - 2)
        elif kind == "heart":
            outer, inner = geom.heart(cx, ey + 3, r + 6), geom.heart(cx, ey + 3, r - 1)
        elif kind == "star":
            outer = geom.star(cx, ey, r + 12, 0.62, soft=4)
            inner = geom.star(cx, ey, r + 4, 0.62, soft=3)
        elif kind == "sun":
            outer = geom.round_corners([(cx - r - 6, ey - r + 2), (cx + r + 6, ey - r + 2), (cx + r + 2, ey + r - 4),
                                        (cx - r - 2, ey + r - 4)], 14)
            inner = geom.round_corners([(cx - r + 1, ey - r + 8), (cx + r - 1, ey - r + 8), (cx + r - 4, ey + r - 10),
                                        (cx - r + 4, ey + r - 10)], 10)
        else:
            raise ValueError(kind)
        lenses.append((outer, inner))
    for outer, inner in lenses:
        els.append(outlined(outer, colour))
        els.append(P(inner, lens, stroke=True, sw=0.7, opacity=lens_opacity))
        ix0, iy0, ix1, iy1 = geom.bbox(inner)
        els.append(stroke_line([(ix0 + (ix1 - ix0) * 0.25, iy0 + (iy1 - iy0) * 0.4),
                                (ix0 + (ix1 - ix0) * 0.42, iy0 + (iy1 - iy0) * 0.22)], stroke=pal.WHITE, sw=1.0,
                               opacity="0.8"))
    bridge = geom.quad((-ex + r - 2, ey - 6), (0, ey - 16), (ex - r + 2, ey - 6), 8)
    els.append(stroke_line([(-ex + r - 2, ey - 6)] + bridge, stroke=colour, sw=1.6))
    els.append(stroke_line([(-ex + r - 2, ey - 6)] + bridge, sw=0.4))
    return els


def head_top(f):
    _, hy = f.head_c
    return hy - f.head_ry - (14 if not f.adult else 10)


def hat(f, kind, colour, accent=pal.WHITE, pattern=None):
    _, hy = f.head_c
    rx = f.head_rx
    top = head_top(f)
    els = []
    if kind == "sunhat":
        brim_y = hy - f.head_ry * 0.62
        brim = geom.ellipse(0, brim_y, rx * 1.6, rx * 0.24)
        crown = [(-rx * 0.78, brim_y)] + geom.cubic((-rx * 0.78, brim_y), (-rx * 0.8, top - 36), (rx * 0.8, top - 36),
                                                    (rx * 0.78, brim_y), 20)
        els += piece(brim, colour, pattern)
        els += piece(crown, colour, pattern)
        els += trim_band(crown, brim_y - 22, brim_y - 4, accent)
        els += [dict(e, stroke=True, sw=0.5) if e["tag"] == "circle" and e["r"] > 4 else e
                for e in patterns.motif("flowers", rx * 0.5, brim_y - 14, 13, pal.PINK)]
    elif kind == "beanie":
        band_y = hy - f.head_ry * 0.5
        dome = [(-rx * 1.0, band_y)] + geom.cubic((-rx * 1.0, band_y), (-rx * 1.0, top - 30), (rx * 1.0, top - 30),
                                                  (rx * 1.0, band_y), 20)
        els += piece(dome, colour, pattern)
        cuff = geom.round_corners([(-rx * 1.06, band_y - 24), (rx * 1.06, band_y - 24), (rx * 1.06, band_y + 4),
                                   (-rx * 1.06, band_y + 4)], 12)
        els.append(outlined(cuff, accent))
        for i in range(-5, 6):
            els.append(stroke_line([(i * rx * 0.18, band_y - 18), (i * rx * 0.18, band_y - 2)], sw=0.5, opacity="0.6"))
        els.append(C(0, top - 30, rx * 0.26, accent, True))
    elif kind == "cap":
        band_y = hy - f.head_ry * 0.5
        dome = [(-rx * 1.0, band_y)] + geom.cubic((-rx * 1.0, band_y), (-rx * 1.0, top - 26), (rx * 1.0, top - 26),
                                                  (rx * 1.0, band_y), 20)
        els += piece(dome, colour, pattern)
        for side in (-1, 1):
            els.append(stroke_line(geom.quad((0, top - 6), (side * rx * 0.5, top), (side * rx * 0.7, band_y - 6), 10),
                                   sw=0.5, opacity="0.6"))
        visor = [(-rx * 1.05, band_y - 6)] + geom.cubic((-rx * 1.05, band_y - 6), (-rx * 0.9, band_y + 30),
                                                        (rx * 0.9, band_y + 30), (rx * 1.05, band_y - 6), 16)
        els.append(outlined(visor, accent))
        els.append(C(0, top - 6, 8, accent, True, sw=0.6))
        els.append(P(geom.star(0, top + 30, 16, 0.5, soft=2), pal.SUN, stroke=True, sw=0.7))
    elif kind == "crown":
        base_y = top + 18
        w = rx * 0.62
        h = 54
        pts = [(-w, base_y), (w, base_y), (w + 6, base_y - h), (w * 0.5, base_y - h * 0.5), (0, base_y - h - 12),
               (-w * 0.5, base_y - h * 0.5), (-w - 6, base_y - h)]
        pts = geom.round_corners(pts, 5)
        els.append(outlined(pts, colour))
        els += trim_band(pts, base_y - 14, base_y + 6, pal.shade(colour, 0.15))
        for x, y, c in ((-w - 6, base_y - h, pal.PINK), (0, base_y - h - 12, pal.SKY), (w + 6, base_y - h, pal.PINK)):
            els.append(C(x, y, 8, c, True, sw=0.6))
        els.append(P(geom.heart(0, base_y - 24, 9), accent, stroke=True, sw=0.6))
    elif kind in ("bunny", "bow", "flowercrown"):
        band = geom.Pen((-rx * 0.98, hy - f.head_ry * 0.3)).arc((0, hy), rx * 1.0, 197, 343, 30, ry=f.head_ry + 10).pts
        if kind == "bunny":
            for side in (-1, 1):
                ear = geom.ellipse(side * rx * 0.42, top - 44, 20, 50, 36, rot=side * 12)
                inner = geom.ellipse(side * rx * 0.42, top - 40, 9, 34, 30, rot=side * 12)
                els.append(outlined(ear, pal.WHITE))
                els.append(P(inner, pal.PINK))
        els.append(stroke_line(band, stroke=colour, sw=2.6))
        els.append(stroke_line(band, sw=0.4))
        if kind == "bow":
            bx, by = rx * 0.56, top + 20
            for wing in (-1, 1):
                w = geom.round_corners([(bx, by), (bx + wing * 38, by - 26), (bx + wing * 38, by + 26)], 10)
                els += piece(w, colour, pattern or patterns.motifs("dots", pal.WHITE, 4, 14))
            els.append(outlined(geom.ellipse(bx, by, 10, 12), pal.shade(colour, 0.15)))
        if kind == "flowercrown":
            for i, t in enumerate((0.08, 0.26, 0.5, 0.74, 0.92)):
                x, y = band[int(t * (len(band) - 1))]
                c = (colour, pal.SUN, accent, pal.SUN, colour)[i]
                els += [dict(e, stroke=True, sw=0.5) if e["tag"] == "circle" and e["r"] > 4 else e
                        for e in patterns.motif("flowers", x, y - 2, 15, c)]
    elif kind == "beret":
        y0 = top + 10
        shape = geom.ellipse(rx * 0.12, y0 - 6, rx * 1.05, 36, 48, rot=-8)
        els += piece(shape, colour, pattern)
        els.append(outlined(geom.round_corners([(-rx * 0.8, y0 + 10), (rx * 0.8, y0 + 10), (rx * 0.8, y0 + 24),
                                                (-rx * 0.8, y0 + 24)], 7), pal.shade(colour, 0.15)))
        els.append(outlined(geom.rect(rx * 0.1 - 4, y0 - 56, rx * 0.1 + 4, y0 - 40, 3), pal.shade(colour, 0.15)))
    else:
        raise ValueError(kind)
    return els


def bag(f, kind, colour, accent=pal.WHITE, pattern=None):
    sy, nw = f.shoulder_y, f.neck_w
    els = []
    if kind == "tote":
        bx, by = f.arm(1)[1]
        bx -= 4
        handle = geom.Pen((bx - 24, by + 36)).cubic((bx - 26, by - 20), (bx + 26, by - 20), (bx + 24, by + 36), 16).pts
        els.append(stroke_line(handle, stroke=accent, sw=2.0))
        els.append(stroke_line(handle, sw=0.4))
        body = geom.round_corners([(bx - 40, by + 26), (bx + 40, by + 26), (bx + 48, by + 96), (bx - 48, by + 96)], 12)
        els += piece(body, colour, pattern)
        els.append(outlined(geom.rect(bx - 14, by + 36, bx + 14, by + 50, 5), accent, sw=0.7))
        return els
    if kind == "clutch":
        bx, by = f.arm(1)[1]
        bx += 6
        by += 22
        body = geom.round_corners([(bx - 40, by - 20), (bx + 40, by - 20), (bx + 40, by + 22), (bx - 40, by + 22)], 10)
        els += piece(body, colour, pattern)
        flap = geom.round_corners([(bx - 40, by - 20), (bx + 40, by - 20), (bx, by + 8)], 8)
        els.append(outlined(flap, pal.shade(colour, 0.12)))
        els.append(C(bx, by + 4, 5.5, accent, True, sw=0.6))
        return els
    a = (-(nw + 22), sy - 2)
    if kind == "shoulder":
        a = (f.stations[1][1] - 14, sy - 2)
        b = (f.stations[1][1] + 4, f.hip_y - 20)
    else:
        b = (f.side_x(f.hip_y) + 14, f.hip_y - (16 if not f.adult else 22))
    cx, cy = b[0] + 6, b[1] + (30 if not f.adult else 36)
    strap_colour = accent if kind != "heart" else pal.shade(colour, 0.15)
    if f.for_icon:
        loop = geom.Pen((cx - 26, cy - 10)).cubic((cx - 30, cy - 80), (cx + 30, cy - 80), (cx + 26, cy - 10), 16).pts
        els += [stroke_line(loop, sw=2.0), stroke_line(loop, stroke=strap_colour, sw=1.0)]
    else:
        els.append(outlined(geom.band(a, b, 5, 5, 3), strap_colour))
    if kind == "round":
        body = geom.ellipse(cx, cy, 34, 32)
        els += piece(body, colour, pattern)
        flap = geom.Pen((cx - 33, cy - 8)).arc((cx, cy), 34, 194, 346, 20, ry=32).pts
        flap += geom.cubic(flap[-1], (cx + 30, cy + 16), (cx - 30, cy + 16), (cx - 33, cy - 8), 12)
        els.append(outlined(flap[:-1], pal.shade(colour, 0.1)))
        els.append(P(geom.heart(cx, cy + 8, 7), accent, stroke=True, sw=0.6))
    elif kind == "heart":
        body = geom.heart(cx, cy + 2, 34)
        els += piece(body, colour, pattern)
        els.append(C(cx - 12, cy - 12, 5, pal.WHITE, opacity="0.7"))
    elif kind == "satchel":
        body = geom.round_corners([(cx - 36, cy - 26), (cx + 36, cy - 26), (cx + 36, cy + 28), (cx - 36, cy + 28)], 10)
        els += piece(body, colour, pattern)
        flap = geom.round_corners([(cx - 36, cy - 26), (cx + 36, cy - 26), (cx + 36, cy + 2), (cx - 36, cy + 2)], 10)
        els.append(outlined(flap, pal.shade(colour, 0.12)))
        els.append(outlined(geom.rect(cx - 8, cy - 4, cx + 8, cy + 12, 3), accent, sw=0.7))
    elif kind == "bunny":
        for side in (-1, 1):
            els.append(outlined(geom.ellipse(cx + side * 15, cy - 40, 10, 22, 24, rot=side * 10), colour))
            els.append(P(geom.ellipse(cx + side * 15, cy - 38, 4.5, 14, 20, rot=side * 10), pal.PINK))
        body = geom.ellipse(cx, cy + 2, 34, 30)
        els += piece(body, colour, pattern)
        for side in (-1, 1):
            els.append(C(cx + side * 12, cy - 2, 3.5, pal.PUPIL))
        els.append(P(geom.heart(cx, cy + 9, 4), pal.PINK))
    elif kind == "shoulder":
        body = geom.round_corners([(cx - 34, cy - 24), (cx + 34, cy - 24), (cx + 40, cy + 32), (cx - 40, cy + 32)], 12)
        els += piece(body, colour, pattern)
        els.append(stroke_line([(cx - 28, cy - 10), (cx + 28, cy - 10)], sw=0.6))
        els.append(C(cx, cy - 10, 5, accent, True, sw=0.6))
    else:
        raise ValueError(kind)
    return els
