#!/usr/bin/env python3
"""Regenerates the whole art set: data/sprites/*.svg, the four item lists data/*.xml and docs/art.md.

Usage: python3 tools/art/make_art.py   (from anywhere; paths are taken from the repository root)
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import manifest  # noqa: E402
import rigs  # noqa: E402
import scenes  # noqa: E402
import sprites  # noqa: E402
import wardrobe  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))


def main():
    sprites.set_output(os.path.join(ROOT, "data", "sprites"))
    rigs.write_all()
    scenes.write_all()
    frames = wardrobe.write_all(os.path.join(ROOT, "data"))
    manifest.write(os.path.join(ROOT, "docs", "art.md"), frames)
    print(f"{len(sprites.REGISTER)} sprites written")


if __name__ == "__main__":
    main()
