"""Writes every item's icon and worn sprite, and the four item lists."""
import os
from xml.sax.saxutils import escape

import figure as fig
import geom
import items
import svg
from sprites import around, emit

ICON_SIZE = 120
ICON_FILL = 104
ICON_OUTLINE = 0.85


def frames():
    """One viewBox per (character, group): the union of all its items, so every item settles alike."""
    boxes = {}
    for _, f, entries in items.LISTS:
        for name, _, group, build in entries:
            boxes.setdefault((f.key, group), []).append(svg.box_of(build(f)))
    return {key: around(geom.union_box(bs), 4) for key, bs in boxes.items()}


def uncovered(f, group, elements):
    """Points of the plain vest / shorts that a top, bottom or long garment leaves showing."""
    bases = {"ust": [fig.vest(f)], "alt": [fig.shorts(f)], "uzun": [fig.vest(f), fig.shorts(f)]}.get(group, [])
    cover = [e["pts"] for e in elements if e["tag"] == "path" and e["closed"] and e["fill"] != "none"]
    missed = []
    for base in bases:
        x0, y0, x1, y1 = geom.bbox(base)
        for yi in range(int(y0), int(y1) + 1, 4):
            for xi in range(int(x0), int(x1) + 1, 4):
                p = (xi, yi)
                if geom.point_in(base, p) and not any(geom.point_in(c, p) for c in cover):
                    missed.append(p)
    return missed


def icon(elements):
    x0, y0, x1, y1 = svg.box_of(elements, pad_outline=False)
    s = ICON_FILL / max(x1 - x0, y1 - y0)
    tx = ICON_SIZE / 2 - s * (x0 + x1) / 2
    ty = ICON_SIZE / 2 - s * (y0 + y1) / 2
    return [svg.G(elements, transform=f"translate({svg.fmt(tx)} {svg.fmt(ty)}) scale({s:.4f})")], ICON_OUTLINE / s


def write_all(data_dir):
    frame = frames()
    for list_name, f, entries in items.LISTS:
        who = "the child" if f.key == "ravlo" else "the mother"
        for name, kind, group, build in entries:
            els = build(f)
            missed = uncovered(f, group, els)
            if missed:
                raise SystemExit(f"{name} leaves the underclothes showing at {missed[:6]}")
            emit(name + "_yer", frame[(f.key, group)], els, f"{who}'s {kind}, worn on area \"{group}\" (frame and order in Body areas)",
                 "Items: worn sprites",
                 rig=f.key, order=items.GROUP_ORDER[group], note=group)
            icon_els, k = icon(build(f.variant(for_icon=True)))
            emit(name, (0, 0, ICON_SIZE, ICON_SIZE), icon_els, f"{who}'s {kind}, panel icon", "Items: icons", k=k)
        write_list(os.path.join(data_dir, list_name + ".xml"), entries)
    return frame


def write_list(path, entries):
    lines = ["<Items>"]
    for i, (name, kind, group, _) in enumerate(entries, start=1):
        lines.append(f"  <Item><id>{i}</id><name>{name}</name><type>{escape(kind)}</type><group>{group}</group></Item>")
    lines.append("</Items>")
    with open(path, "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")
