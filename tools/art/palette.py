"""The art set's one warm palette (hex codes documented in data/sprites/STYLE.md)."""

OUTLINE = "#5b3b3b"
WHITE = "#ffffff"
CREAM = "#fff6e6"
GLINT = "#ffffff"

SKIN = "#ffdcc2"
SKIN_MOM = "#f6c9a4"
BLUSH = "#ff8f8f"
HAIR_CHILD = "#a35b2f"
HAIR_MOM = "#6e3b26"
HAIR_SHINE = "#d98c55"
PUPIL = "#4a2e2e"
LIPS = "#e86f7f"
MOUTH_IN = "#b8434f"
TONGUE = "#ff9aa5"

CORAL = "#ff7b6b"
PINK = "#ff9ec7"
BERRY = "#e2588c"
SUN = "#ffd35a"
ORANGE = "#ffa54a"
MINT = "#7fdcb6"
LEAF = "#8fcf62"
SKY = "#7cc6f2"
DENIM = "#6f97d6"
LILAC = "#b99cf2"
BROWN = "#b97a4c"
RED = "#f0564e"
NAVY = "#5a6fb8"
SHADOW = "#402059"

PASTEL_PEACH = "#ffe3d3"
PASTEL_LEMON = "#fff3c4"
PASTEL_MINT = "#d9f5e6"
PASTEL_SKY = "#d6efff"
PASTEL_LILAC = "#eadfff"
PASTEL_PINK = "#ffe0ee"
WOOD = "#e8b27d"
WOOD_DARK = "#c98b55"
GRASS = "#9fd86f"
GRASS_DARK = "#7fc255"

VEST = "#fffaf2"
SHORTS = "#cfe7fb"


def shade(hex_colour, f):
    """Mixes a colour with the outline colour (f > 0) or with white (f < 0)."""
    r, g, b = (int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))
    if f >= 0:
        t = (0x5b, 0x3b, 0x3b)
    else:
        t, f = (255, 255, 255), -f
    r, g, b = (round(c + (tc - c) * f) for c, tc in zip((r, g, b), t))
    return f"#{r:02x}{g:02x}{b:02x}"
