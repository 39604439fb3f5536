"""The stars of a whole outfit, and the photo room's viewfinder.

Each is drawn once here; the game only moves, turns, sizes and fades them.
"""
import geom
import palette as pal
from sprites import emit
from svg import C, P, outlined

# The viewfinder's corner brackets: arm length and thickness in user units (the rectangle of each corner
# image in the photo room is the same square).
CORNER = 120
ARM = 28


def cheer_star():
    """A soft five-pointed star with a glint: the burst of a whole outfit."""
    body = geom.star(0, 0, 40, 0.48, soft=4)
    return [outlined(body, pal.SUN, sw=0.7), P(geom.star(-4, -4, 16, 0.5, soft=2), pal.WHITE, opacity="0.55"),
            C(-12, -14, 5, pal.WHITE, opacity="0.85")]


def corner(flip_x, flip_y):
    """One corner bracket of the viewfinder: an L in white with the outline, its corner at the image's
    outer corner (top-left unflipped; SVG y grows downwards)."""
    half = CORNER / 2
    arm = [(0, 0), (CORNER, 0), (CORNER, ARM), (ARM, ARM), (ARM, CORNER), (0, CORNER)]
    arm = geom.round_corners(arm, 8)
    pts = [((x - half) * (-1 if flip_x else 1), (y - half) * (-1 if flip_y else 1)) for x, y in arm]
    inset = 7  # keeps the outline inside the viewBox
    pts = [(x * (half - inset) / half, y * (half - inset) / half) for x, y in pts]
    return [outlined(pts, pal.WHITE, sw=0.9)]


def write_all():
    emit("cheer_star", (-46, -46, 92, 92), cheer_star(), "star of the burst for a whole outfit", "Answers")
    half = CORNER / 2
    for name, fx, fy, where in (("tl", False, False, "top-left"), ("tr", True, False, "top-right"),
                                ("bl", False, True, "bottom-left"), ("br", True, True, "bottom-right")):
        emit(f"viewfinder_{name}", (-half, -half, CORNER, CORNER), corner(fx, fy),
             f"photo room viewfinder: {where} corner of what a photo takes", "Photo corner")
