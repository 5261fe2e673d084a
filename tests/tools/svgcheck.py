#!/usr/bin/env python3
# tests/tools/svgcheck.py — checks that an SVG from gnuplot is well-formed and shows each curve's points where expected.
"""Usage: svgcheck.py IMAGE WIDTHxHEIGHT [CHECK ...]

Parses the image as XML and fails, naming every problem, unless it is an
SVG document (not some other file under an .svg name) of the given size and
every CHECK holds:

  RRGGBB:TOP:BOTTOM   the curve points of that colour: exactly TOP in the
                      upper half of the image and BOTTOM in the lower half
                      (one panel each); legend samples are not counted
  RRGGBB:rising       in each half, those points go from left to right in
  RRGGBB:falling      the order they were drawn (the reports' row order),
                      or from right to left
  legend=TEXT         a legend entry reads TEXT exactly
  text=TEXT           some text of the image reads TEXT exactly

Curve points are the markers gnuplot draws in a plot's group; a group whose
title is a legend's text holds that legend's sample.
"""

import re
import sys
import xml.etree.ElementTree as ElementTree

sys.dont_write_bytecode = True  # leave no cache in the source tree
import pngcheck  # noqa: E402 (beside this file: the command line both checkers share)

SVG = "{http://www.w3.org/2000/svg}"
XLINK_HREF = "{http://www.w3.org/1999/xlink}href"
TRANSLATE = re.compile(r"translate\(\s*([-0-9.]+)\s*,\s*([-0-9.]+)\s*\)")
RGB = re.compile(r"rgb\(\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*\)")


def colour_of(text):
    match = RGB.fullmatch(text.strip())
    return "%02x%02x%02x" % tuple(int(part) for part in match.groups()) if match else text.strip().lstrip("#").lower()


def read(path):
    """The root, the curve points as (colour, x, y), the legends and every text."""
    root = ElementTree.parse(path).getroot()
    points, legends = [], []
    for group in root.iter(SVG + "g"):
        if not group.get("id", "").startswith("gnuplot_plot_"):
            continue
        title = group.find(SVG + "title")
        if title is not None and title.text != group.get("id"):
            legends.append(title.text or "")
            continue
        for use in group.iter(SVG + "use"):
            where = TRANSLATE.search(use.get("transform", ""))
            if use.get(XLINK_HREF, "").startswith("#gpPt") and where:
                points.append((colour_of(use.get("color", "")), float(where.group(1)), float(where.group(2))))
    texts = ["".join(text.itertext()).strip() for text in root.iter(SVG + "text")]
    return root, points, legends, texts


def check(path, size, checks):
    try:
        root, points, legends, texts = read(path)
    except (ElementTree.ParseError, OSError) as error:
        return [f"{path}: not well-formed XML: {error}"]
    if root.tag != SVG + "svg":
        return [f"{path}: the document is {root.tag}, not an SVG image"]
    width, height = (float(root.get(side, "0").rstrip("px") or 0) for side in ("width", "height"))
    problems = []
    if f"{width:g}x{height:g}" != size:
        problems.append(f"{path}: size {width:g}x{height:g}, expected {size}")
    for item in checks:
        if item.startswith("legend="):
            if item[7:] not in legends:
                problems.append(f"{path}: no legend '{item[7:]}' among {legends}")
            continue
        if item.startswith("text="):
            if item[5:] not in texts:
                problems.append(f"{path}: no text '{item[5:]}'")
            continue
        colour, *rest = item.split(":")
        mine = [(x, y) for c, x, y in points if c == colour.lower()]
        halves = ([p for p in mine if p[1] < height / 2], [p for p in mine if p[1] >= height / 2])
        if rest in (["rising"], ["falling"]):
            for name, half in zip(("upper", "lower"), halves):
                xs = [x for x, _ in half]
                ordered = sorted(xs, reverse=rest[0] == "falling")
                if len(xs) < 2 or xs != ordered or len(set(xs)) != len(xs):
                    problems.append(f"{path}: #{colour} in the {name} half is not strictly {rest[0]}: {xs[:6]}...")
            continue
        top, bottom = (int(count) for count in rest)
        if (len(halves[0]), len(halves[1])) != (top, bottom):
            problems.append(f"{path}: #{colour}: {len(halves[0])} points in the upper half and "
                            f"{len(halves[1])} in the lower, expected {top} and {bottom}")
    return problems


if __name__ == "__main__":
    sys.exit(pngcheck.main(sys.argv, __doc__, check))
