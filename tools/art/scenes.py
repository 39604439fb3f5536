"""Backgrounds, overlays, the chooser's pictures and every control of the wardrobe and photo corner."""
import math
import random

import figure as fig
import geom
import icons
import items
import palette as pal
import patterns
import svg
from sprites import emit
from svg import C, E, G, P, R, outlined, stroke_line

W, H = 2400, 1000
FULL = (0, 0, W, H)


def centred(w, h):
    return (-w / 2, -h / 2, w, h)


# Backgrounds ------------------------------------------------------------------------------------------

def cloud(cx, cy, s, colour=pal.WHITE):
    els = []
    for dx, dy, r in ((-0.55, 0.1, 0.42), (0, -0.2, 0.55), (0.55, 0.05, 0.45), (0.15, 0.2, 0.4), (-0.25, 0.25, 0.35)):
        els.append(C(cx + dx * s, cy + dy * s, r * s, colour))
    base = geom.rect(cx - 0.9 * s, cy + 0.05 * s, cx + 0.9 * s, cy + 0.52 * s, 0.25 * s)
    els.append(P(base, colour))
    return els


def bunting(y, x0, x1, colours, size=46):
    els = [stroke_line(geom.quad((x0, y), ((x0 + x1) / 2, y + 60), (x1, y), 30), sw=0.8)]
    n = int((x1 - x0) / (size * 1.6))
    for i in range(n):
        t = (i + 0.5) / n
        x = x0 + (x1 - x0) * t
        yy = y + 60 * 4 * t * (1 - t) * 0.5 * 2
        flag = geom.round_corners([(x - size * 0.55, yy), (x + size * 0.55, yy), (x, yy + size * 1.1)], 6)
        els.append(outlined(flag, colours[i % len(colours)], sw=0.8))
    return els


def sparkles(rng, n, box, colours, rmin=8, rmax=18, avoid=None):
    els = []
    x0, y0, x1, y1 = box
    for _ in range(n):
        x, y = rng.uniform(x0, x1), rng.uniform(y0, y1)
        if avoid and avoid[0] < x < avoid[2] and avoid[1] < y < avoid[3]:
            continue
        r = rng.uniform(rmin, rmax)
        c = rng.choice(colours)
        kind = rng.choice(("star", "dot", "heart"))
        if kind == "star":
            els.append(P(geom.star(x, y, r, 0.45, soft=2), c, opacity="0.8"))
        elif kind == "heart":
            els.append(P(geom.heart(x, y, r * 0.8), c, opacity="0.8"))
        else:
            els.append(C(x, y, r * 0.6, c, opacity="0.8"))
    return els


def plant(cx, base_y, s=1.0):
    pot = geom.round_corners([(cx - 55 * s, base_y - 90 * s), (cx + 55 * s, base_y - 90 * s), (cx + 40 * s, base_y),
                              (cx - 40 * s, base_y)], 10)
    els = []
    for ang, ln in ((-60, 150), (-90, 190), (-120, 150), (-75, 120), (-105, 120)):
        a = math.radians(ang)
        tip = (cx + math.cos(a) * ln * s, base_y - 80 * s + math.sin(a) * ln * s)
        leaf = geom.ellipse((cx + tip[0]) / 2, (base_y - 80 * s + tip[1]) / 2, ln * s / 2, 22 * s, 30, rot=ang)
        els.append(outlined(leaf, pal.LEAF))
    els.append(outlined(pot, pal.CORAL))
    els.append(outlined(geom.rect(cx - 60 * s, base_y - 100 * s, cx + 60 * s, base_y - 78 * s, 8), pal.shade(pal.CORAL, 0.1)))
    return els


def teddy(cx, base_y, s=1.0):
    col = "#d9a271"
    els = []
    for side in (-1, 1):
        els.append(outlined(geom.ellipse(cx + side * 48 * s, base_y - 20 * s, 30 * s, 22 * s), col))
        els.append(C(cx + side * 46 * s, base_y - 190 * s, 24 * s, col, True))
        els.append(C(cx + side * 46 * s, base_y - 190 * s, 12 * s, pal.PINK))
    els.append(outlined(geom.ellipse(cx, base_y - 70 * s, 62 * s, 70 * s), col))
    els.append(P(geom.ellipse(cx, base_y - 60 * s, 36 * s, 42 * s), pal.shade(col, -0.4)))
    for side in (-1, 1):
        els.append(outlined(geom.ellipse(cx + side * 66 * s, base_y - 90 * s, 20 * s, 36 * s, 24, rot=side * -25), col))
    els.append(C(cx, base_y - 150 * s, 58 * s, col, True))
    els.append(E(cx, base_y - 132 * s, 24 * s, 18 * s, pal.shade(col, -0.4)))
    els.append(C(cx, base_y - 140 * s, 7 * s, pal.PUPIL))
    for side in (-1, 1):
        els.append(C(cx + side * 22 * s, base_y - 162 * s, 7 * s, pal.PUPIL))
    els.append(stroke_line(geom.quad((cx - 10 * s, base_y - 126 * s), (cx, base_y - 118 * s), (cx + 10 * s, base_y - 126 * s), 6), sw=0.7))
    els += icons.bow(cx, base_y - 100 * s, 50 * s, pal.SKY)
    return els


def curtain(x0, y0, x1, y1, colour, side):
    """One curtain of a window (side 0 left, 1 right), hanging from the rod at y0 - 36, with its tie."""
    cx = x0 - 30 if side == 0 else x1 + 30
    d = 1 if side == 0 else -1
    pts = [(cx - d * 30, y0 - 36), (cx + d * 90, y0 - 36)]
    pts += geom.quad((cx + d * 90, y0 - 36), (cx + d * 10, (y0 + y1) / 2), (cx + d * 40, y1 + 40), 12)
    pts += [(cx - d * 30, y1 + 40)]
    els = patterns_piece(pts, colour, patterns.motifs("dots", pal.WHITE, 6, 30))
    els.append(outlined(geom.ellipse(cx + d * 18, (y0 + y1) / 2 + 40, 26, 12), pal.SUN, sw=0.8))
    return els


def window(x0, y0, x1, y1, curtain_colour=None):
    """A window with a cloud and the sun in it; with a colour, its two curtains are drawn too."""
    els = [outlined(geom.rect(x0 - 16, y0 - 16, x1 + 16, y1 + 16, 14), pal.WHITE),
           P(geom.rect(x0, y0, x1, y1, 8), pal.SKY, stroke=True)]
    els += cloud(x0 + (x1 - x0) * 0.35, y0 + (y1 - y0) * 0.35, 50)
    els.append(C(x1 - 60, y0 + 60, 34, pal.SUN))
    els.append(stroke_line([((x0 + x1) / 2, y0), ((x0 + x1) / 2, y1)], stroke=pal.WHITE, sw=3))
    els.append(stroke_line([(x0, (y0 + y1) / 2), (x1, (y0 + y1) / 2)], stroke=pal.WHITE, sw=3))
    els.append(P(geom.rect(x0, y0, x1, y1, 8), stroke=True))
    if curtain_colour:
        for side in (0, 1):
            els += curtain(x0, y0, x1, y1, curtain_colour, side)
    els.append(outlined(geom.rect(x0 - 70, y0 - 54, x1 + 70, y0 - 36, 9), pal.WOOD_DARK))
    return els


def patterns_piece(pts, colour, pattern):
    return [P(pts, colour)] + patterns.apply(pts, pattern) + [P(pts, stroke=True)]


def bookshelf(x0, y0, x1, y1):
    """A low, open wooden shelf with books and a lamp: no doors and no lid, so that it cannot pass for
    a wardrobe box (the real left box stands in front of this corner of the room)."""
    els = [outlined(geom.rect(x0 + 16, y1 - 6, x0 + 48, y1 + 22, 6), pal.WOOD_DARK),
           outlined(geom.rect(x1 - 48, y1 - 6, x1 - 16, y1 + 22, 6), pal.WOOD_DARK),
           outlined(geom.rect(x0, y0, x1, y1, 12), pal.WOOD)]
    shelf_y = (y0 + y1) / 2
    colours = [pal.CORAL, pal.SKY, pal.SUN, pal.MINT, pal.LILAC, pal.PINK]
    for row, (top, bottom) in enumerate(((y0 + 18, shelf_y - 6), (shelf_y + 10, y1 - 18))):
        els.append(P(geom.rect(x0 + 14, top - 4, x1 - 14, bottom + 4, 8), pal.shade(pal.WOOD, -0.25)))
        x = x0 + 24 + row * 14
        for i in range(7):
            w = 22 + (i * 7 + row * 5) % 14
            h = (bottom - top) * (0.72 + 0.04 * ((i + row) % 5))
            if x + w > x1 - 24:
                break
            els.append(outlined(geom.rect(x, bottom - h, x + w, bottom, 4), colours[(i + row * 2) % len(colours)],
                                sw=0.8))
            x += w + 6
    els.append(outlined(geom.rect(x0, shelf_y - 6, x1, shelf_y + 10, 4), pal.WOOD_DARK, sw=0.8))
    lamp_x = x1 - 70
    els.append(outlined(geom.rect(lamp_x - 26, y0 - 14, lamp_x + 26, y0, 5), pal.SKY, sw=0.8))
    els.append(outlined(geom.rect(lamp_x - 5, y0 - 70, lamp_x + 5, y0 - 14, 3), pal.WOOD_DARK, sw=0.8))
    els.append(outlined([(lamp_x - 44, y0 - 70), (lamp_x - 26, y0 - 118), (lamp_x + 26, y0 - 118),
                         (lamp_x + 44, y0 - 70)], pal.PASTEL_LEMON, sw=0.8))
    return els


def bedroom():
    wall = "#ffe6d8"
    els = [R(0, 0, W, 660, wall)]
    for x in range(0, W, 120):
        els.append(R(x, 0, 60, 660, "#fff0e6"))
    for y in range(60, 620, 120):
        for x in range(30 + (y // 120 % 2) * 60, W, 120):
            els.append(P(geom.heart(x, y, 7), pal.PINK, opacity="0.35"))
    floor = "#f4cc98"
    els.append(R(0, 660, W, H - 660, floor))
    for i, y in enumerate((720, 790, 870, 960)):
        els.append(stroke_line([(0, y), (W, y)], sw=0.6, opacity="0.35"))
        for x in range(80 + i * 140 % 280, W, 280):
            els.append(stroke_line([(x, y - (y - [660, 720, 790, 870][i])), (x, y)], sw=0.6, opacity="0.35"))
    els.append(outlined(geom.rect(-20, 640, W + 20, 676, 0), pal.CREAM))
    rug = geom.ellipse(1200, 905, 470, 78, 64)
    els.append(P(geom.ellipse(1200, 905, 500, 90, 64), pal.LILAC, stroke=True))
    els += patterns_piece(rug, pal.PASTEL_LILAC, patterns.motifs("hearts", pal.PINK, 9, 46))
    els += bunting(24, 0, W, [pal.CORAL, pal.SUN, pal.MINT, pal.SKY, pal.PINK, pal.LILAC])
    els += bookshelf(430, 470, 780, 690)
    els += window(1660, 180, 1940, 460)
    els += plant(2120, 700, 1.1)
    els += teddy(1790, 760, 1.0)
    els.append(outlined(geom.ellipse(620, 790, 52, 52), pal.SKY))
    els.append(stroke_line(geom.quad((580, 770), (620, 800), (662, 776), 10), stroke=pal.WHITE, sw=3))
    els += toy_box(130, 520, 330, 700)
    els += frame_picture(530, 390, 150, 110)
    return els


def toy_box(x0, y0, x1, y1):
    els = [outlined(geom.rect(x0, y0, x1, y1, 18), pal.MINT),
           outlined(geom.rect(x0 - 12, y0 - 30, x1 + 12, y0 + 14, 14), pal.shade(pal.MINT, 0.1))]
    els.append(P(geom.star((x0 + x1) / 2, (y0 + y1) / 2 + 10, 44, 0.5, soft=4), pal.SUN, stroke=True))
    return els


def frame_picture(cx, cy, w, h):
    els = [outlined(geom.rect(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2, 10), pal.WOOD),
           P(geom.rect(cx - w / 2 + 16, cy - h / 2 + 16, cx + w / 2 - 16, cy + h / 2 - 16, 6), pal.PASTEL_SKY, stroke=True,
             sw=0.8)]
    els.append(P(geom.heart(cx, cy, 22), pal.CORAL, stroke=True, sw=0.8))
    return els


def tree(cx, base_y, s=1.0, inset=6.0):
    els = [outlined(geom.round_corners([(cx - 30 * s, base_y), (cx - 22 * s, base_y - 260 * s), (cx + 22 * s, base_y - 260 * s),
                                        (cx + 30 * s, base_y)], 10), pal.BROWN)]
    for dx, dy, r in ((-90, -300, 110), (90, -300, 110), (0, -390, 130), (-40, -250, 100), (60, -240, 95)):
        els.append(C(cx + dx * s, base_y + dy * s, r * s, pal.LEAF, True))
    for dx, dy, r in ((-90, -300, 110), (90, -300, 110), (0, -390, 130), (-40, -250, 100), (60, -240, 95)):
        els.append(C(cx + dx * s, base_y + dy * s, r * s - inset, pal.LEAF))
    for dx, dy in ((-100, -320), (50, -400), (100, -270), (-20, -230), (-60, -420), (130, -340)):
        els.append(C(cx + dx * s, base_y + dy * s, 14 * s, pal.RED, True, sw=0.7))
    return els


def flower(cx, cy, r, colour):
    return [dict(e, stroke=True, sw=0.6) if e["tag"] == "circle" and e["r"] > r * 0.4 else e
            for e in patterns.motif("flowers", cx, cy, r, colour)]


def garden():
    defs = [svg.linear_gradient("sky", 0, 0, 0, 600, [(0, "#a5dcff", None), (1, "#e6f7ff", None)])]
    els = [R(0, 0, W, 620, "url(#sky)")]
    sun_c = (330, 150)
    for i in range(12):
        a = i * 30
        ray = geom.rotate(geom.rect(sun_c[0] + 110, sun_c[1] - 12, sun_c[0] + 160, sun_c[1] + 12, 12), sun_c, a)
        els.append(P(ray, pal.SUN, opacity="0.8"))
    els.append(C(*sun_c, 90, pal.SUN, True))
    for cx, r, col in ((200, 420, "#bfe8a0"), (900, 520, "#b3e393"), (1700, 480, "#bfe8a0"), (2350, 420, "#b3e393")):
        els.append(P(geom.ellipse(cx, 620, r, 170), col, stroke=True, sw=0.8))
    els.append(R(0, 600, W, H - 600, pal.GRASS))
    for i in range(0, W, 200):
        els.append(R(i, 600, 100, H - 600, "#a8de7c"))
    for x in range(-20, W + 40, 70):
        picket = geom.round_corners([(x, 520), (x + 24, 500), (x + 48, 520), (x + 48, 660), (x, 660)], 6)
        els.append(outlined(picket, pal.WHITE, sw=0.8))
    els.append(outlined(geom.rect(-10, 560, W + 10, 584, 4), pal.WHITE, sw=0.8))
    els.append(outlined(geom.rect(-10, 620, W + 10, 644, 4), pal.WHITE, sw=0.8))
    els += tree(560, 700, 1.1)
    patio = geom.ellipse(1200, 900, 500, 92, 64)
    els.append(P(geom.ellipse(1200, 906, 510, 96, 64), "#e0cdb5", stroke=True))
    els.append(P(patio, "#f3e6d3"))
    for ring in (0.36, 0.7):
        els.append(P(geom.ellipse(1200, 900, 500 * ring, 92 * ring, 48), stroke=True, sw=0.5, opacity="0.45"))
    for a in range(0, 360, 30):
        p0 = (1200 + 180 * math.cos(math.radians(a)), 900 + 33 * math.sin(math.radians(a)))
        p1 = (1200 + 500 * math.cos(math.radians(a)), 900 + 92 * math.sin(math.radians(a)))
        els.append(stroke_line([p0, p1], sw=0.5, opacity="0.45"))
    for x in range(1620, 2300, 70):
        y = 690 + (x * 37) % 40
        els.append(stroke_line([(x, y), (x, y + 60)], stroke=pal.GRASS_DARK, sw=1.2))
        els += flower(x, y, 22, (pal.PINK, pal.SUN, pal.WHITE, pal.LILAC, pal.CORAL)[(x // 70) % 5])
    for x in range(60, 760, 90):
        y = 800 + (x * 53) % 60
        els += flower(x, y, 18, (pal.SUN, pal.PINK, pal.WHITE)[(x // 90) % 3])
    return els, defs


def butterfly(cx, cy, s, spread=1.0):
    """A butterfly; `spread` below 1 draws the wings folded towards the body (the other flap picture)."""
    els = []
    for side in (-1, 1):
        els.append(outlined(geom.ellipse(cx + side * 24 * s * spread, cy - 12 * s, 24 * s * spread, 18 * s, 24,
                                         rot=side * -30 * spread), pal.PINK, sw=0.7))
        els.append(outlined(geom.ellipse(cx + side * 18 * s * spread, cy + 14 * s, 16 * s * spread, 12 * s, 24,
                                         rot=side * 30 * spread), pal.LILAC, sw=0.7))
    els.append(outlined(geom.ellipse(cx, cy, 6 * s, 22 * s), pal.OUTLINE, sw=0.5))
    return els


def backgrounds():
    rng = random.Random(3)
    defs = [svg.linear_gradient("g", 0, 0, 0, H, [(0, pal.PASTEL_LEMON, None), (1, pal.PASTEL_PEACH, None)])]
    els = [R(0, 0, W, H, "url(#g)")]
    els += sparkles(rng, 140, (0, 0, W, H), [pal.CORAL, pal.SUN, pal.MINT, pal.SKY, pal.PINK, pal.LILAC], 16, 34,
                    avoid=(780, 200, 1620, 800))
    emit("splash_bg", FULL, els, "splash background: warm gradient with confetti", "Chooser and shell", defs=defs)

    defs = [svg.linear_gradient("g", 0, 0, 0, H, [(0, "#d8ecff", None), (1, "#f6e8ff", None)])]
    els = [R(0, 0, W, H, "url(#g)")]
    els += cloud(300, 250, 110) + cloud(2100, 300, 120) + cloud(1650, 140, 70) + cloud(700, 120, 60)
    els += sparkles(random.Random(8), 40, (0, 150, W, 760), [pal.SUN, pal.PINK, pal.WHITE], avoid=(500, 150, 1900, 800))
    stage = [(0, 820)] + geom.quad((0, 820), (1200, 740), (W, 820), 40) + [(W, H), (0, H)]
    els.append(outlined(stage, pal.PASTEL_PINK))
    els.append(stroke_line(geom.quad((0, 860), (1200, 790), (W, 860), 40), stroke=pal.WHITE, sw=3, opacity="0.7"))
    els += bunting(20, -40, W + 40, [pal.CORAL, pal.SUN, pal.MINT, pal.SKY, pal.PINK, pal.LILAC], 56)
    emit("chooser_bg", FULL, els, "character chooser background: sky room with bunting and a stage", "Chooser and shell",
         defs=defs)

    els = [R(0, 0, W, H, pal.PASTEL_MINT)]
    for row, y in enumerate(range(40, H + 60, 110)):
        for x in range(40 + (row % 2) * 90, W + 60, 180):
            if (x // 180 + row) % 2:
                els.append(P(geom.star(x, y, 26, 0.48, soft=3), "#bdeed6"))
            else:
                els.append(P(geom.heart(x, y, 20), "#c8f1dc"))
    emit("loading_bg", FULL, els, "loading overlay: opaque mint with stars and hearts", "Chooser and shell")

    els = [R(0, 0, W, H, "#3b2d52", opacity="0.72")]
    els += sparkles(random.Random(4), 40, (0, 0, W, H), [pal.WHITE, pal.SUN], 6, 12, avoid=(650, 120, 1750, 900))
    emit("photo_page_bg", FULL, els, "photo page dim overlay (semi-opaque)", "Photo corner")
    emit("flash", FULL, [R(0, 0, W, H, pal.WHITE)], "photo flash: plain white", "Photo corner")


# Controls -------------------------------------------------------------------------------------------

def controls():
    emit("open_left", centred(130, 130), icons.round_button(56, pal.CORAL, icons.hanger(-6, -4, 70) +
                                                            icons.arrow(36, 24, 26, 1)),
         "left box's open button: hanger and an arrow", "Wardrobe room")
    emit("open_right", centred(130, 130), icons.round_button(56, pal.MINT, icons.bow(4, -4, 64, pal.PINK) +
                                                             icons.arrow(-36, 24, 26, -1)),
         "right box's open button: a bow and an arrow", "Wardrobe room")
    emit("back_button", centred(130, 130), icons.round_button(56, pal.SKY, icons.house(0, 0, 66)), "back: a house",
         "Wardrobe room")
    emit("take_photo_button", centred(150, 150), icons.round_button(66, pal.BERRY, icons.camera(0, 2, 78)),
         "take a photo: a camera", "Wardrobe room")
    emit("photo_room_button", centred(150, 150), icons.round_button(66, pal.LILAC, icons.mirror(0, 0, 84)),
         "to the photo room: a magic mirror", "Wardrobe room")
    emit("undress_button", centred(150, 150),
         icons.round_button(66, pal.PINK, icons.tshirt(-4, 2, 66) + icons.return_arrow(0, 0, 44, -60, 150)),
         "undress all: a T-shirt and a round arrow back", "Wardrobe room")
    emit("surprise_button", centred(150, 150), icons.round_button(66, pal.ORANGE, icons.magic_wand(0, 0, 88)),
         "surprise me: a magic wand", "Wardrobe room")
    emit("sparkle", centred(120, 120), icons.sparkle(58), "a sparkle where an item lands on her", "Wardrobe room")
    emit("close_button", centred(150, 150), icons.round_button(66, pal.CORAL, icons.cross(0, 0, 70)),
         "close the photo page: a round cross", "Photo corner")
    emit("photo_not_kept", centred(300, 300), icons.round_button(132, pal.shade(pal.SKY, -0.3),
                                                                  icons.camera(0, 4, 160) + icons.slash(0, 0, 230)),
         "a photo that was not kept: a camera crossed out", "Photo corner")
    emit("album_button", centred(150, 150), icons.round_button(66, pal.SUN, icons.photos(0, 2, 84)),
         "the album: two photo cards", "Photo corner")
    emit("delete_photo_button", centred(150, 150), icons.round_button(66, pal.CORAL, icons.waste_bin(0, 2, 70)),
         "delete the shown photo (held): a bin", "Photo corner")
    card = [outlined(geom.rect(-186, -101, 186, 101, 18), pal.CREAM),
            P(geom.rect(-170, -85, 170, 85, 10), pal.PASTEL_LILAC)] + icons.photos(0, 0, 110, pal.WHITE, pal.PASTEL_SKY)
    emit("album_placeholder", centred(384, 216), card, "a photo cell of the album before its thumbnail comes",
         "Photo corner")
    shutter = [C(0, 5, 72, pal.shade(pal.WHITE, 0.2), True), C(0, 0, 72, pal.WHITE, True),
               C(0, 0, 58, pal.CORAL, True), C(0, 0, 44, pal.shade(pal.CORAL, -0.2))]
    for i in range(6):
        blade = geom.rotate([(0, 0), (40, -8), (30, 26)], (0, 0), i * 60)
        shutter.append(P(blade, pal.CORAL, stroke=True, sw=0.5, opacity="0.5"))
    shutter.append(C(-16, -18, 10, pal.WHITE, opacity="0.8"))
    emit("shutter_button", centred(160, 160), shutter, "photo room's shutter button", "Photo corner")
    emit("play_button", centred(240, 240), icons.round_button(106, pal.LEAF, icons.play_triangle(8, 0, 120)),
         "big play button", "Chooser and shell")
    emit("camera_checker", centred(20, 20), [R(-10, -10, 20, 20, pal.OUTLINE)], "camera checker (drawn with alpha 0)",
         "Wardrobe room")
    emit("item_cell", centred(160, 160), [outlined(geom.rect(-74, -74, 74, 74, 26), "#ffe3da"),
                                          P(geom.rect(-64, -64, 64, 64, 20), pal.WHITE),
                                          P(geom.ellipse(-30, -40, 26, 12, 24, rot=-20), pal.WHITE, opacity="0.9")],
         "item cell background", "Wardrobe room")
    hand, tip = hint_hand()
    emit("hint_hand", centred(140, 140), hand,
         f"idle hint: a pointing hand; fingertip at ({tip[0] / 100:.2f}, {-tip[1] / 100:.2f}) from its centre",
         "Wardrobe room")
    wardrobe_boxes()
    panel = [outlined(geom.rect(-214, -394, 214, 394, 44), "#ffd2c4"),
             P(geom.rect(-196, -376, 196, 376, 32), pal.CREAM, stroke=True, sw=0.8)]
    for y in range(-350, 380, 60):
        for x in (-206, 206):
            panel.append(C(x, y, 4, pal.WHITE, opacity="0.9"))
    emit("panel_bg", centred(440, 800), panel, "item panel background", "Wardrobe room")
    photo_frame()


HAND_TILT = -30
HAND_SCALE = 0.82


def hint_hand():
    """A pointing hand, index finger up-left; returns the elements and the fingertip (sprite units)."""
    skin = pal.SKIN
    parts = [(geom.capsule((0, 10), (0, -52), 13), skin, 1.0),
             (geom.capsule((-28, 30), (-44, 6), 10), skin, 0.9),
             (geom.round_corners([(-30, -6), (30, -6), (34, 44), (-26, 48)], 16), skin, 1.0)]
    parts += [(geom.capsule((x + 4, 2), (x + 6, 16), 9), skin, 0.8) for x in (-16, 2, 18)]
    parts.append((geom.rect(-28, 44, 34, 62, 8), pal.CORAL, 1.0))
    tip = (0, -65)

    def place(pts):
        return geom.scale(geom.rotate(pts, (0, 20), HAND_TILT), HAND_SCALE, centre=(0, 20))

    placed = [(place(p), c, w) for p, c, w in parts]
    x0, y0, x1, y1 = geom.union_box([geom.bbox(p) for p, _, _ in placed])
    dx, dy = -(x0 + x1) / 2, -(y0 + y1) / 2
    els = [outlined(geom.translate(p, dx, dy), c, sw=w) for p, c, w in placed]
    tx, ty = place([tip])[0]
    return els, (tx + dx, ty + dy)


def wardrobe_boxes():
    for name, colour, emblem, side in (("box_left", "#ffb4a6", "hanger", -1), ("box_right", "#8fdcc0", "bow", 1)):
        trim = pal.shade(colour, 0.12)
        els = []
        for x in (-62, 62):
            els.append(outlined(geom.rect(x - 16, 320, x + 16, 346, 8), pal.WOOD_DARK))
        els.append(outlined(geom.rect(-96, -282, 96, 330, 30), colour))
        els.append(P(geom.rect(-78, -236, 78, 306, 22), pal.shade(colour, -0.25), stroke=True, sw=0.8))
        els.append(stroke_line([(0, -236), (0, 150)], sw=0.7))
        for x in (-12, 12):
            els.append(C(x, 40, 7, pal.SUN, True, sw=0.7))
        els += patterns_piece(geom.rect(-78, 160, 78, 306, 22), pal.shade(colour, -0.4),
                              patterns.motifs("hearts" if side < 0 else "stars", pal.shade(colour, -0.05), 9, 34))
        els.append(C(0, 232, 8, pal.SUN, True, sw=0.7))
        lid = geom.rect(-110, -338, 110, -276, 26)
        els.append(outlined(lid, trim))
        els.append(stroke_line([(-90, -292), (90, -292)], stroke=pal.WHITE, sw=0.9, opacity="0.7"))
        els.append(outlined(geom.rect(-36, -350, 36, -326, 10), pal.SUN, sw=0.9))
        els.append(outlined(geom.scallop((96, -280), (-96, -280), 6, 9), pal.WHITE))
        for x in (-74, 74):
            els.append(C(x, -276, 8, pal.SUN, True, sw=0.7))
        els.append(C(0, -124, 64, pal.WHITE, True))
        if emblem == "hanger":
            els += icons.hanger(0, -120, 88, pal.CORAL)
        else:
            els += icons.bow(0, -124, 86, pal.PINK)
        emit(name, centred(220, 700), els, f"{'left' if side < 0 else 'right'} wardrobe box frame with an openable lid",
             "Wardrobe room")


def photo_frame():
    outer = geom.rect(-490, -340, 490, 336, 24)
    hole = geom.rect(-450, -310, 450, 240, 6)
    els = [P(geom.translate(outer, 8, 10), pal.OUTLINE, opacity="0.25", holes=[geom.translate(hole, 8, 10)]),
           P(outer, pal.WHITE, stroke=True, holes=[hole]),
           P(hole, "none", stroke=True, sw=0.8)]
    for x, c in ((-300, pal.CORAL), (-200, pal.SUN), (200, pal.MINT), (300, pal.SKY)):
        els.append(P(geom.heart(x, 292, 18) if x < 0 else geom.star(x, 292, 22, 0.5, soft=2), c, stroke=True, sw=0.8))
    for x, a in ((-420, -28), (420, 28)):
        tape = geom.rotate(geom.rect(x - 56, -344, x + 56, -308, 4), (x, -326), a)
        els.append(P(tape, pal.PASTEL_PINK, opacity="0.8"))
    emit("photo_frame", centred(1000, 700), els,
         "polaroid frame; transparent 9 x 5.5 window centred 0.35 above the centre", "Photo corner")


# Chooser ---------------------------------------------------------------------------------------------

def dressed(f, outfit):
    """A full upright figure (rig layers in rig coordinates) wearing the named items."""
    by_name = {name: (group, build) for _, _, entries in items.LISTS for name, _, group, build in entries}
    worn = sorted((by_name[n] for n in outfit), key=lambda gb: items.GROUP_ORDER[gb[0]])
    els = fig.hair_back_elements(f) + fig.body_elements(f)
    for group, build in worn:
        if items.GROUP_ORDER[group] < 9:
            els += build(f)
    els += fig.head_elements(f) + fig.pupil_elements(f) + fig.mouth_elements(f, True)
    for group, build in worn:
        if items.GROUP_ORDER[group] > 9:
            els += build(f)
    return els


def glow(w, h):
    defs = [svg.radial_gradient("halo", 0, 0, max(w, h) * 0.5,
                                [(0, pal.WHITE, "0.95"), (0.45, pal.SUN, "0.7"), (1, pal.SUN, "0")])]
    els = []
    for i in range(16):
        ray = geom.rotate([(0, 0), (-w * 0.06, -h * 0.5), (w * 0.06, -h * 0.5)], (0, 0), i * 22.5)
        els.append(P(ray, pal.SUN, opacity="0.35"))
    els.append(E(0, 0, w * 0.5, h * 0.5, "url(#halo)"))
    for a in range(0, 360, 45):
        x = math.cos(math.radians(a)) * w * 0.42
        y = math.sin(math.radians(a)) * h * 0.42
        els.append(P(geom.star(x, y, 14, 0.4, 4), pal.WHITE, opacity="0.9"))
    return els, defs


def floor_shadow():
    """A round soft shadow that the scene squashes into the ellipse under a figure's feet: one disc whose
    radial gradient fades to nothing at its rim, so it has no edge, point or ray at any squash."""
    defs = [svg.radial_gradient("shade", 0, 0, 100,
                                [(0, pal.SHADOW, "0.34"), (0.5, pal.SHADOW, "0.22"), (1, pal.SHADOW, "0")])]
    return [C(0, 0, 100, "url(#shade)")], defs


def chooser():
    child = fig.CHILD.variant(raise_right=105)
    emit("ch1", centred(400, 600), dressed(child, ["r_dress_flowers", "r_sneakers"]),
         "the child, full figure, smiling and waving (root at the centre)", "Chooser and shell")
    mom = fig.MOM.variant(raise_right=135)
    emit("ch2", centred(450, 750), dressed(mom, ["m_dress_dots", "m_pumps", "m_necklace_pearls"]),
         "the mother, full figure, smiling and waving (root at the centre)", "Chooser and shell")
    for name, (w, h) in (("ch1_glow", (400, 600)), ("ch2_glow", (450, 750))):
        els, defs = glow(w, h)
        emit(name, centred(w, h), els, "soft halo shown behind a chosen figure", "Chooser and shell", defs=defs)
    els, defs = floor_shadow()
    emit("floor_shadow", centred(200, 200), els,
         "soft round shadow, squashed by the chooser into the ellipse at a figure's feet", "Chooser and shell",
         defs=defs)

    petals = []
    colours = [pal.CORAL, pal.SUN, pal.MINT, pal.SKY, pal.PINK, pal.LILAC, pal.ORANGE, pal.LEAF]
    for i, c in enumerate(colours):
        a = math.radians(i * 45)
        petals.append(outlined(geom.ellipse(math.cos(a) * 42, math.sin(a) * 42, 28, 20, 32, rot=i * 45), c))
    petals.append(C(0, 0, 34, pal.SUN, True))
    petals += [C(-11, -5, 4.5, pal.PUPIL), C(11, -5, 4.5, pal.PUPIL),
               stroke_line(geom.quad((-12, 7), (0, 18), (12, 7), 8), sw=0.9)]
    petals += [E(-20, 8, 6, 4, pal.BLUSH, opacity="0.6"), E(20, 8, 6, 4, pal.BLUSH, opacity="0.6")]
    emit("loading_spinner", centred(150, 150), petals, "loading spinner: a smiling rainbow flower", "Chooser and shell")

    mark = studio_mark()
    emit("studio_mark", centred(600, 400), mark, "splash logo: a smiling cloud under a rainbow, no letters",
         "Chooser and shell")
    emit("header", centred(800, 200), header(), "title picture: a ribbon with the child's face, a hanger and a dress",
         "Chooser and shell")


def studio_mark():
    els = []
    colours = [pal.CORAL, pal.ORANGE, pal.SUN, pal.MINT, pal.SKY, pal.LILAC]
    for i, c in enumerate(colours):
        r_out = 230 - i * 26
        ring = geom.Pen((-r_out, 60)).arc((0, 60), r_out, 180, 360, 48).pts
        ring += geom.Pen((r_out - 26, 60)).arc((0, 60), r_out - 26, 360, 180, 48).pts
        els.append(outlined(ring, c, sw=0.8))
    for cx in (-170, 170):
        els += [dict(e, stroke=True) for e in cloud(cx, 80, 70)]
        els += cloud(cx, 80, 70)
    body = cloud(0, 90, 120)
    els += [dict(e, stroke=True) for e in body] + body
    els += [C(-34, 80, 9, pal.PUPIL), C(34, 80, 9, pal.PUPIL), C(-37, 76, 3, pal.WHITE), C(31, 76, 3, pal.WHITE)]
    els.append(stroke_line(geom.quad((-22, 104), (0, 124), (22, 104), 10), sw=1.0))
    els += [E(-60, 104, 14, 8, pal.BLUSH, opacity="0.6"), E(60, 104, 14, 8, pal.BLUSH, opacity="0.6")]
    for x, y, r in ((-250, -120, 22), (240, -150, 18), (270, 10, 14), (-270, 30, 12)):
        els.append(P(geom.star(x, y, r, 0.42, 4), pal.SUN, stroke=True, sw=0.7))
    return els


def scaled(elements, s, tx, ty, outline=0.8):
    """Elements drawn at scale s about the origin, then moved by (tx, ty); outlines kept readable."""
    thick = [dict(e, sw=e["sw"] * outline / s) for e in elements]
    return G(thick, transform=f"translate({svg.fmt(tx)} {svg.fmt(ty)}) scale({s})")


def header():
    els = []
    ribbon = pal.CORAL
    for side in (-1, 1):
        tail = [(side * 280, -18), (side * 396, -18), (side * 356, 36), (side * 396, 90), (side * 280, 90)]
        els.append(outlined(geom.round_corners(tail, 8), pal.shade(ribbon, 0.12)))
        els.append(outlined([(side * 290, 90), (side * 330, 62), (side * 330, 100)], pal.shade(ribbon, 0.3)))
    top = [(-340, -40)] + geom.quad((-340, -40), (0, -110), (340, -40), 30)
    bottom = [(340, 70)] + geom.quad((340, 70), (0, 0), (-340, 70), 30)
    band = top + bottom
    els += [P(band, ribbon)] + patterns.apply(band, patterns.motifs("dots", pal.shade(ribbon, -0.25), 4, 26))
    els.append(P(band, stroke=True))
    els.append(stroke_line([(-320, -28)] + geom.quad((-320, -28), (0, -94), (320, -28), 30), stroke=pal.WHITE, sw=0.9,
                           opacity="0.9"))
    els.append(stroke_line([(-320, 58)] + geom.quad((-320, 58), (0, -8), (320, 58), 30), stroke=pal.WHITE, sw=0.9,
                           opacity="0.9"))
    els += icons.hanger(-190, -2, 92, pal.WHITE)
    dress_icon = geom.round_corners([(176, -48), (204, -48), (214, -26), (206, -10), (240, 44), (140, 44), (174, -10),
                                     (166, -26)], 7)
    els += patterns_piece(dress_icon, pal.SKY, patterns.motifs("dots", pal.WHITE, 3.5, 13))
    for x, y, c in ((-280, 6, pal.SUN), (-110, -36, pal.MINT), (110, -36, pal.SUN), (280, 6, pal.MINT)):
        els.append(P(geom.star(x, y, 17, 0.45, soft=2), c, stroke=True, sw=0.8))
    f = fig.CHILD
    face = fig.hair_back_elements(f) + fig.head_elements(f) + fig.pupil_elements(f) + fig.mouth_elements(f, True)
    els.append(C(0, 0, 96, pal.SUN, True))
    els.append(C(0, 0, 84, pal.PASTEL_LEMON))
    els.append(scaled(face, 0.45, 0, 76))
    return els


def write_all():
    backgrounds()
    controls()
    chooser()
