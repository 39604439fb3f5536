"""Minimal SVG writer for the art generator.

Elements are plain dicts so that one drawing can be written at several scales: stroke widths are
given in outline widths and multiplied at write time, which keeps the outline the same on an icon
that shows a garment at a third of its worn size.
"""
import os

import geom

OUTLINE = "#5b3b3b"
OUTLINE_WIDTH = 5.0


def fmt(v):
    s = f"{v:.1f}"
    if s.endswith(".0"):
        s = s[:-2]
    return "0" if s == "-0" else s


def exact(v):
    """A number as short as it can be written without rounding (for viewBox sizes)."""
    return f"{v:.6g}"


def path_d(pts, closed=True):
    d = "M" + " ".join(f"{fmt(x)} {fmt(y)}" for x, y in pts[:1])
    d += "L" + " ".join(f"{fmt(x)} {fmt(y)}" for x, y in pts[1:])
    return d + ("Z" if closed else "")


def P(pts, fill="none", stroke=None, sw=1.0, closed=True, holes=(), **attrs):
    """A polygon (closed) or polyline (open); stroke None = no outline, True = the outline colour.

    `holes` are further closed rings of the same path, cut out with fill-rule evenodd."""
    if holes:
        attrs["fill_rule"] = "evenodd"
    return {"tag": "path", "pts": list(pts), "closed": closed, "fill": fill, "stroke": stroke, "sw": sw,
            "attrs": attrs, "holes": [list(h) for h in holes]}


def C(cx, cy, r, fill="none", stroke=None, sw=1.0, **attrs):
    return {"tag": "circle", "c": (cx, cy), "r": r, "fill": fill, "stroke": stroke, "sw": sw, "attrs": attrs,
            "pts": [(cx - r, cy - r), (cx + r, cy + r)]}


def E(cx, cy, rx, ry, fill="none", stroke=None, sw=1.0, **attrs):
    return {"tag": "ellipse", "c": (cx, cy), "rx": rx, "ry": ry, "fill": fill, "stroke": stroke, "sw": sw,
            "attrs": attrs, "pts": [(cx - rx, cy - ry), (cx + rx, cy + ry)]}


def R(x, y, w, h, fill="none", stroke=None, sw=1.0, rx=0, **attrs):
    return {"tag": "rect", "xy": (x, y), "wh": (w, h), "rx": rx, "fill": fill, "stroke": stroke, "sw": sw,
            "attrs": attrs, "pts": [(x, y), (x + w, y + h)]}


def G(children, transform=None, **attrs):
    pts = [p for c in children for p in c.get("pts", [])]
    return {"tag": "g", "children": children, "transform": transform, "attrs": attrs, "pts": pts}


def moved(e, dx, dy):
    """A copy of element e shifted by (dx, dy)."""
    out = dict(e, pts=geom.translate(e["pts"], dx, dy))
    if "holes" in e:
        out["holes"] = [geom.translate(h, dx, dy) for h in e["holes"]]
    if "c" in e:
        out["c"] = (e["c"][0] + dx, e["c"][1] + dy)
    if "xy" in e:
        out["xy"] = (e["xy"][0] + dx, e["xy"][1] + dy)
    if e["tag"] == "g":
        raise ValueError("groups are not moved")
    return out


def stroke_line(pts, stroke=True, sw=1.0, **attrs):
    return P(pts, fill="none", stroke=stroke, sw=sw, closed=False, **attrs)


def outlined(pts, fill, sw=1.0, **attrs):
    return P(pts, fill=fill, stroke=True, sw=sw, **attrs)


def box_of(elements, pad_outline=True):
    pts = [p for e in elements for p in e.get("pts", [])]
    x0, y0, x1, y1 = geom.bbox(pts)
    m = OUTLINE_WIDTH / 2 if pad_outline else 0
    return (x0 - m, y0 - m, x1 + m, y1 + m)


def _paint(e, k):
    out = []
    out.append(f'fill="{e["fill"]}"')
    stroke = e["stroke"]
    if stroke:
        colour = OUTLINE if stroke is True else stroke
        out.append(f'stroke="{colour}" stroke-width="{fmt(e["sw"] * OUTLINE_WIDTH * k)}" '
                   'stroke-linejoin="round" stroke-linecap="round"')
    for key, value in e["attrs"].items():
        out.append(f'{key.replace("_", "-")}="{value}"')
    return " ".join(out)


def render(e, k=1.0, indent="  "):
    tag = e["tag"]
    if tag == "g":
        attrs = "".join(f' {key.replace("_", "-")}="{v}"' for key, v in e["attrs"].items())
        tr = f' transform="{e["transform"]}"' if e["transform"] else ""
        inner = "".join(render(c, k, indent + "  ") for c in e["children"])
        return f"{indent}<g{tr}{attrs}>\n{inner}{indent}</g>\n"
    if tag == "path":
        d = path_d(e["pts"], e["closed"]) + "".join(path_d(h) for h in e.get("holes", ()))
        return f'{indent}<path d="{d}" {_paint(e, k)}/>\n'
    if tag == "circle":
        cx, cy = e["c"]
        return f'{indent}<circle cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(e["r"])}" {_paint(e, k)}/>\n'
    if tag == "ellipse":
        cx, cy = e["c"]
        return (f'{indent}<ellipse cx="{fmt(cx)}" cy="{fmt(cy)}" rx="{fmt(e["rx"])}" ry="{fmt(e["ry"])}" '
                f'{_paint(e, k)}/>\n')
    if tag == "rect":
        x, y = e["xy"]
        w, h = e["wh"]
        rx = f' rx="{fmt(e["rx"])}"' if e["rx"] else ""
        return (f'{indent}<rect x="{fmt(x)}" y="{fmt(y)}" width="{fmt(w)}" height="{fmt(h)}"{rx} '
                f'{_paint(e, k)}/>\n')
    raise ValueError(tag)


def linear_gradient(gid, x1, y1, x2, y2, stops):
    s = "".join(f'<stop offset="{o}" stop-color="{c}"{"" if a is None else f" stop-opacity={chr(34)}{a}{chr(34)}"}/>'
                for o, c, a in stops)
    return (f'<linearGradient id="{gid}" gradientUnits="userSpaceOnUse" x1="{fmt(x1)}" y1="{fmt(y1)}" '
            f'x2="{fmt(x2)}" y2="{fmt(y2)}">{s}</linearGradient>')


def radial_gradient(gid, cx, cy, r, stops):
    s = "".join(f'<stop offset="{o}" stop-color="{c}"{"" if a is None else f" stop-opacity={chr(34)}{a}{chr(34)}"}/>'
                for o, c, a in stops)
    return (f'<radialGradient id="{gid}" gradientUnits="userSpaceOnUse" cx="{fmt(cx)}" cy="{fmt(cy)}" '
            f'r="{fmt(r)}">{s}</radialGradient>')


def document(viewbox, elements, defs=(), k=1.0):
    x, y, w, h = (exact(v) for v in viewbox)
    head = f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="{x} {y} {w} {h}" width="{w}" height="{h}">\n'
    d = ""
    if defs:
        d = "  <defs>\n" + "".join(f"    {g}\n" for g in defs) + "  </defs>\n"
    body = "".join(render(e, k) for e in elements)
    return head + d + body + "</svg>\n"


def write(directory, name, viewbox, elements, defs=(), k=1.0):
    with open(os.path.join(directory, name + ".svg"), "w", encoding="utf-8") as f:
        f.write(document(viewbox, elements, defs, k))
