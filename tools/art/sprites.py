"""The register of written sprites: every sprite's viewBox, what it is and, for rig layers, where it sits.

The register is what the manifest (docs/art.md) is written from, so the manifest cannot drift from
the files.
"""
import math
import os

import svg

SPRITE_DIR = None
REGISTER = []


def set_output(directory):
    global SPRITE_DIR
    SPRITE_DIR = directory
    os.makedirs(directory, exist_ok=True)
    for name in os.listdir(directory):
        if name.endswith(".svg"):
            os.remove(os.path.join(directory, name))


def around(box, margin=4, centre=None):
    """An integer viewBox holding box (+margin); centred on `centre` when given."""
    x0, y0, x1, y1 = box
    if centre is None:
        x0, y0 = math.floor(x0 - margin), math.floor(y0 - margin)
        x1, y1 = math.ceil(x1 + margin), math.ceil(y1 + margin)
        if (x1 - x0) % 2:
            x1 += 1
        if (y1 - y0) % 2:
            y1 += 1
        return (x0, y0, x1 - x0, y1 - y0)
    cx, cy = centre
    hw = math.ceil(max(cx - x0, x1 - cx) + margin)
    hh = math.ceil(max(cy - y0, y1 - cy) + margin)
    return (cx - hw, cy - hh, 2 * hw, 2 * hh)


def centre_of(viewbox):
    x, y, w, h = viewbox
    return (x + w / 2, y + h / 2)


def emit(name, viewbox, elements, desc, section, defs=(), k=1.0, rig=None, order=None, note=""):
    svg.write(SPRITE_DIR, name, viewbox, elements, defs, k)
    REGISTER.append({"name": name, "viewbox": viewbox, "desc": desc, "section": section, "rig": rig,
                     "order": order, "note": note})
