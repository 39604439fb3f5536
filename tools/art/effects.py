"""The stars of a whole outfit.

Each is drawn once here; the game only moves, turns, sizes and fades them.
"""
import geom
import palette as pal
from sprites import emit
from svg import C, P, outlined


def cheer_star():
    """A soft five-pointed star with a glint: the burst of a whole outfit."""
    body = geom.star(0, 0, 40, 0.48, soft=4)
    return [outlined(body, pal.SUN, sw=0.7), P(geom.star(-4, -4, 16, 0.5, soft=2), pal.WHITE, opacity="0.55"),
            C(-12, -14, 5, pal.WHITE, opacity="0.85")]


def write_all():
    emit("cheer_star", (-46, -46, 92, 92), cheer_star(), "star of the burst for a whole outfit", "Answers")
