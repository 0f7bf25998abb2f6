#!/usr/bin/env python3
"""Draws bench/run-scaling's clean-pass times as an SVG: the CPU time of one pass (user and
system, of the program and its Git children) against tree size, one line per setting, both axes
logarithmic. Standard library only.

Usage: plot-scaling.py TIMES.tsv OUTPUT.svg
TIMES.tsv has a header line, then lines of: files, setting, seconds per pass.
"""

import math
import sys
from collections import defaultdict
from xml.sax.saxutils import escape

WIDTH, HEIGHT = 720, 440
LEFT, RIGHT, TOP, BOTTOM = 84, 200, 40, 60
COLOURS = ["#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#7f7f7f", "#ff7f0e"]
DASHES = ["", "6,3", "2,3", "8,3,2,3", "1,4", "4,4"]


def read(path):
    series = defaultdict(list)
    with open(path, encoding="utf-8") as table:
        next(table)
        for line in table:
            files, setting, seconds = line.rstrip("\n").split("\t")
            series[setting].append((int(files), float(seconds) * 1000))
    return series


def decades(low, high):
    return list(range(math.floor(math.log10(low)), math.ceil(math.log10(high)) + 1))


def label(value):
    if value >= 1_000_000:
        return f"{value // 1_000_000:,}M"
    if value >= 1000:
        return f"{value // 1000:,}k"
    return f"{value:g}"


def duration(ms):
    return f"{ms:g} ms" if ms < 1000 else f"{ms / 1000:g} s"


def plot(series, output):
    xs = [files for points in series.values() for files, _ in points]
    ys = [ms for points in series.values() for _, ms in points]
    x_decades = decades(min(xs), max(xs))
    y_decades = decades(min(ys), max(ys))
    plot_width, plot_height = WIDTH - LEFT - RIGHT, HEIGHT - TOP - BOTTOM

    def x_at(files):
        span = x_decades[-1] - x_decades[0] or 1
        return LEFT + (math.log10(files) - x_decades[0]) / span * plot_width

    def y_at(ms):
        span = y_decades[-1] - y_decades[0] or 1
        return TOP + plot_height - (math.log10(ms) - y_decades[0]) / span * plot_height

    out = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{WIDTH}" height="{HEIGHT}" '
        f'viewBox="0 0 {WIDTH} {HEIGHT}" font-family="sans-serif" font-size="12">',
        f'<rect width="{WIDTH}" height="{HEIGHT}" fill="white"/>',
        f'<text x="{LEFT + plot_width / 2}" y="22" text-anchor="middle" font-size="14">'
        "A clean pass: CPU time against tree size</text>",
    ]
    for decade in x_decades:
        x = x_at(10**decade)
        out.append(f'<line x1="{x:.1f}" y1="{TOP}" x2="{x:.1f}" y2="{TOP + plot_height}" '
                   'stroke="#ddd"/>')
        out.append(f'<text x="{x:.1f}" y="{TOP + plot_height + 18}" text-anchor="middle">'
                   f"{label(10**decade)}</text>")
    for decade in y_decades:
        y = y_at(10**decade)
        out.append(f'<line x1="{LEFT}" y1="{y:.1f}" x2="{LEFT + plot_width}" y2="{y:.1f}" '
                   'stroke="#ddd"/>')
        out.append(f'<text x="{LEFT - 8}" y="{y + 4:.1f}" text-anchor="end">'
                   f"{duration(10**decade)}</text>")
    out.append(f'<rect x="{LEFT}" y="{TOP}" width="{plot_width}" height="{plot_height}" '
               'fill="none" stroke="black"/>')
    out.append(f'<text x="{LEFT + plot_width / 2}" y="{HEIGHT - 18}" text-anchor="middle">'
               "files in the working tree</text>")
    out.append(f'<text transform="translate(18 {TOP + plot_height / 2}) rotate(-90)" '
               'text-anchor="middle">CPU time per pass (median)</text>')
    for index, (setting, points) in enumerate(series.items()):
        colour, dash = COLOURS[index % len(COLOURS)], DASHES[index % len(DASHES)]
        points.sort()
        path = " ".join(f"{x_at(f):.1f},{y_at(ms):.1f}" for f, ms in points)
        dash_attribute = f' stroke-dasharray="{dash}"' if dash else ""
        out.append(f'<polyline points="{path}" fill="none" stroke="{colour}" '
                   f'stroke-width="2"{dash_attribute}/>')
        for files, ms in points:
            out.append(f'<circle cx="{x_at(files):.1f}" cy="{y_at(ms):.1f}" r="3" '
                       f'fill="{colour}"/>')
        y = TOP + 10 + index * 20
        x = LEFT + plot_width + 15
        out.append(f'<line x1="{x}" y1="{y}" x2="{x + 24}" y2="{y}" stroke="{colour}" '
                   f'stroke-width="2"{dash_attribute}/>')
        out.append(f'<text x="{x + 30}" y="{y + 4}">{escape(setting)}</text>')
    out.append("</svg>")
    with open(output, "w", encoding="utf-8") as svg:
        svg.write("\n".join(out) + "\n")


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: plot-scaling.py TIMES.tsv OUTPUT.svg")
    plot(read(sys.argv[1]), sys.argv[2])


if __name__ == "__main__":
    main()
