"""Plane geometry for the art generator: polygons as lists of (x, y) in SVG user units, y down.

Every shape the generator draws is flattened to a dense polygon, so garments can be cut by pattern
bands (convex clipping) and motifs can be kept inside a garment (point tests) without any clip
element in the SVG itself.
"""
import math


def lerp(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)


def quad(p0, p1, p2, n=10):
    pts = []
    for i in range(1, n + 1):
        t = i / n
        u = 1 - t
        pts.append((u * u * p0[0] + 2 * u * t * p1[0] + t * t * p2[0], u * u * p0[1] + 2 * u * t * p1[1] + t * t * p2[1]))
    return pts


def cubic(p0, p1, p2, p3, n=14):
    pts = []
    for i in range(1, n + 1):
        t = i / n
        u = 1 - t
        a, b, c, d = u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t
        pts.append((a * p0[0] + b * p1[0] + c * p2[0] + d * p3[0], a * p0[1] + b * p1[1] + c * p2[1] + d * p3[1]))
    return pts


class Pen:
    """Builds a polyline from straight and curved segments."""

    def __init__(self, start):
        self.pts = [tuple(start)]

    @property
    def last(self):
        return self.pts[-1]

    def line(self, *ps):
        self.pts.extend(tuple(p) for p in ps)
        return self

    def quad(self, c, p, n=10):
        self.pts.extend(quad(self.last, c, p, n))
        return self

    def cubic(self, c1, c2, p, n=14):
        self.pts.extend(cubic(self.last, c1, c2, p, n))
        return self

    def arc(self, centre, r, a0, a1, n=None, ry=None):
        ry = r if ry is None else ry
        n = n or max(4, int(abs(a1 - a0) / 8))
        for i in range(1, n + 1):
            a = math.radians(a0 + (a1 - a0) * i / n)
            self.pts.append((centre[0] + r * math.cos(a), centre[1] + ry * math.sin(a)))
        return self


def mirror(pts, axis=0.0):
    return [(2 * axis - x, y) for x, y in pts]


def sym(half, axis=0.0):
    """Closes a right half (from the top of the axis to its bottom) into a symmetric polygon."""
    other = list(reversed(mirror(half, axis)))
    if other and abs(other[0][0] - half[-1][0]) < 1e-6 and abs(other[0][1] - half[-1][1]) < 1e-6:
        other = other[1:]
    if other and abs(other[-1][0] - half[0][0]) < 1e-6 and abs(other[-1][1] - half[0][1]) < 1e-6:
        other = other[:-1]
    return list(half) + other


def round_corners(pts, r, n=6, closed=True):
    """Replaces each corner by a quadratic curve that starts and ends r before and after it."""
    out = []
    count = len(pts)
    for i in range(count):
        if not closed and (i == 0 or i == count - 1):
            out.append(pts[i])
            continue
        p_prev, p, p_next = pts[i - 1], pts[i], pts[(i + 1) % count]
        d1 = math.dist(p_prev, p)
        d2 = math.dist(p, p_next)
        if d1 < 1e-9 or d2 < 1e-9:
            continue
        rr = min(r, d1 / 2, d2 / 2)
        a = lerp(p, p_prev, rr / d1)
        b = lerp(p, p_next, rr / d2)
        out.append(a)
        out.extend(quad(a, p, b, n))
    return out


def ellipse(cx, cy, rx, ry=None, n=48, rot=0.0):
    ry = rx if ry is None else ry
    c, s = math.cos(math.radians(rot)), math.sin(math.radians(rot))
    pts = []
    for i in range(n):
        a = 2 * math.pi * i / n
        x, y = rx * math.cos(a), ry * math.sin(a)
        pts.append((cx + x * c - y * s, cy + x * s + y * c))
    return pts


def rect(x0, y0, x1, y1, r=0.0):
    pts = [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
    return round_corners(pts, r) if r > 0 else pts


def capsule(a, b, ra, rb=None, n=12):
    """A limb: a rounded band from point a (radius ra) to point b (radius rb)."""
    rb = ra if rb is None else rb
    ang = math.degrees(math.atan2(b[1] - a[1], b[0] - a[0]))
    pen = Pen((a[0] + ra * math.cos(math.radians(ang + 90)), a[1] + ra * math.sin(math.radians(ang + 90))))
    pen.arc(a, ra, ang + 90, ang + 270, n)
    pen.line((b[0] + rb * math.cos(math.radians(ang - 90)), b[1] + rb * math.sin(math.radians(ang - 90))))
    pen.arc(b, rb, ang - 90, ang + 90, n)
    return pen.pts


def band(a, b, ra, rb=None, r=4.0):
    """A straight band from a to b with flat ends (a sleeve or a trouser leg), corners softened."""
    rb = ra if rb is None else rb
    dx, dy = b[0] - a[0], b[1] - a[1]
    ln = math.hypot(dx, dy)
    nx, ny = -dy / ln, dx / ln
    pts = [(a[0] + nx * ra, a[1] + ny * ra), (b[0] + nx * rb, b[1] + ny * rb), (b[0] - nx * rb, b[1] - ny * rb),
           (a[0] - nx * ra, a[1] - ny * ra)]
    return round_corners(pts, r)


def rotate(pts, centre, deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    cx, cy = centre
    return [(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c) for x, y in pts]


def translate(pts, dx, dy):
    return [(x + dx, y + dy) for x, y in pts]


def scale(pts, sx, sy=None, centre=(0.0, 0.0)):
    sy = sx if sy is None else sy
    cx, cy = centre
    return [(cx + (x - cx) * sx, cy + (y - cy) * sy) for x, y in pts]


def bbox(pts):
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    return (min(xs), min(ys), max(xs), max(ys))


def union_box(boxes):
    boxes = [b for b in boxes if b]
    return (min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes), max(b[3] for b in boxes))


def clip_convex(subject, clipper):
    """Sutherland-Hodgman: the part of any polygon inside a convex, counter-clockwise-or-not clipper."""
    area = sum(clipper[i][0] * clipper[(i + 1) % len(clipper)][1] - clipper[(i + 1) % len(clipper)][0] * clipper[i][1]
               for i in range(len(clipper)))
    sign = 1 if area > 0 else -1
    out = list(subject)
    for i in range(len(clipper)):
        a, b = clipper[i], clipper[(i + 1) % len(clipper)]

        def inside(p):
            return sign * ((b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0])) >= 0

        def cross_point(p, q):
            x1, y1, x2, y2 = p[0], p[1], q[0], q[1]
            x3, y3, x4, y4 = a[0], a[1], b[0], b[1]
            den = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4)
            t = ((x1 - x3) * (y3 - y4) - (y1 - y3) * (x3 - x4)) / den
            return (x1 + t * (x2 - x1), y1 + t * (y2 - y1))

        src, out = out, []
        if not src:
            break
        prev = src[-1]
        for cur in src:
            if inside(cur):
                if not inside(prev):
                    out.append(cross_point(prev, cur))
                out.append(cur)
            elif inside(prev):
                out.append(cross_point(prev, cur))
            prev = cur
    return out


def point_in(poly, p):
    x, y = p
    inside = False
    n = len(poly)
    for i in range(n):
        x1, y1 = poly[i]
        x2, y2 = poly[(i + 1) % n]
        if (y1 > y) != (y2 > y):
            xi = x1 + (y - y1) * (x2 - x1) / (y2 - y1)
            if xi > x:
                inside = not inside
    return inside


def edge_distance(poly, p):
    best = float("inf")
    n = len(poly)
    for i in range(n):
        a, b = poly[i], poly[(i + 1) % n]
        dx, dy = b[0] - a[0], b[1] - a[1]
        ln2 = dx * dx + dy * dy
        t = 0 if ln2 == 0 else max(0.0, min(1.0, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / ln2))
        best = min(best, math.dist(p, (a[0] + t * dx, a[1] + t * dy)))
    return best


def well_inside(poly, p, margin):
    return point_in(poly, p) and edge_distance(poly, p) >= margin


def star(cx, cy, r, inner=0.5, points=5, rot=-90.0, soft=0.0):
    pts = []
    for i in range(points * 2):
        rr = r if i % 2 == 0 else r * inner
        a = math.radians(rot + i * 180.0 / points)
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return round_corners(pts, soft, 4) if soft else pts


def heart(cx, cy, size):
    """A heart about 2*size wide, centred on (cx, cy)."""
    s = size
    pen = Pen((cx, cy - 0.45 * s))
    pen.cubic((cx + 0.2 * s, cy - 1.05 * s), (cx + 1.15 * s, cy - 0.85 * s), (cx + 0.95 * s, cy - 0.05 * s))
    pen.cubic((cx + 0.8 * s, cy + 0.45 * s), (cx + 0.25 * s, cy + 0.7 * s), (cx, cy + 0.95 * s))
    pen.cubic((cx - 0.25 * s, cy + 0.7 * s), (cx - 0.8 * s, cy + 0.45 * s), (cx - 0.95 * s, cy - 0.05 * s))
    pen.cubic((cx - 1.15 * s, cy - 0.85 * s), (cx - 0.2 * s, cy - 1.05 * s), (cx, cy - 0.45 * s))
    return pen.pts[:-1]


def wavy_line(a, b, amp, waves, n_per=10):
    pts = []
    n = waves * n_per
    dx, dy = b[0] - a[0], b[1] - a[1]
    ln = math.hypot(dx, dy)
    nx, ny = -dy / ln, dx / ln
    for i in range(n + 1):
        t = i / n
        w = amp * math.sin(t * waves * 2 * math.pi)
        pts.append((a[0] + dx * t + nx * w, a[1] + dy * t + ny * w))
    return pts


def scallop(a, b, count, depth):
    """Points along a->b bulging outward (to the left of the direction) in `count` bumps."""
    pts = []
    for i in range(count):
        p0 = lerp(a, b, i / count)
        p1 = lerp(a, b, (i + 1) / count)
        mid = lerp(p0, p1, 0.5)
        dx, dy = p1[0] - p0[0], p1[1] - p0[1]
        ln = math.hypot(dx, dy)
        c = (mid[0] + dy / ln * depth * 2, mid[1] - dx / ln * depth * 2)
        if i == 0:
            pts.append(p0)
        pts.extend(quad(p0, c, p1, 8))
    return pts
