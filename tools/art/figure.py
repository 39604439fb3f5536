"""The two character rigs: measurements in rig coordinates and the drawing of every rig layer.

Rig coordinates are SVG user units with the origin at the rig root and y pointing down, so a point
(x, y) of the rig lies at world offset (x / 100, -y / 100) from the root object. Every rig sprite
takes its viewBox straight in these coordinates, which makes the centre of a sprite's viewBox its
offset from the root.
"""
import math

import geom
import palette as pal
from svg import C, E, P, outlined, stroke_line


class Figure:
    def __init__(self, **kw):
        self.__dict__.update(kw)

    raise_right = 0.0

    def arm(self, side):
        """Shoulder joint and wrist of one arm (side +1 right of the picture, -1 left); the right arm
        turns up by `raise_right` degrees (a wave)."""
        jx, jy = self.joint
        wx, wy = self.wrist
        j = (side * jx, jy)
        w = (side * wx, wy)
        if side == 1 and self.raise_right:
            w = geom.rotate([w], j, -self.raise_right)[0]
        return j, w

    for_icon = False

    def variant(self, **changes):
        """A copy with some attributes changed: `raise_right` for a wave, `for_icon` for panel icons."""
        other = Figure(**self.__dict__)
        other.__dict__.update(changes)
        return other

    def side_x(self, y):
        """Half width of the torso at height y (linear between the measured stations)."""
        st = self.stations
        if y <= st[0][0]:
            return st[0][1]
        for (y0, x0), (y1, x1) in zip(st, st[1:]):
            if y <= y1:
                return x0 + (x1 - x0) * (y - y0) / (y1 - y0)
        return st[-1][1]


CHILD = Figure(
    key="ravlo", skin=pal.SKIN, hair=pal.HAIR_CHILD, adult=False,
    head_c=(0, -165), head_rx=100, head_ry=92, neck_point=(0, -68), neck_w=19, neck_top=-100,
    shoulder_y=-52, shoulder_w=66, stations=[(-52, 60), (-36, 66), (40, 62), (95, 66)], hip_y=95,
    bottom_y=117, crotch_y=118, leg_x=33, leg_top=26, leg_bot=20, leg_top_y=88, ankle_y=272,
    foot=(44, 284, 28, 14), joint=(58, -34), wrist=(114, 90), arm_r=19, wrist_r=15, hand_r=20,
    eye=(38, -168), eye_rx=21, eye_ry=25, pupil_r=13, mouth=(0, -116), mouth_w=17,
    vest_bottom=76, shorts_top=58, shorts_bottom=146, waist_y=58, knee_y=200,
)

MOM = Figure(
    key="mom", skin=pal.SKIN_MOM, hair=pal.HAIR_MOM, adult=True,
    head_c=(0, -268), head_rx=76, head_ry=86, neck_point=(0, -178), neck_w=16, neck_top=-205,
    shoulder_y=-152, shoulder_w=80, stations=[(-152, 72), (-136, 80), (-90, 70), (-20, 54), (62, 78)],
    hip_y=62, bottom_y=88, crotch_y=92, leg_x=37, leg_top=32, leg_bot=17, leg_top_y=55, ankle_y=344,
    foot=(45, 355, 26, 12), joint=(72, -136), wrist=(124, 60), arm_r=17, wrist_r=12, hand_r=16,
    eye=(30, -268), eye_rx=16, eye_ry=19, pupil_r=10, mouth=(0, -214), mouth_w=14,
    vest_bottom=40, shorts_top=28, shorts_bottom=118, waist_y=-10, knee_y=220,
)

FIGURES = (CHILD, MOM)


def torso_outline(f):
    sy = f.shoulder_y
    half = [(0, sy), (f.neck_w + 4, sy)]
    pen = geom.Pen((f.neck_w + 4, sy))
    pen.quad((f.stations[1][1], sy), (f.stations[1][1], f.stations[1][0] + 8), 8)
    for y, x in f.stations[2:]:
        pen.line((x, y))
    pen.quad((f.stations[-1][1], f.bottom_y + 4), (0, f.bottom_y), 10)
    half += pen.pts[1:]
    return geom.round_corners(geom.sym(half), 10)


def leg(f, side):
    x = side * f.leg_x
    return geom.band((x, f.leg_top_y), (x + side * 2, f.ankle_y), f.leg_top, f.leg_bot, 10)


def foot(f, side):
    fx, fy, rx, ry = f.foot
    return geom.ellipse(side * fx, fy, rx, ry, 32, rot=side * 6)


def arm_parts(f, side):
    j, w = f.arm(side)
    arm = geom.capsule(j, w, f.arm_r, f.wrist_r)
    d = (w[0] - j[0], w[1] - j[1])
    ln = math.hypot(*d)
    hand_c = (w[0] + d[0] / ln * f.hand_r * 0.6, w[1] + d[1] / ln * f.hand_r * 0.6)
    return arm, hand_c


def vest(f):
    sy = f.shoulder_y
    nw = f.neck_w
    dip = 34 if not f.adult else 40
    half = [(0, sy + dip)] + geom.quad((0, sy + dip), (nw + 8, sy + dip - 4), (nw + 10, sy - 1), 8)
    half.append((nw + 20, sy - 1))
    pen = geom.Pen((nw + 20, sy - 1))
    armpit_y = f.stations[1][0] + (22 if not f.adult else 26)
    pen.quad((nw + 22, armpit_y - 6), (f.side_x(armpit_y) + 2, armpit_y), 8)
    for y, x in f.stations:
        if armpit_y < y < f.vest_bottom:
            pen.line((x + 2, y))
    pen.line((f.side_x(f.vest_bottom) + 2, f.vest_bottom))
    half += pen.pts[1:] + [(0, f.vest_bottom + 2)]
    return geom.round_corners(geom.sym(half), 6)


def shorts(f):
    wy = f.shorts_top
    hem = f.shorts_bottom
    half = [(0, wy), (f.side_x(wy) + 3, wy), (f.side_x(f.hip_y) + 4, f.hip_y),
            (f.leg_x + f.leg_top + 4, hem), (f.leg_x - f.leg_top - 1, hem + 2), (0, f.crotch_y + 8)]
    return geom.round_corners(geom.sym(half), 8)


def base_vest_elements(f):
    pts = vest(f)
    trim = geom.clip_convex(pts, geom.rect(-300, f.vest_bottom - 10, 300, f.vest_bottom + 10))
    return [outlined(pts, pal.VEST), P(trim, pal.PASTEL_PINK), P(pts, stroke=True)]


def base_shorts_elements(f):
    pts = shorts(f)
    band = geom.clip_convex(pts, geom.rect(-300, f.shorts_top, 300, f.shorts_top + 12))
    return [outlined(pts, pal.SHORTS), P(band, pal.shade(pal.SHORTS, 0.12)), P(pts, stroke=True)]


def body_elements(f, with_underclothes=True):
    els = []
    for side in (-1, 1):
        arm, hand_c = arm_parts(f, side)
        els.append(outlined(arm, f.skin))
        els.append(C(hand_c[0], hand_c[1], f.hand_r, f.skin, True))
    for side in (-1, 1):
        els.append(outlined(foot(f, side), f.skin))
        els.append(outlined(leg(f, side), f.skin))
    els.append(outlined(torso_outline(f), f.skin))
    neck = geom.rect(-f.neck_w, f.neck_top, f.neck_w, f.shoulder_y + 6)
    els.append(P(neck, f.skin))
    els.append(stroke_line([(-f.neck_w, f.neck_top), (-f.neck_w, f.shoulder_y + 1)]))
    els.append(stroke_line([(f.neck_w, f.neck_top), (f.neck_w, f.shoulder_y + 1)]))
    knee = f.knee_y
    for side in (-1, 1):
        x = side * (f.leg_x + 1)
        els.append(stroke_line(geom.quad((x - 7, knee), (x, knee + 5), (x + 7, knee), 6), sw=0.6, opacity="0.5"))
    if with_underclothes:
        els += base_shorts_elements(f) + base_vest_elements(f)
    return els


def face_elements(f):
    hx, hy = f.head_c
    els = []
    ear_y = f.eye[1] + 8
    for side in (-1, 1):
        ex = side * (f.head_rx - 3)
        els.append(C(ex, ear_y, f.head_rx * 0.18, f.skin, True))
        els.append(stroke_line(geom.quad((ex - side * 4, ear_y - 7), (ex + side * 6, ear_y), (ex - side * 4, ear_y + 7), 6),
                               sw=0.6))
    els.append(E(hx, hy, f.head_rx, f.head_ry, f.skin, True))
    ex, ey = f.eye
    for side in (-1, 1):
        els.append(E(side * (ex + f.eye_rx * 0.9), ey + f.eye_ry * 1.45, f.eye_rx * 0.8, f.eye_ry * 0.42, pal.BLUSH,
                     opacity="0.55"))
    for side in (-1, 1):
        els.append(E(side * ex, ey, f.eye_rx, f.eye_ry, pal.WHITE, True, sw=0.8))
        if f.adult:
            x0 = side * ex
            lash = geom.Pen((x0 - f.eye_rx * 1.05, ey - 2)).quad((x0, ey - f.eye_ry * 1.55), (x0 + f.eye_rx * 1.05, ey - 2), 10)
            els.append(stroke_line(lash.pts, sw=1.0))
            tip = (x0 + side * f.eye_rx * 1.05, ey - 2)
            els.append(stroke_line([tip, (tip[0] + side * 8, tip[1] - 9)], sw=0.9))
            els.append(stroke_line([(tip[0] - side * 5, tip[1] - 9), (tip[0] + side * 1, tip[1] - 17)], sw=0.9))
    brow_y = ey - f.eye_ry - (14 if not f.adult else 12)
    for side in (-1, 1):
        x0 = side * ex
        els.append(stroke_line(geom.quad((x0 - 13, brow_y + 3), (x0, brow_y - 5), (x0 + 13, brow_y + 3), 6), sw=0.9,
                               stroke=pal.shade(f.hair, 0.3)))
    ny = (ey + f.mouth[1]) / 2 + 3
    els.append(stroke_line(geom.quad((-6, ny), (0, ny + 7), (6, ny), 6), sw=0.8))
    return els


def front_hair_child(f):
    _, hy = f.head_c
    pen = geom.Pen((-104, -140))
    pen.arc((0, hy - 6), 108, 175, 365, 40, ry=104)
    pen.line((104, -140))
    pen.quad((96, -150), (88, -176), 8)
    pen.quad((82, -198), (62, -206), 8)
    tips = [(62, -206), (30, -200), (0, -208), (-30, -200), (-62, -206)]
    for a, b in zip(tips, tips[1:]):
        mid = ((a[0] + b[0]) / 2, max(a[1], b[1]) - 20)
        pen.quad((mid[0] + (4 if a[0] > 0 else -4), mid[1] + 2), b, 8)
    pen.quad((-82, -198), (-88, -176), 8)
    pen.quad((-96, -150), (-104, -140), 8)
    shape = pen.pts[:-1]
    shine = geom.Pen((-70, -228)).quad((-40, -258), (0, -262), 10).pts
    return [outlined(shape, f.hair), stroke_line(shine, stroke=pal.HAIR_SHINE, sw=1.6, opacity="0.8")]


def front_hair_mom(f):
    _, hy = f.head_c
    pen = geom.Pen((-82, -225))
    pen.arc((0, hy - 6), 84, 172, 368, 40, ry=92)
    pen.line((82, -225))
    pen.quad((80, -262), (62, -300), 8)
    pen.cubic((40, -330), (0, -318), (-22, -342), 12)
    pen.cubic((-40, -318), (-62, -300), (-70, -262), 12)
    pen.quad((-74, -240), (-82, -225), 6)
    shape = pen.pts[:-1]
    part = stroke_line(geom.Pen((-22, -342)).quad((-10, -352), (10, -350), 6).pts, sw=0.7, opacity="0.6")
    shine = geom.Pen((30, -338)).quad((58, -332), (70, -306), 10).pts
    return [outlined(shape, f.hair), part, stroke_line(shine, stroke=pal.HAIR_SHINE, sw=1.5, opacity="0.7")]


def head_elements(f):
    hair = front_hair_mom(f) if f.adult else front_hair_child(f)
    return face_elements(f) + hair


def hair_back_elements(f):
    _, hy = f.head_c
    if not f.adult:
        els = [outlined(geom.ellipse(0, hy - 4, 110, 102), f.hair)]
        for side in (-1, 1):
            base = (side * 104, -196)
            tail = geom.Pen((side * 100, -214))
            tail.cubic((side * 150, -226), (side * 172, -160), (side * 150, -108), 12)
            tail.quad((side * 140, -94), (side * 132, -112), 6)
            tail.cubic((side * 136, -150), (side * 120, -180), (side * 96, -180), 12)
            els.append(outlined(tail.pts, f.hair))
            els.append(stroke_line(geom.Pen((side * 124, -200)).quad((side * 148, -180), (side * 146, -140), 8).pts,
                                   stroke=pal.HAIR_SHINE, sw=1.2, opacity="0.7"))
            bx, by = base
            for wing in (-1, 1):
                w = geom.round_corners([(bx, by), (bx + wing * 26, by - 16), (bx + wing * 26, by + 16)], 7)
                els.append(outlined(geom.rotate(w, base, side * 60), pal.CORAL))
            els.append(C(bx, by, 8, pal.CORAL, True))
        return els
    pen = geom.Pen((0, -362))
    pen.cubic((70, -366), (104, -320), (104, -262), 14)
    pen.cubic((104, -200), (118, -150), (110, -112), 14)
    pen.line(*reversed(geom.scallop((-110, -112), (110, -112), 5, 7)[1:-1]))
    pen.line((-110, -112))
    pen.cubic((-118, -150), (-104, -200), (-104, -262), 14)
    pen.cubic((-104, -320), (-70, -366), (0, -362), 14)
    shine = geom.Pen((86, -250)).quad((98, -190), (92, -140), 10).pts
    return [outlined(pen.pts[:-1], f.hair), stroke_line(shine, stroke=pal.HAIR_SHINE, sw=1.3, opacity="0.6")]


def pupil_elements(f):
    ex, ey = f.eye
    r = f.pupil_r
    els = []
    for side in (-1, 1):
        cx, cy = side * ex, ey + 2
        els.append(C(cx, cy, r, pal.PUPIL))
        els.append(C(cx - r * 0.32, cy - r * 0.38, r * 0.36, pal.GLINT))
        els.append(C(cx + r * 0.35, cy + r * 0.35, r * 0.16, pal.GLINT))
    return els


def lid_elements(f):
    """Both eyes shut: a lid over each eye white (its outline kept), a lash curve smiling down across it, and
    for the mother two lashes at the outer corner."""
    ex, ey = f.eye
    els = []
    for side in (-1, 1):
        x0 = side * ex
        els.append(E(x0, ey, f.eye_rx + 2.5, f.eye_ry + 2.5, pal.shade(f.skin, 0.04), True, sw=0.8))
        lash = geom.quad((x0 - f.eye_rx * 0.95, ey + 2), (x0, ey + f.eye_ry * 0.75), (x0 + f.eye_rx * 0.95, ey + 2), 10)
        els.append(stroke_line(lash, sw=1.1))
        if f.adult:
            tip = (x0 + side * f.eye_rx * 0.95, ey + 2)
            els.append(stroke_line([tip, (tip[0] + side * 7, tip[1] + 5)], sw=0.9))
            els.append(stroke_line([(tip[0] - side * 6, tip[1] + 6), (tip[0] - side * 2, tip[1] + 12)], sw=0.9))
    return els


def mouth_elements(f, open_mouth):
    mx, my = f.mouth
    w = f.mouth_w
    if open_mouth:
        pen = geom.Pen((mx - w, my - 6)).quad((mx, my - 9), (mx + w, my - 6), 6)
        pen.cubic((mx + w, my + 10), (mx + w * 0.5, my + 18), (mx, my + 18), 8)
        pen.cubic((mx - w * 0.5, my + 18), (mx - w, my + 10), (mx - w, my - 6), 8)
        shape = pen.pts[:-1]
        return [outlined(shape, pal.MOUTH_IN, sw=0.8), E(mx, my + 11, w * 0.5, 4.5, pal.TONGUE)]
    if f.adult:
        pen = geom.Pen((mx - w, my - 4)).quad((mx, my + 4), (mx + w, my - 4), 8)
        pen.quad((mx, my + 14), (mx - w, my - 4), 8)
        return [outlined(pen.pts[:-1], pal.LIPS, sw=0.7)]
    return [stroke_line(geom.quad((mx - w, my - 4), (mx, my + 12), (mx + w, my - 4), 12), sw=1.0)]


def rotated_about_neck(f, elements):
    from svg import G
    nx, ny = f.neck_point
    return G(elements, transform=f"rotate(180 {nx} {ny})")
