#!/usr/bin/env python3
"""Writes korvel2.svg, the scalable program icon: the same drawing as the window's icon
(src/shell/program_icon.cpp), a warped 4 x 4 grid on a rounded dark-blue square with the
selected point in orange. Run it after changing that drawing and commit the result."""

import pathlib

SIZE = 256
LINES = 4   # grid cells per side
STEPS = 12  # segments along each drawn line


def warped(u, v, size=SIZE):
    margin = size * 0.16
    span = size - 2 * margin
    bow = 0.10 * span * (1.0 - (2 * u - 1) ** 2)
    keystone = 0.08 * span * v
    return (margin + keystone * (1 - 2 * u) + u * span, margin + v * span + bow * (v - 0.5))


def polyline(points):
    return " ".join(f"{x:.2f},{y:.2f}" for x, y in points)


def main():
    lines = []
    for line in range(LINES + 1):
        t = line / LINES
        steps = [step / STEPS for step in range(STEPS + 1)]
        lines.append(polyline(warped(s, t) for s in steps))
        lines.append(polyline(warped(t, s) for s in steps))
    dot_x, dot_y = warped(0.75, 0.25)
    radius = max(2.0, SIZE / 9.0)
    corner = SIZE * 0.18
    grid = "\n".join(f'    <polyline points="{points}"/>' for points in lines)
    svg = f"""<?xml version="1.0" encoding="UTF-8"?>
<!-- Korvel2: a projector's warp grid, bent by keystone and pincushion, with the selected point. -->
<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" viewBox="0 0 {SIZE} {SIZE}">
  <rect width="{SIZE}" height="{SIZE}" rx="{corner:.2f}" ry="{corner:.2f}" fill="#1f3a5f"/>
  <g fill="none" stroke="#f2f5f9" stroke-width="{SIZE / 32:.2f}" stroke-linejoin="round">
{grid}
  </g>
  <circle cx="{dot_x:.2f}" cy="{dot_y:.2f}" r="{radius:.2f}" fill="#ff8000"/>
</svg>
"""
    (pathlib.Path(__file__).parent / "korvel2.svg").write_text(svg)


if __name__ == "__main__":
    main()
