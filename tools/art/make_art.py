#!/usr/bin/env python3
"""Regenerates the whole art set: data/sprites/*.svg, the four item lists data/*.xml, docs/art.md, and
the settings switches and launcher icon drawn by packaging/make_art.py.

Usage: python3 tools/art/make_art.py   (from anywhere; paths are taken from the repository root)
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import effects  # noqa: E402
import manifest  # noqa: E402
import rigs  # noqa: E402
import rooms  # noqa: E402
import scenes  # noqa: E402
import sprites  # noqa: E402
import wardrobe  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))


def load_packaging_art():
    """packaging/make_art.py draws the settings switches and the launcher icon from the same helpers."""
    import importlib.util

    location = importlib.util.spec_from_file_location("packaging_art", os.path.join(ROOT, "packaging", "make_art.py"))
    module = importlib.util.module_from_spec(location)
    location.loader.exec_module(module)
    return module


def main():
    sprites.set_output(os.path.join(ROOT, "data", "sprites"))
    rigs.write_all()
    scenes.write_all()
    rooms.write_all()
    effects.write_all()
    frames = wardrobe.write_all(os.path.join(ROOT, "data"))
    manifest.write(os.path.join(ROOT, "docs", "art.md"), frames)
    packaging_art = load_packaging_art()
    packaging_art.write_toggles()
    packaging_art.write_icon()
    print(f"{len(sprites.REGISTER)} sprites written")


if __name__ == "__main__":
    main()
