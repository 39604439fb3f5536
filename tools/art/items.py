"""The four item lists: every item's name, type, group and the drawing of its worn sprite.

The icon of an item is its worn drawing fitted into the 120 x 120 panel cell, so icon and worn
sprite always show the same garment.
"""
import figure as fig
import garments as g
import geom
import palette as pal
import patterns as pt

STRAW = "#ffe4a0"
GOLD = "#ffc83d"
DARK_LENS = "#4a3a4a"


def big_star(f, colour):
    y = f.shoulder_y + 52
    return [g.P(geom.star(0, y, 30, 0.5, soft=3), colour, stroke=True)]


def heart_patch(f, colour):
    return [g.P(geom.heart(-22, f.shoulder_y + 50, 13), colour, stroke=True, sw=0.8)]


def cardigan_front(f):
    sy = f.shoulder_y
    bottom = f.hip_y + 8
    return ([g.stroke_line([(0, sy + 30), (0, bottom)], sw=0.7)] +
            g.buttons([(8, sy + 40 + i * (bottom - sy - 60) / 3) for i in range(4)], 5, pal.WHITE))


def pocket(f, colour, x=30):
    y = f.waist_y + 6
    return [g.outlined(geom.round_corners([(x - 16, y), (x + 16, y), (x + 14, y + 24), (x - 14, y + 24)], 6), colour,
                       sw=0.8)]


RAVLO_LEFT = [
    ("r_top_stripes", "tshirt", "ust", lambda f: g.top(f, pal.CORAL, pt.stripes(pal.CREAM, 10, 12))),
    ("r_top_dots", "tshirt", "ust", lambda f: g.top(f, pal.SUN, pt.motifs("dots", pal.WHITE, 5, 22), trim=pal.ORANGE)),
    ("r_top_hearts", "longsleeve", "ust",
     lambda f: g.top(f, pal.PINK, pt.motifs("hearts", pal.WHITE, 7, 28), sleeve=0.92, cuff=pal.BERRY)),
    ("r_top_star", "sweater", "ust",
     lambda f: g.top(f, pal.MINT, sleeve=0.92, cuff=pal.shade(pal.MINT, 0.15), trim=pal.shade(pal.MINT, 0.15),
                   neck="high", extra=big_star(f, pal.SUN))),
    ("r_top_checks", "blouse", "ust",
     lambda f: g.top(f, pal.SKY, pt.checks(pal.WHITE, 11), puff=True, collar=pal.WHITE)),
    ("r_top_flowers", "blouse", "ust",
     lambda f: g.top(f, pal.LILAC, pt.motifs("flowers", pal.PINK, 8, 30), puff=True, trim=pal.PINK)),
    ("r_pants_jeans", "trousers", "alt",
     lambda f: g.trousers(f, pal.DENIM, cuff=pal.shade(pal.DENIM, -0.3), extra=pocket(f, pal.shade(pal.DENIM, -0.2)))),
    ("r_skirt_dots", "skirt", "alt", lambda f: g.skirt(f, pal.PINK, pt.motifs("dots", pal.WHITE, 5, 22), frill=pal.WHITE)),
    ("r_shorts_sunny", "shorts", "alt",
     lambda f: g.trousers(f, pal.ORANGE, length=0.36, fit=9, flare=6, cuff=pal.SUN)),
    ("r_skirt_checks", "skirt", "alt", lambda f: g.skirt(f, pal.RED, pt.checks(pal.WHITE, 10, 0.4), pleats=2)),
    ("r_leggings_stars", "leggings", "alt",
     lambda f: g.trousers(f, pal.LILAC, pt.motifs("stars", pal.SUN, 6, 26), fit=3, band=pal.PINK)),
    ("r_dress_flowers", "dress", "uzun",
     lambda f: g.dress(f, pal.SKY, pt.motifs("flowers", pal.WHITE, 9, 32, pal.SUN), puff=True, collar=pal.WHITE)),
    ("r_dress_sailor", "dress", "uzun",
     lambda f: g.dress(f, pal.WHITE, sleeve=0.3, collar=pal.NAVY, sash=pal.RED, skirt_colour=pal.NAVY,
                     skirt_pattern=pt.stripes(pal.WHITE, 6, 18))),
    ("r_overalls_denim", "overalls", "uzun",
     lambda f: g.overalls(f, pal.DENIM, pal.SUN, pt.stripes(pal.CORAL, 8, 10), patch=pal.CORAL)),
    ("r_raincoat_yellow", "raincoat", "uzun", lambda f: g.coat(f, pal.SUN, toggles=True, collar=pal.ORANGE)),
    ("r_dress_party", "party dress", "uzun",
     lambda f: g.dress(f, pal.PINK, pt.motifs("stars", pal.SUN, 6, 26), sleeve=0.18, frill=pal.WHITE, sash=pal.BERRY,
                     hem_w=f.side_x(f.hip_y) + 62)),
    ("r_sneakers", "sneakers", "ayakkabi", lambda f: g.shoes(f, "sneakers", pal.CORAL)),
    ("r_boots_rain", "boots", "ayakkabi",
     lambda f: g.shoes(f, "boots", pal.MINT, pal.WHITE, pt.motifs("dots", pal.WHITE, 4, 16))),
    ("r_sandals", "sandals", "ayakkabi", lambda f: g.shoes(f, "sandals", pal.PINK, pal.CREAM)),
    ("r_flats_bow", "flats", "ayakkabi", lambda f: g.shoes(f, "flats", pal.RED, pal.PINK)),
    ("r_top_mint_stripes", "tshirt", "ust",
     lambda f: g.top(f, pal.MINT, pt.stripes(pal.WHITE, 8, 12), trim=pal.shade(pal.MINT, 0.15))),
    ("r_sweater_hearts", "sweater", "ust",
     lambda f: g.top(f, pal.BERRY, pt.motifs("hearts", pal.PINK, 7, 28), sleeve=0.92, cuff=pal.PINK, neck="high")),
    ("r_blouse_orange", "blouse", "ust",
     lambda f: g.top(f, pal.ORANGE, pt.checks(pal.SUN, 10), puff=True, collar=pal.WHITE)),
    ("r_skirt_tutu", "skirt", "alt",
     lambda f: g.skirt(f, pal.LILAC, pt.motifs("stars", pal.WHITE, 5, 22), frill=pal.PINK)),
    ("r_pants_checks", "trousers", "alt",
     lambda f: g.trousers(f, pal.CORAL, pt.checks(pal.WHITE, 10, 0.4), cuff=pal.shade(pal.CORAL, 0.15))),
    ("r_shorts_denim", "shorts", "alt",
     lambda f: g.trousers(f, pal.DENIM, length=0.36, fit=9, flare=6, cuff=pal.shade(pal.DENIM, -0.3))),
    ("r_dress_stripes", "summer dress", "uzun",
     lambda f: g.dress(f, pal.MINT, pt.stripes(pal.WHITE, 8, 12), sleeve=0.2, sash=pal.SUN)),
    ("r_dress_hearts", "dress", "uzun",
     lambda f: g.dress(f, pal.CORAL, pt.motifs("hearts", pal.PINK, 7, 28), puff=True, collar=pal.WHITE)),
    ("r_coat_pink", "coat", "uzun", lambda f: g.coat(f, pal.PINK, toggles=True, collar=pal.BERRY)),
    ("r_boots_stars", "boots", "ayakkabi",
     lambda f: g.shoes(f, "boots", pal.LILAC, pal.WHITE, pt.motifs("stars", pal.SUN, 4, 16))),
    ("r_sneakers_mint", "sneakers", "ayakkabi", lambda f: g.shoes(f, "sneakers", pal.MINT)),
]

RAVLO_RIGHT = [
    ("r_necklace_beads", "necklace", "kolye", lambda f: g.necklace(f, "beads", pal.LILAC, pal.SUN)),
    ("r_necklace_heart", "necklace", "kolye", lambda f: g.necklace(f, "heart", pal.CORAL)),
    ("r_necklace_flowers", "necklace", "kolye", lambda f: g.necklace(f, "flowers", pal.PINK, pal.WHITE)),
    ("r_bowtie_dots", "bow tie", "kolye", lambda f: g.necklace(f, "bowtie", pal.RED)),
    ("r_glasses_round", "glasses", "gozluk", lambda f: g.glasses(f, "round", pal.CORAL)),
    ("r_glasses_heart", "glasses", "gozluk", lambda f: g.glasses(f, "heart", pal.BERRY, pal.PINK, "0.45")),
    ("r_glasses_star", "glasses", "gozluk", lambda f: g.glasses(f, "star", GOLD, pal.PASTEL_LEMON, "0.45")),
    ("r_hat_sun", "sun hat", "sapka", lambda f: g.hat(f, "sunhat", STRAW, pal.CORAL)),
    ("r_hat_beanie", "beanie", "sapka", lambda f: g.hat(f, "beanie", pal.SKY, pal.WHITE, pt.stripes(pal.WHITE, 9, 12))),
    ("r_cap_star", "cap", "sapka", lambda f: g.hat(f, "cap", pal.CORAL, pal.shade(pal.CORAL, 0.12))),
    ("r_crown", "crown", "sapka", lambda f: g.hat(f, "crown", GOLD, pal.PINK)),
    ("r_bunny_ears", "headband", "sapka", lambda f: g.hat(f, "bunny", pal.PINK)),
    ("r_bag_round", "bag", "canta", lambda f: g.bag(f, "round", pal.LEAF, pal.WHITE)),
    ("r_bag_heart", "bag", "canta", lambda f: g.bag(f, "heart", pal.PINK, pal.WHITE, pt.motifs("dots", pal.WHITE, 3.5, 14))),
    ("r_bag_bunny", "bag", "canta", lambda f: g.bag(f, "bunny", pal.WHITE, pal.SKY)),
    ("r_necklace_star", "necklace", "kolye", lambda f: g.necklace(f, "star", GOLD, GOLD)),
    ("r_necklace_pearls", "necklace", "kolye", lambda f: g.necklace(f, "pearls", pal.PINK)),
    ("r_sunglasses", "sunglasses", "gozluk", lambda f: g.glasses(f, "sun", pal.SKY, DARK_LENS, "0.8")),
    ("r_hair_bow", "hair bow", "sapka", lambda f: g.hat(f, "bow", pal.CORAL)),
    ("r_beret", "beret", "sapka", lambda f: g.hat(f, "beret", pal.LILAC)),
    ("r_bag_round_sun", "bag", "canta", lambda f: g.bag(f, "round", pal.SUN, pal.CORAL)),
]

MOM_LEFT = [
    ("m_blouse_dots", "blouse", "ust",
     lambda f: g.top(f, pal.SKY, pt.motifs("dots", pal.WHITE, 4.5, 20), sleeve=0.5, neck="vee")),
    ("m_sweater_stripes", "sweater", "ust",
     lambda f: g.top(f, pal.NAVY, pt.stripes(pal.CREAM, 9, 14), sleeve=0.93, cuff=pal.CREAM, trim=pal.CREAM)),
    ("m_tshirt_heart", "tshirt", "ust", lambda f: g.top(f, pal.CORAL, sleeve=0.3, extra=heart_patch(f, pal.PINK))),
    ("m_top_flowers", "top", "ust", lambda f: g.top(f, pal.MINT, pt.motifs("flowers", pal.PINK, 8, 30), sleeve=0.36)),
    ("m_shirt_checks", "shirt", "ust",
     lambda f: g.top(f, pal.RED, pt.checks(pal.WHITE, 10, 0.4), sleeve=0.93, cuff=pal.WHITE, collar=pal.WHITE)),
    ("m_cardigan_lemon", "cardigan", "ust",
     lambda f: g.top(f, pal.SUN, sleeve=0.93, cuff=pal.shade(pal.SUN, 0.12), trim=pal.shade(pal.SUN, 0.12), neck="vee",
                   extra=cardigan_front(f))),
    ("m_trousers_navy", "trousers", "alt", lambda f: g.trousers(f, pal.NAVY)),
    ("m_jeans", "jeans", "alt",
     lambda f: g.trousers(f, pal.DENIM, cuff=pal.shade(pal.DENIM, -0.3), extra=pocket(f, pal.shade(pal.DENIM, -0.2), 34))),
    ("m_skirt_flowers", "skirt", "alt",
     lambda f: g.skirt(f, pal.LILAC, pt.motifs("flowers", pal.WHITE, 8, 30, pal.SUN), hem_y=f.knee_y + 50,
                     hem_w=f.side_x(f.hip_y) + 36)),
    ("m_skirt_pleated", "skirt", "alt", lambda f: g.skirt(f, pal.MINT, pleats=3, hem_y=f.knee_y + 40)),
    ("m_culottes_stripes", "culottes", "alt",
     lambda f: g.trousers(f, pal.CORAL, pt.stripes(pal.WHITE, 6, 12, angle=90), length=0.72, flare=16)),
    ("m_dress_maxi", "maxi dress", "uzun",
     lambda f: g.dress(f, pal.CORAL, pt.motifs("flowers", pal.SUN, 9, 34, pal.WHITE), sleeve=0.34,
                     hem_y=f.ankle_y - 24, hem_w=f.side_x(f.hip_y) + 46)),
    ("m_dress_dots", "dress", "uzun",
     lambda f: g.dress(f, pal.BERRY, pt.motifs("dots", pal.WHITE, 5, 22), neck="vee", sash=pal.PINK, sleeve=0.5)),
    ("m_jumpsuit_leaf", "jumpsuit", "uzun", lambda f: g.jumpsuit(f, pal.LEAF, belt=pal.SUN)),
    ("m_coat_camel", "coat", "uzun", lambda f: g.coat(f, pal.ORANGE, collar=pal.shade(pal.ORANGE, 0.1), belt=pal.BROWN)),
    ("m_dress_stripes", "summer dress", "uzun",
     lambda f: g.dress(f, pal.SKY, pt.stripes(pal.WHITE, 8, 12), sleeve=0.2, collar=pal.WHITE, sash=pal.SUN)),
    ("m_pumps", "shoes", "ayakkabi", lambda f: g.shoes(f, "pumps", pal.RED, pal.SUN)),
    ("m_sneakers", "sneakers", "ayakkabi", lambda f: g.shoes(f, "sneakers", pal.SKY)),
    ("m_boots", "boots", "ayakkabi", lambda f: g.shoes(f, "boots", pal.BROWN, pal.CREAM)),
    ("m_sandals", "sandals", "ayakkabi", lambda f: g.shoes(f, "sandals", pal.SUN, pal.BROWN)),
    ("m_blouse_lilac", "blouse", "ust",
     lambda f: g.top(f, pal.LILAC, pt.motifs("flowers", pal.WHITE, 7, 28), sleeve=0.5, neck="vee")),
    ("m_tshirt_stripes", "tshirt", "ust", lambda f: g.top(f, pal.SKY, pt.stripes(pal.WHITE, 8, 12), sleeve=0.3)),
    ("m_sweater_hearts", "sweater", "ust",
     lambda f: g.top(f, pal.PINK, pt.motifs("hearts", pal.BERRY, 7, 28), sleeve=0.93, cuff=pal.BERRY, trim=pal.BERRY)),
    ("m_skirt_dots", "skirt", "alt",
     lambda f: g.skirt(f, pal.NAVY, pt.motifs("dots", pal.WHITE, 5, 22), hem_y=f.knee_y + 40)),
    ("m_trousers_checks", "trousers", "alt",
     lambda f: g.trousers(f, pal.BROWN, pt.checks(pal.CREAM, 10, 0.4))),
    ("m_shorts_mint", "shorts", "alt",
     lambda f: g.trousers(f, pal.MINT, length=0.36, fit=9, flare=6, cuff=pal.shade(pal.MINT, 0.12))),
    ("m_dress_flowers", "dress", "uzun",
     lambda f: g.dress(f, pal.MINT, pt.motifs("flowers", pal.WHITE, 8, 30, pal.SUN), sleeve=0.3, sash=pal.PINK)),
    ("m_dress_party", "party dress", "uzun",
     lambda f: g.dress(f, pal.LILAC, pt.motifs("stars", pal.SUN, 6, 26), sleeve=0.18, frill=pal.WHITE, sash=pal.BERRY,
                     hem_w=f.side_x(f.hip_y) + 36)),
    ("m_jumpsuit_navy", "jumpsuit", "uzun", lambda f: g.jumpsuit(f, pal.NAVY, belt=pal.CORAL)),
    ("m_flats", "flats", "ayakkabi", lambda f: g.shoes(f, "flats", pal.PINK, pal.BERRY)),
    ("m_sneakers_pink", "sneakers", "ayakkabi", lambda f: g.shoes(f, "sneakers", pal.PINK)),
]

MOM_RIGHT = [
    ("m_necklace_pearls", "necklace", "kolye", lambda f: g.necklace(f, "pearls", pal.PINK)),
    ("m_necklace_heart", "necklace", "kolye", lambda f: g.necklace(f, "heart", pal.RED)),
    ("m_necklace_star", "necklace", "kolye", lambda f: g.necklace(f, "star", GOLD, GOLD)),
    ("m_necklace_beads", "necklace", "kolye", lambda f: g.necklace(f, "beads", pal.MINT, pal.SKY)),
    ("m_sunglasses", "sunglasses", "gozluk", lambda f: g.glasses(f, "sun", pal.BERRY, DARK_LENS, "0.8")),
    ("m_glasses_round", "glasses", "gozluk", lambda f: g.glasses(f, "round", pal.BROWN)),
    ("m_glasses_heart", "glasses", "gozluk", lambda f: g.glasses(f, "heart", pal.CORAL, pal.PINK, "0.45")),
    ("m_hat_sun", "sun hat", "sapka", lambda f: g.hat(f, "sunhat", STRAW, pal.SKY)),
    ("m_beret", "beret", "sapka", lambda f: g.hat(f, "beret", pal.RED)),
    ("m_hat_beanie", "beanie", "sapka", lambda f: g.hat(f, "beanie", pal.LILAC, pal.CREAM, pt.stripes(pal.CREAM, 8, 12))),
    ("m_flower_crown", "flower crown", "sapka", lambda f: g.hat(f, "flowercrown", pal.PINK, pal.WHITE)),
    ("m_bag_tote", "bag", "canta", lambda f: g.bag(f, "tote", pal.MINT, pal.BROWN, pt.stripes(pal.WHITE, 7, 10))),
    ("m_bag_clutch", "bag", "canta", lambda f: g.bag(f, "clutch", pal.BERRY, GOLD)),
    ("m_bag_shoulder", "bag", "canta", lambda f: g.bag(f, "shoulder", pal.BROWN, GOLD)),
    ("m_necklace_coral", "necklace", "kolye", lambda f: g.necklace(f, "beads", pal.CORAL, pal.SUN)),
    ("m_sunglasses_pink", "sunglasses", "gozluk", lambda f: g.glasses(f, "sun", pal.PINK, DARK_LENS, "0.8")),
    ("m_hair_bow", "hair bow", "sapka", lambda f: g.hat(f, "bow", pal.BERRY)),
    ("m_beret_navy", "beret", "sapka", lambda f: g.hat(f, "beret", pal.NAVY)),
    ("m_bag_tote_flowers", "bag", "canta",
     lambda f: g.bag(f, "tote", pal.LILAC, pal.BROWN, pt.motifs("flowers", pal.WHITE, 6, 24))),
    ("m_bag_clutch_sky", "bag", "canta", lambda f: g.bag(f, "clutch", pal.SKY, pal.WHITE)),
]

LISTS = [
    ("ravloLeft", fig.CHILD, RAVLO_LEFT),
    ("ravloRight", fig.CHILD, RAVLO_RIGHT),
    ("ravlo_anneLeft", fig.MOM, MOM_LEFT),
    ("ravlo_anneRight", fig.MOM, MOM_RIGHT),
]

# Drawing order of each body area (the area objects' sorting order).
# What lies on top in life lies on top on screen: a bag's strap over a top or a dress, a pendant over the
# strap, the head (chin, front hair) over the pendant, glasses over hair and over a hat's brim. Every
# group has an order of its own, so that a touch on the body finds one topmost item.
GROUP_ORDER = {"alt": 5, "ust": 6, "uzun": 7, "ayakkabi": 4, "canta": 8, "kolye": 9, "sapka": 12, "gozluk": 13}
GROUP_WHAT = {"ust": "tops", "alt": "bottoms", "uzun": "long garments", "ayakkabi": "shoes", "kolye": "necklaces",
              "gozluk": "glasses", "sapka": "hats", "canta": "bags"}
