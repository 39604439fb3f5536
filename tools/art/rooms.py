"""The wardrobe rooms: the bedroom and the garden (drawn in scenes.py), the beach and the party hall;
each room's 16:9 picture for the photo room when no camera picture comes; the room control's icon.

Every background is 24 x 10 world units with a calm centre where the character stands (x 900-1500),
the floor line near y 660 and the busy things towards the edges, where the boxes stand in front on
narrow screens.
"""
import math
import random

import geom
import icons
import palette as pal
import patterns
import scenes
import svg
from scenes import FULL, H, W, bunting, cloud, patterns_piece, sparkles
from sprites import around, emit
from svg import C, P, R, outlined, stroke_line

SAND = "#ffe7b8"
SAND_DARK = "#f4d494"
SEA = "#6cc8e8"
SEA_LIGHT = "#a6e3f5"

# The centre 16:9 cut of a 24 x 10 background: what the view shows at 16:9.
PHOTO_CUT = (311, 0, 1778, 1000)


def arc(centre, r, a0, a1, n=16):
    """Points on a circle from angle a0 to a1 (degrees, y down: 270 is straight up), both ends included."""
    return [(centre[0] + r * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             centre[1] + r * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


def palm(x, base_y, s=1.0):
    trunk = []
    for i in range(7):
        t = i / 7
        cx = x + 60 * s * t * t
        y = base_y - 360 * s * t
        trunk.append(outlined(geom.ellipse(cx, y - 26 * s, 30 * s * (1 - 0.3 * t), 30 * s), pal.BROWN, sw=0.8))
    top = (x + 60 * s, base_y - 380 * s)
    els = trunk
    for ang in (-170, -130, -90, -50, -10, 200):
        a = math.radians(ang)
        tip = (top[0] + math.cos(a) * 200 * s, top[1] + math.sin(a) * 120 * s + 60 * s)
        mid = ((top[0] + tip[0]) / 2, (top[1] + tip[1]) / 2 - 40 * s)
        leaf = geom.quad(top, mid, tip, 12) + geom.quad(tip, (mid[0], mid[1] + 50 * s), top, 12)
        els.append(outlined(leaf, pal.LEAF, sw=0.9))
    for dx in (-18, 18, 0):
        els.append(C(top[0] + dx * s, top[1] + 24 * s + (dx == 0) * 16 * s, 18 * s, pal.BROWN, True, sw=0.8))
    return els


def umbrella(x, base_y, s=1.0):
    top = (x, base_y - 330 * s)
    els = [stroke_line([(x, base_y), top], sw=2.4), stroke_line([(x, base_y), top], stroke=pal.WHITE, sw=1.2)]
    hub = (x, top[1] + 60 * s)
    canopy = arc(hub, 230 * s, 180, 360, 32)
    els.append(outlined(canopy, pal.CORAL))
    for i in range(1, 6, 2):
        a0, a1 = 180 + i * 30, 180 + (i + 1) * 30
        wedge = [hub] + arc(hub, 228 * s, a0, a1, 8)
        els.append(P(wedge, pal.WHITE))
    els.append(P(canopy, stroke=True))
    els.append(C(x, top[1] - 6 * s, 12 * s, pal.SUN, True))
    return els


def sandcastle(x, base_y, s=1.0):
    els = []
    for dx, w, h in ((-70, 60, 120), (70, 60, 120), (0, 110, 170)):
        body = geom.rect(x + (dx - w / 2) * s, base_y - h * s, x + (dx + w / 2) * s, base_y, 6)
        els.append(outlined(body, SAND_DARK))
        for k in range(3):
            bx = x + (dx - w / 2 + w / 6 + k * w / 3) * s
            els.append(outlined(geom.rect(bx - 9 * s, base_y - (h + 18) * s, bx + 9 * s, base_y - h * s + 4, 3), SAND_DARK,
                                sw=0.8))
    els.append(outlined(geom.rect(x - 18 * s, base_y - 60 * s, x + 18 * s, base_y, 14), pal.shade(SAND_DARK, 0.25)))
    flag = [(x, base_y - 250 * s), (x + 50 * s, base_y - 232 * s), (x, base_y - 214 * s)]
    els.append(stroke_line([(x, base_y - 188 * s), (x, base_y - 252 * s)], sw=0.8))
    els.append(outlined(geom.round_corners(flag, 4), pal.PINK, sw=0.7))
    return els


def bucket(x, base_y, s=1.0):
    body = geom.round_corners([(x - 50 * s, base_y - 100 * s), (x + 50 * s, base_y - 100 * s), (x + 38 * s, base_y),
                               (x - 38 * s, base_y)], 8)
    handle = arc((x, base_y - 100 * s), 46 * s, 180, 360)
    return [stroke_line(handle, sw=1.0), outlined(body, pal.SKY),
            outlined(geom.rect(x - 52 * s, base_y - 108 * s, x + 52 * s, base_y - 90 * s, 6), pal.SUN, sw=0.8)]


def starfish(x, y, r, colour=pal.ORANGE):
    return [P(geom.star(x, y, r, 0.45, soft=r * 0.18), colour, stroke=True, sw=0.8),
            C(x, y, r * 0.12, pal.WHITE, opacity="0.8")]


def shell(x, y, r, colour=pal.PINK):
    fan = arc((x, y), r, 200, 340) + [(x, y + r * 0.35)]
    els = [outlined(fan, colour, sw=0.8)]
    for a in (225, 250, 270, 290, 315):
        t = math.radians(a)
        els.append(stroke_line([(x, y + r * 0.3), (x + math.cos(t) * r * 0.9, y + math.sin(t) * r * 0.9)], sw=0.5))
    return els


def beach():
    defs = [svg.linear_gradient("sky", 0, 0, 0, 520, [(0, "#9fdcff", None), (1, "#e9f8ff", None)])]
    els = [R(0, 0, W, 540, "url(#sky)")]
    sun_c = (2050, 150)
    els.append(C(*sun_c, 120, pal.PASTEL_LEMON, opacity="0.7"))
    els.append(C(*sun_c, 84, pal.SUN, True))
    sea = [(0, 520)] + geom.wavy_line((0, 520), (W, 520), 6, 20) + [(W, 700), (0, 700)]
    els.append(P(sea, SEA))
    for y, amp in ((575, 5), (625, 4)):
        els.append(stroke_line(geom.wavy_line((40, y), (W - 40, y), amp, 24), stroke=SEA_LIGHT, sw=3, opacity="0.8"))
    els.append(stroke_line(geom.wavy_line((0, 520), (W, 520), 6, 20), sw=0.8))
    shore = [(0, 690)] + geom.wavy_line((0, 690), (W, 690), 10, 9) + [(W, H), (0, H)]
    els.append(P(shore, SAND))
    els.append(stroke_line(geom.wavy_line((0, 690), (W, 690), 10, 9), stroke=pal.WHITE, sw=4, opacity="0.9"))
    rng = random.Random(12)
    for _ in range(60):
        x, y = rng.uniform(0, W), rng.uniform(730, H - 10)
        els.append(C(x, y, rng.uniform(2.5, 5), SAND_DARK, opacity="0.7"))
    towel = geom.round_corners([(1640, 880), (2020, 880), (2060, 960), (1600, 960)], 10)
    els += patterns_piece(towel, pal.MINT, patterns.stripes(pal.WHITE, 16, 22, angle=90))
    els += palm(170, 740, 1.1)
    els += umbrella(1830, 900, 1.0)
    els += sandcastle(560, 840, 1.0)
    els += bucket(760, 840, 0.8)
    els += starfish(380, 800, 30) + starfish(2250, 800, 26, pal.CORAL)
    els += shell(1520, 830, 22) + shell(2140, 820, 18, pal.LILAC)
    return els, defs


def balloon(x, y, r, colour):
    body = geom.ellipse(x, y, r * 0.86, r)
    knot = geom.round_corners([(x, y + r - 2), (x + 10, y + r + 14), (x - 10, y + r + 14)], 3)
    string = geom.cubic((x, y + r + 14), (x - 30, y + r + 80), (x + 30, y + r + 140), (x, y + r + 210), 16)
    return [stroke_line(string, sw=0.6), outlined(body, colour), outlined(knot, colour, sw=0.7),
            P(geom.ellipse(x - r * 0.35, y - r * 0.4, r * 0.16, r * 0.26, 16, rot=30), pal.WHITE, opacity="0.7")]


def cake_table(x, base_y):
    els = []
    for dx in (-140, 140):
        els.append(outlined(geom.rect(x + dx - 12, base_y - 150, x + dx + 12, base_y, 6), pal.WOOD_DARK))
    cloth = geom.round_corners([(x - 190, base_y - 170), (x + 190, base_y - 170), (x + 200, base_y - 110),
                                (x - 200, base_y - 110)], 10)
    els += patterns_piece(cloth, pal.PASTEL_PINK, patterns.motifs("dots", pal.PINK, 6, 28))
    els.append(outlined(geom.rect(x - 110, base_y - 250, x + 110, base_y - 170, 14), pal.PINK))
    els.append(outlined(geom.rect(x - 70, base_y - 310, x + 70, base_y - 250, 12), pal.CREAM))
    els.append(stroke_line(geom.scallop((x - 110, base_y - 236), (x + 110, base_y - 236), 7, 12), stroke=pal.WHITE, sw=3))
    for dx in (-40, 0, 40):
        els.append(outlined(geom.rect(x + dx - 7, base_y - 360, x + dx + 7, base_y - 310, 4), pal.SKY, sw=0.7))
        els.append(P(geom.ellipse(x + dx, base_y - 376, 9, 15), pal.SUN, stroke=True, sw=0.6))
    els.append(outlined(geom.ellipse(x, base_y - 172, 130, 10), pal.WHITE, sw=0.7))
    return els


def gift(x, base_y, w, colour, ribbon):
    els = [outlined(geom.rect(x - w / 2, base_y - w * 0.8, x + w / 2, base_y, 8), colour),
           outlined(geom.rect(x - w / 2 - 6, base_y - w * 0.95, x + w / 2 + 6, base_y - w * 0.75, 6), pal.shade(colour, 0.1),
                    sw=0.8)]
    els.append(R(x - w * 0.08, base_y - w * 0.95, w * 0.16, w * 0.95, ribbon))
    els.append(P(geom.rect(x - w * 0.08, base_y - w * 0.95, x + w * 0.08, base_y, 0), stroke=True, sw=0.7))
    els += icons.bow(x, base_y - w * 0.98, w * 0.6, ribbon)
    return els


def disco_ball(x, y, r):
    els = [stroke_line([(x, 0), (x, y - r)], sw=0.8), outlined(geom.ellipse(x, y, r, r), "#dfe6f5")]
    for i in range(-2, 3):
        els.append(stroke_line(geom.ellipse(x, y, r * abs(math.cos(i * 0.6)) + 0.01, r, 24)[6:19], sw=0.4, opacity="0.6"))
        els.append(stroke_line([(x - r * math.sqrt(max(0.0, 1 - (i / 3) ** 2)), y + i * r / 3),
                                (x + r * math.sqrt(max(0.0, 1 - (i / 3) ** 2)), y + i * r / 3)], sw=0.4, opacity="0.6"))
    els.append(P(geom.star(x - r * 0.35, y - r * 0.35, r * 0.3, 0.35, 4, soft=2), pal.WHITE, opacity="0.9"))
    return els


def party_hall():
    wall = pal.PASTEL_LILAC
    els = [R(0, 0, W, 660, wall)]
    for x in range(0, W, 160):
        els.append(R(x, 0, 80, 660, "#f2eaff"))
    els += sparkles(random.Random(21), 70, (0, 120, W, 600), [pal.SUN, pal.PINK, pal.WHITE], 8, 16,
                    avoid=(880, 120, 1520, 660))
    floor = [R(0, 660, W, H - 660, "#f5d3a6")]
    for x in range(-200, W + 200, 120):
        floor.append(stroke_line([(x, 660), (x + (x - 1200) * 0.35, H)], sw=0.6, opacity="0.35"))
    for y in (720, 800, 900):
        floor.append(stroke_line([(0, y), (W, y)], sw=0.6, opacity="0.3"))
    els += floor
    els.append(outlined(geom.rect(-20, 640, W + 20, 676, 0), pal.CREAM))
    spot = geom.ellipse(1200, 900, 480, 80, 64)
    els.append(P(spot, pal.PASTEL_LEMON, opacity="0.8"))
    els.append(P(geom.ellipse(1200, 900, 300, 50, 48), pal.WHITE, opacity="0.5"))
    els += bunting(24, 0, W, [pal.BERRY, pal.SUN, pal.SKY, pal.MINT, pal.ORANGE, pal.LILAC])
    els += bunting(150, 300, 900, [pal.PINK, pal.SUN, pal.MINT], 34)
    els += bunting(150, 1500, 2100, [pal.SKY, pal.PINK, pal.SUN], 34)
    els += cake_table(520, 820)
    els += gift(1750, 830, 110, pal.SKY, pal.PINK) + gift(1880, 840, 80, pal.SUN, pal.BERRY)
    els += gift(2110, 820, 120, pal.MINT, pal.CORAL)
    for x in (120, 2300):
        els += scenes.plant(x, 760, 0.9)
    return els, []


def boat():
    hull = geom.round_corners([(1560, 470), (1700, 470), (1670, 505), (1590, 505)], 8)
    return [stroke_line([(1630, 470), (1630, 380)], sw=0.8),
            outlined([(1634, 384), (1634, 462), (1694, 462)], pal.WHITE, sw=0.8), outlined(hull, pal.CORAL, sw=0.8)]


def balloons(bunch):
    return [e for x, y, r, c in bunch for e in balloon(x, y, r, c)]


def sparkle():
    """A four-pointed twinkle with a soft halo, centred on the origin."""
    return [C(0, 0, 26, pal.PASTEL_LEMON, opacity="0.55"),
            P(geom.star(0, 0, 40, 0.22, 4, soft=2), pal.WHITE, stroke=pal.SUN, sw=0.6),
            P(geom.star(0, 0, 16, 0.4, 4, rot=-45, soft=1), pal.SUN, opacity="0.8")]


BALLOONS_LEFT = ((180, 400, 70, pal.CORAL), (300, 380, 62, pal.SUN))
BALLOONS_RIGHT = ((2120, 390, 70, pal.SKY), (2240, 380, 60, pal.PINK), (2010, 430, 56, pal.MINT))
WINDOW = (1660, 180, 1940, 460)
DISCO_BALL = (1380, 190, 44)

# The moving pieces of the rooms, drawn apart from the backgrounds so that clips can move them: one entry
# per picture, (name, drawing, what it is). Pieces drawn around the origin are placed by ROOM_LIFE; the
# others are drawn where they stand in their room.
LIFE_SPRITES = [
    ("cloud", lambda: cloud(0, 0, 100), "a drifting cloud (scaled per room)"),
    ("butterfly", lambda: scenes.butterfly(0, 0, 1.0), "a butterfly, wings open; flies a loop over the garden"),
    ("butterfly_shut", lambda: scenes.butterfly(0, 0, 1.0, 0.35),
     "the same butterfly with its wings folded up (the other flap picture, on the same centre)"),
    ("room_sparkle", sparkle, "a twinkle that shines now and then on a toy or the disco ball"),
    ("bg1_curtain_left", lambda: scenes.curtain(*WINDOW, pal.PINK, 0),
     "the bedroom window's left curtain, stirring"),
    ("bg1_curtain_right", lambda: scenes.curtain(*WINDOW, pal.PINK, 1),
     "the bedroom window's right curtain, stirring"),
    ("bg3_boat", boat, "the little sailing boat bobbing on the beach's sea"),
    ("bg4_disco_ball", lambda: disco_ball(*DISCO_BALL), "the party hall's disco ball, swinging on its string"),
    ("bg4_balloons_left", lambda: balloons(BALLOONS_LEFT), "the party hall's left balloons, bobbing"),
    ("bg4_balloons_right", lambda: balloons(BALLOONS_RIGHT), "the party hall's right balloons, bobbing"),
]

# Where each room's pieces rest, in room units: (sprite, centre x, centre y, scale); None for a piece
# drawn in place. The photo room's backdrop shows them there, still.
ROOM_LIFE = {
    "bg1": [("bg1_curtain_left", None, None, 1), ("bg1_curtain_right", None, None, 1), ("room_sparkle", 1822, 596, 0.7)],
    "bg2": [("cloud", 900, 140, 0.9), ("cloud", 1560, 90, 0.7), ("cloud", 2100, 170, 1.0),
            ("butterfly", 1780, 430, 1.0), ("butterfly", 700, 460, 0.8)],
    "bg3": [("cloud", 420, 130, 0.8), ("cloud", 1250, 90, 0.6), ("cloud", 1700, 200, 0.7), ("bg3_boat", None, None, 1),
            ("room_sparkle", 980, 600, 0.6)],
    "bg4": [("bg4_disco_ball", None, None, 1), ("bg4_balloons_left", None, None, 1), ("bg4_balloons_right", None, None, 1), ("room_sparkle", 1364.6, 174.6, 0.6)],
}


def at_rest(room):
    """The room's moving pieces drawn where they rest (for the photo room's still backdrop)."""
    drawn = {name: draw() for name, draw, _ in LIFE_SPRITES}
    els = []
    for name, x, y, s in ROOM_LIFE[room]:
        if x is None:
            els += drawn[name]
        else:
            els.append(svg.G(drawn[name], transform=f"translate({x} {y}) scale({s})"))
    return els


def write_life():
    for name, draw, what in LIFE_SPRITES:
        els = draw()
        emit(name, around(svg.box_of(els), 3), els, what, "Room life")


ROOMS = [
    ("bg1", lambda: (scenes.bedroom(), []), "the bedroom (calm centre)"),
    ("bg2", scenes.garden, "the garden terrace"),
    ("bg3", beach, "the beach: sea, sand, a palm tree and a sunshade"),
    ("bg4", party_hall, "the party hall: bunting, balloons, a cake and presents"),
]


def room_button():
    """The room control: a little framed picture of hills and sun, with the open buttons' arrow."""
    cx, cy = -6, -4
    frame = [outlined(geom.rect(cx - 36, cy - 28, cx + 36, cy + 28, 9), pal.WHITE),
             P(geom.rect(cx - 27, cy - 19, cx + 27, cy + 19, 5), pal.PASTEL_SKY),
             C(cx + 12, cy - 7, 7, pal.SUN),
             P([(cx - 27, cy + 19), (cx - 27, cy + 6)] + geom.quad((cx - 27, cy + 6), (cx - 9, cy - 11), (cx + 8, cy + 9), 8) +
               geom.quad((cx + 8, cy + 9), (cx + 17, cy), (cx + 27, cy + 6), 6) + [(cx + 27, cy + 19)], pal.GRASS),
             P(geom.rect(cx - 27, cy - 19, cx + 27, cy + 19, 5), stroke=True, sw=0.8)]
    return icons.round_button(63, pal.SUN, frame + icons.arrow(36, 26, 26, 1))


def write_all():
    for name, draw, what in ROOMS:
        els, defs = draw()
        emit(name, FULL, els, f"wardrobe room background: {what}", "Backgrounds", defs=defs)
        emit(f"photo_{name}", PHOTO_CUT, els + at_rest(name),
             f"photo room backdrop without a camera: the centre 16:9 of `{name}`, stretched to the view",
             "Photo corner", defs=defs)
    write_life()
    emit("next_room_button", scenes.centred(140, 140), room_button(), "to the next room: a little picture and an arrow",
         "Wardrobe room")
