"""Draws the release's own pictures in the art set's style, with the art generator's helpers.

    python3 packaging/make_art.py

writes data/sprites/toggle_{music,sound}_{on,off}.svg (the parent's music and sound switches) and
packaging/icon.svg (the launcher icon: the child's face on a rounded tile, composed from the rig's
head sprites so it always matches the game). The art generator clears data/sprites/*.svg when it runs;
run this script after it.
"""
import os
import sys
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools", "art"))

import geom  # noqa: E402
import icons  # noqa: E402
import palette as pal  # noqa: E402
import svg  # noqa: E402
from svg import C, P, outlined, stroke_line  # noqa: E402

SPRITES = os.path.join(ROOT, "data", "sprites")
TOGGLE_BOX = (-55, -55, 110, 110)
TOGGLE_RADIUS = 47
OFF_FADE = -0.45


def note(cx, cy, w, colour=pal.WHITE):
    """Two beamed eighth notes."""
    heads = [geom.ellipse(cx - w * 0.28, cy + w * 0.3, w * 0.17, w * 0.13, 24, rot=-20),
             geom.ellipse(cx + w * 0.3, cy + w * 0.2, w * 0.17, w * 0.13, 24, rot=-20)]
    beam = [(cx - w * 0.14, cy - w * 0.36), (cx + w * 0.44, cy - w * 0.46), (cx + w * 0.44, cy - w * 0.3),
            (cx - w * 0.14, cy - w * 0.2)]
    stems = [geom.rect(cx - w * 0.17, cy - w * 0.34, cx - w * 0.1, cy + w * 0.3, w * 0.03),
             geom.rect(cx + w * 0.41, cy - w * 0.44, cx + w * 0.48, cy + w * 0.2, w * 0.03)]
    outline = [outlined(s, colour, sw=1.0) for s in stems] + [outlined(geom.round_corners(beam, w * 0.04), colour)]
    outline += [outlined(h, colour, sw=1.0) for h in heads]
    return outline


def speaker(cx, cy, w, colour=pal.WHITE):
    body = geom.round_corners([(cx - w * 0.46, cy - w * 0.16), (cx - w * 0.22, cy - w * 0.16), (cx + w * 0.06, cy - w * 0.42),
                               (cx + w * 0.06, cy + w * 0.42), (cx - w * 0.22, cy + w * 0.16),
                               (cx - w * 0.46, cy + w * 0.16)], w * 0.06)
    return [outlined(body, colour, sw=1.0)]


def waves(cx, cy, w, colour=pal.WHITE):
    els = []
    for r in (w * 0.22, w * 0.4):
        arc = geom.Pen((cx + r * 0.64, cy - r * 0.77)).arc((cx, cy), r, -50, 50, 12).pts
        els += [stroke_line(arc, sw=2.2 * w / 70), stroke_line(arc, stroke=colour, sw=1.1 * w / 70)]
    return els


def toggle(name, colour, picture, on):
    face = colour if on else pal.shade(colour, OFF_FADE)
    ink = pal.WHITE if on else pal.shade(pal.WHITE, 0.12)
    els = icons.round_button(TOGGLE_RADIUS, face, picture(ink) + ([] if on else icons.slash(0, 0, 60)))
    svg.write(SPRITES, name, TOGGLE_BOX, els)


def write_toggles():
    toggle("toggle_music_on", pal.SUN, lambda ink: note(-2, 0, 56, ink), True)
    toggle("toggle_music_off", pal.SUN, lambda ink: note(-2, 0, 56, ink), False)
    toggle("toggle_sound_on", pal.MINT, lambda ink: speaker(-10, 0, 54, ink) + waves(-6, 0, 60, ink), True)
    toggle("toggle_sound_off", pal.MINT, lambda ink: speaker(-2, 0, 54, ink), False)


def rig_layer(name, upright_about_neck):
    """The drawing elements of a rig sprite in rig coordinates; head layers are stored turned 180 degrees
    about the neck, so their inner group is taken as it is (upright)."""
    ET.register_namespace("", "http://www.w3.org/2000/svg")
    root = ET.parse(os.path.join(SPRITES, name + ".svg")).getroot()
    children = list(root)
    if upright_about_neck:
        (group,) = children
        children = list(group)
    out = []
    for child in children:
        child.tag = child.tag.split("}")[-1]
        for node in child.iter():
            node.tag = node.tag.split("}")[-1]
        out.append("  " + ET.tostring(child, encoding="unicode").strip() + "\n")
    return out


def write_icon():
    size, cx, cy = 372, 0, -172
    x0, y0 = cx - size / 2, cy - size / 2
    tile = geom.rect(x0 + 10, y0 + 10, x0 + size - 10, y0 + size - 10, 76)
    back = [P(tile, pal.PASTEL_PINK, stroke=True, sw=1.6),
            P(geom.rect(x0 + 26, y0 + 26, x0 + size - 26, y0 + size * 0.5, 66), pal.WHITE, opacity="0.45")]
    for hx, hy, s in ((x0 + 70, y0 + 84, 22), (x0 + size - 74, y0 + 96, 18), (x0 + size - 62, y0 + size - 70, 20)):
        back.append(P(geom.heart(hx, hy, s), pal.PINK, opacity="0.8"))
    body = "".join(svg.render(e) for e in back)
    for name, turned in (("ravlo_hair_back", True), ("ravlo_head", True), ("ravlo_eyes", False),
                         ("ravlo_mouth", False)):
        body += "".join(rig_layer(name, turned))
    head = (f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="{svg.exact(x0)} {svg.exact(y0)} {size} {size}" '
            f'width="{size}" height="{size}">\n')
    with open(os.path.join(ROOT, "packaging", "icon.svg"), "w", encoding="utf-8") as f:
        f.write(head + body + "</svg>\n")


if __name__ == "__main__":
    write_toggles()
    write_icon()
