"""Writes the rig layers of both characters."""
import figure as fig
import geom
import palette as pal
import svg
from sprites import around, emit


def rotated_box(f, box):
    nx, ny = f.neck_point
    x0, y0, x1, y1 = box
    return (2 * nx - x1, 2 * ny - y1, 2 * nx - x0, 2 * ny - y0)


def prefix(f):
    return "ravlo_" if f.key == "ravlo" else "mom_"


def silhouette_elements(f):
    els = []
    for e in fig.body_elements(f, with_underclothes=False) + fig.hair_back_elements(f) + fig.head_elements(f):
        if e["tag"] in ("path", "circle", "ellipse") and e["fill"] != "none" and "opacity" not in e["attrs"]:
            s = dict(e)
            s["fill"] = pal.OUTLINE
            s["stroke"] = pal.OUTLINE
            s["attrs"] = {}
            els.append(s)
    return els


def write_rig(f):
    p = prefix(f)
    who = "the child" if f.key == "ravlo" else "the mother"
    section = "Rig: " + who
    body = fig.body_elements(f)
    emit(p + "body", around(svg.box_of(body)), body, f"{who}'s whole figure without head, in vest and shorts",
         section, rig=f.key, order=1)

    nx, ny = f.neck_point
    for layer, elements, order, what in (("head", fig.head_elements(f), 10, "face, ears, front hair, eye whites"),
                                         ("hair_back", fig.hair_back_elements(f), 0, "back hair")):
        box = rotated_box(f, svg.box_of(elements))
        emit(p + layer, around(box, 3, centre=(nx, ny)), [fig.rotated_about_neck(f, elements)],
             f"{who}'s {what}, drawn turned 180 degrees about the neck point (the viewBox centre)", section,
             rig=f.key, order=order, note="rest rotation z 180")

    lids = fig.lid_elements(f)
    emit(p + "lids", around(rotated_box(f, svg.box_of(lids)), 3, centre=(nx, ny)), [fig.rotated_about_neck(f, lids)],
         "both eyes shut (a blink), drawn turned 180 degrees about the neck point like the head; shown over the "
         "pupils for a moment", section, rig=f.key, order=12, note="child of the head; rest rotation z 180")

    eyes = fig.pupil_elements(f)
    ex, ey = f.eye
    emit(p + "eyes", around(svg.box_of(eyes, False), 3, centre=(0, ey + 2)), eyes,
         "both pupils with glints; moves up to 0.08 over the eye whites", section, rig=f.key, order=11)

    mouths = {False: fig.mouth_elements(f, False), True: fig.mouth_elements(f, True)}
    mx, my = f.mouth
    box = geom.union_box([svg.box_of(m) for m in mouths.values()])
    vb = around(box, 3, centre=(mx, my + 5))
    emit(p + "mouth", vb, mouths[False], "closed smile", section, rig=f.key, order=11)
    emit(p + "mouth_open", vb, mouths[True], "open mouth (talking); same frame as the smile", section, rig=f.key,
         order=11)

    vest = fig.base_vest_elements(f)
    emit(p + "base_ust", around(svg.box_of(vest), 2), vest, "base sprite of \"ust\": the plain vest", section,
         rig=f.key, order=3, note="child 0 of area \"ust\"")
    shorts = fig.base_shorts_elements(f)
    emit(p + "base_alt", around(svg.box_of(shorts), 2), shorts, "base sprite of \"alt\": the plain shorts", section,
         rig=f.key, order=2, note="child 0 of area \"alt\"")

    sil = silhouette_elements(f)
    emit(p + "silhouette", around(svg.box_of(sil), 2, centre=(0, 0)), sil,
         "one-colour outline of the whole figure for the trigger collider (not drawn)", section, rig=f.key,
         order=None, note="trigger outline")


def write_all():
    for f in fig.FIGURES:
        write_rig(f)
