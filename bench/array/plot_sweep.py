#!/usr/bin/env python3
"""Draws the cost of sin and cos against the binade of the argument as an SVG.

    plot_sweep.py SWEEP_FILE OUT.svg

SWEEP_FILE holds one "k<TAB>function<TAB>peer<TAB>ns" line per point, as
vesk_array_bench --sweep-file writes it.  One panel per function, the
binade k on the horizontal axis, ns per element on a logarithmic vertical
axis shared by the panels, one line per peer.  Where k runs past 128, the
horizontal axis gives 60% of its width to k up to 64 and the rest to the
binades above, at a coarser scale (a dashed line marks the change).
Python's standard library only.
"""

import math
import sys
from xml.sax.saxutils import escape

COLOURS = ["#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b"]
PANEL_W, PANEL_H = 560, 300
LEFT, RIGHT, TOP, BOTTOM, GAP = 64, 20, 36, 70, 24
BREAK, BREAK_SHARE = 64, 0.6


def read_points(path):
    """{function: {peer: [(k, ns), ...]}} in the file's order of functions and peers."""
    data = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if not line.strip():
                continue
            fields = line.rstrip("\n").split("\t")
            if len(fields) != 4:
                sys.exit(f"{path}:{number}: expected k, function, peer and ns separated by tabs")
            k, function, peer, ns = int(fields[0]), fields[1], fields[2], float(fields[3])
            if not ns > 0:
                sys.exit(f"{path}:{number}: ns must be positive")
            data.setdefault(function, {}).setdefault(peer, []).append((k, ns))
    if not data:
        sys.exit(f"{path}: no points")
    return data


def decades(lo, hi):
    """The ticks of a logarithmic axis over [lo, hi]: 1, 2 and 5 times powers of ten."""
    ticks = []
    for e in range(math.floor(math.log10(lo)), math.ceil(math.log10(hi)) + 1):
        for m in (1, 2, 5):
            v = m * 10.0**e
            if lo <= v <= hi:
                ticks.append(v)
    return ticks


def label(v):
    return f"{v:g}"


def svg(data):
    values = [ns for peers in data.values() for points in peers.values() for _, ns in points]
    ks = [k for peers in data.values() for points in peers.values() for k, _ in points]
    lo, hi = min(values) / 1.2, max(values) * 1.2
    k_lo, k_hi = min(ks), max(ks)
    if k_hi == k_lo:
        k_hi = k_lo + 1
    peers = []
    for function_peers in data.values():
        for peer in function_peers:
            if peer not in peers:
                peers.append(peer)
    colour = {peer: COLOURS[i % len(COLOURS)] for i, peer in enumerate(peers)}

    width = LEFT + PANEL_W + RIGHT
    height = len(data) * (TOP + PANEL_H + BOTTOM) + GAP
    out = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
        f'viewBox="0 0 {width} {height}" font-family="sans-serif" font-size="12">',
        f'<rect width="{width}" height="{height}" fill="white"/>',
    ]

    broken = k_hi > 2 * BREAK and k_lo < BREAK

    def x_of(k):
        if not broken:
            return LEFT + (k - k_lo) / (k_hi - k_lo) * PANEL_W
        if k <= BREAK:
            return LEFT + (k - k_lo) / (BREAK - k_lo) * BREAK_SHARE * PANEL_W
        return LEFT + (BREAK_SHARE + (k - BREAK) / (k_hi - BREAK) * (1 - BREAK_SHARE)) * PANEL_W

    if broken:
        ticks = list(range(math.ceil(k_lo / 10) * 10, BREAK + 1, 10)) + list(range(200, k_hi + 1, 200))
    else:
        step = 100 if k_hi - k_lo > 300 else 10
        ticks = list(range(math.ceil(k_lo / step) * step, k_hi + 1, step))

    for index, (function, function_peers) in enumerate(data.items()):
        top = index * (TOP + PANEL_H + BOTTOM) + TOP

        def y_of(ns):
            return top + PANEL_H - (math.log(ns) - math.log(lo)) / (math.log(hi) - math.log(lo)) * PANEL_H

        out.append(f'<text x="{LEFT}" y="{top - 12}" font-size="14" font-weight="bold">'
                   f'{escape(function)}: ns per element against k, |x| in [2^k, 2^(k+1))</text>')
        out.append(f'<rect x="{LEFT}" y="{top}" width="{PANEL_W}" height="{PANEL_H}" fill="none" stroke="#444"/>')
        for v in decades(lo, hi):
            y = y_of(v)
            out.append(f'<line x1="{LEFT}" y1="{y:.1f}" x2="{LEFT + PANEL_W}" y2="{y:.1f}" stroke="#ddd"/>')
            out.append(f'<text x="{LEFT - 6}" y="{y + 4:.1f}" text-anchor="end">{label(v)}</text>')
        if broken:
            x = x_of(BREAK)
            out.append(f'<line x1="{x:.1f}" y1="{top}" x2="{x:.1f}" y2="{top + PANEL_H}" stroke="#888" '
                       f'stroke-dasharray="4,3"/>')
        for k in ticks:
            x = x_of(k)
            out.append(f'<line x1="{x:.1f}" y1="{top}" x2="{x:.1f}" y2="{top + PANEL_H}" stroke="#eee"/>')
            out.append(f'<text x="{x:.1f}" y="{top + PANEL_H + 16}" text-anchor="middle">{k}</text>')
        out.append(f'<text x="{LEFT + PANEL_W / 2}" y="{top + PANEL_H + 34}" text-anchor="middle">k</text>')
        for peer, points in function_peers.items():
            path = " ".join(f"{x_of(k):.1f},{y_of(ns):.1f}" for k, ns in sorted(points))
            out.append(f'<polyline points="{path}" fill="none" stroke="{colour[peer]}" stroke-width="1.6"/>')
        for i, peer in enumerate(function_peers):
            x, y = LEFT + 10 + i * 130, top + PANEL_H + 56
            out.append(f'<line x1="{x}" y1="{y - 4}" x2="{x + 20}" y2="{y - 4}" stroke="{colour[peer]}" stroke-width="2"/>')
            out.append(f'<text x="{x + 24}" y="{y}">{escape(peer)}</text>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: plot_sweep.py SWEEP_FILE OUT.svg")
    text = svg(read_points(sys.argv[1]))
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
