#!/usr/bin/env python3
"""Draws the program's own pictures into resources/pictures/ as PNG files, and
the installed program's icons into resources/desktop/icons/.

Run it by hand after changing a picture; the PNG files are committed and the
build only packs them. Standard library only: every shape is a signed
distance function, and a pixel's coverage is how far its centre lies inside
the shape (anti-aliased over one pixel).
"""

import math
import pathlib
import struct
import zlib

OUT = pathlib.Path(__file__).resolve().parent.parent / "resources" / "pictures"


def rgba(hex_colour, alpha=1.0):
    v = int(hex_colour.lstrip("#"), 16)
    return ((v >> 16) & 255) / 255, ((v >> 8) & 255) / 255, (v & 255) / 255, alpha


WHITE = rgba("#ffffff")
ICON_GREY = rgba("#3c4652")


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        # premultiplied RGBA per pixel
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]

    def blend(self, x, y, colour, coverage):
        r, g, b, a = colour
        a *= coverage
        if a <= 0:
            return
        p = self.px[y * self.width + x]
        k = 1 - a
        p[0] = r * a + p[0] * k
        p[1] = g * a + p[1] * k
        p[2] = b * a + p[2] * k
        p[3] = a + p[3] * k

    def fill(self, distance, colour):
        for y in range(self.height):
            for x in range(self.width):
                d = distance(x + 0.5, y + 0.5)
                self.blend(x, y, colour, min(1.0, max(0.0, 0.5 - d)))

    def shade(self, colour_at):
        for y in range(self.height):
            for x in range(self.width):
                self.blend(x, y, colour_at(x + 0.5, y + 0.5), 1.0)

    def save(self, name, folder=OUT):
        rows = bytearray()
        for y in range(self.height):
            rows.append(0)
            for x in range(self.width):
                r, g, b, a = self.px[y * self.width + x]
                if a > 0:
                    r, g, b = r / a, g / a, b / a
                rows.extend(round(min(1.0, max(0.0, c)) * 255) for c in (r, g, b, a))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        png = b"\x89PNG\r\n\x1a\n"
        png += chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
        png += chunk(b"IEND", b"")
        (folder / name).write_bytes(png)


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, half_width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - half_width


def rounded_rect(x0, y0, x1, y1, radius):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - radius, (y1 - y0) / 2 - radius

    def d(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(qx, 0), max(qy, 0))
        return outside + min(max(qx, qy), 0) - radius

    return d


def segment(ax, ay, bx, by, half_width):
    def d(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - vx * t, py - vy * t) - half_width

    return d


def polyline(points, half_width):
    parts = [segment(*points[i], *points[i + 1], half_width) for i in range(len(points) - 1)]
    return lambda x, y: min(p(x, y) for p in parts)


def polygon(points):
    def d(x, y):
        best, inside = float("inf"), False
        for i, (ax, ay) in enumerate(points):
            bx, by = points[i - 1]
            best = min(best, segment(ax, ay, bx, by, 0)(x, y))
            if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                inside = not inside
        return -best if inside else best

    return d


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def subtract(shape, hole):
    return lambda x, y: max(shape(x, y), -hole(x, y))


def landscape_parts(x0, y0, x1, y1, stroke):
    """A framed picture with a sun and two hills: the wallpaper sign, as
    plain geometry: the frame's outer and inner rounded rectangles (x0, y0,
    x1, y1, radius), the sun (cx, cy, r) and the two hills' corners."""
    w, h = x1 - x0, y1 - y0
    outer = (x0, y0, x1, y1, stroke * 1.5)
    inner = (x0 + stroke * 2, y0 + stroke * 2, x1 - stroke * 2, y1 - stroke * 2, stroke)
    sun = (x0 + w * 0.68, y0 + h * 0.34, w * 0.09)
    hills = [
        [(x0 + w * 0.16, y1 - h * 0.2), (x0 + w * 0.4, y0 + h * 0.42), (x0 + w * 0.6, y1 - h * 0.2)],
        [(x0 + w * 0.45, y1 - h * 0.2), (x0 + w * 0.64, y0 + h * 0.56), (x0 + w * 0.84, y1 - h * 0.2)],
    ]
    return outer, inner, sun, hills


def landscape(c, x0, y0, x1, y1, colour, stroke, scale=1.0):
    outer, inner, sun, hills = landscape_parts(x0, y0, x1, y1, stroke)
    c.fill(scaled(subtract(rounded_rect(*outer), rounded_rect(*inner)), scale), colour)
    c.fill(scaled(circle(*sun), scale), colour)
    for corners in hills:
        c.fill(scaled(polygon(corners), scale), colour)


def scaled(shape, k):
    """The shape drawn k times as large."""
    return shape if k == 1.0 else lambda x, y: shape(x / k, y / k) * k


def item_button(name, draw_sign):
    for state, alpha in (("normal", 0.45), ("hover", 0.7), ("pressed", 0.85)):
        c = Canvas(28, 28)
        c.fill(circle(14, 14, 13.5), rgba("#0c8599" if state == "pressed" else "#000000", alpha))
        c.fill(ring(14, 14, 13, 0.6), rgba("#ffffff", 0.5))
        draw_sign(c)
        c.save(f"{name}_{state}.png")


def download_sign(c):
    c.fill(segment(14, 7, 14, 16.5, 1.3), WHITE)
    c.fill(polyline([(9.5, 12.5), (14, 17), (18.5, 12.5)], 1.3), WHITE)
    c.fill(segment(8.5, 20.5, 19.5, 20.5, 1.3), WHITE)


def wallpaper_sign(c):
    landscape(c, 7, 8, 21, 20, WHITE, 0.7)


def window_button(name, sign, hover, pressed, sign_on_colour):
    for state, back in (("normal", None), ("hover", hover), ("pressed", pressed)):
        c = Canvas(46, 32)
        if back:
            c.fill(rounded_rect(0, 0, 46, 32, 0), back)
        c.fill(sign, WHITE if back and sign_on_colour else rgba("#495057"))
        c.save(f"{name}_{state}.png")


def hover_overlay():
    c = Canvas(300, 200)

    def shade(x, y):
        t = y / 200
        top = max(0.0, 1 - t / 0.3) * 0.5
        bottom = max(0.0, (t - 0.55) / 0.45) * 0.7
        return 0, 0, 0, 0.12 + top + bottom

    c.shade(shade)
    c.save("hover_overlay.png")


def downloaded_badge():
    c = Canvas(18, 18)
    c.fill(circle(9, 9, 8.5), rgba("#2f9e44"))
    c.fill(polyline([(5, 9.3), (7.8, 12), (13, 6.5)], 1.2), WHITE)
    c.save("downloaded_badge.png")


def progress_bar():
    # A light rim round a dark inside: the bar reads over a light picture
    # and a dark one alike. The kit stretches the pictures by their middle
    # columns, which are alike from top to bottom.
    def rimmed(inside):
        c = Canvas(16, 14)
        c.fill(rounded_rect(0, 1, 16, 13, 6), rgba("#ffffff", 0.9))
        c.fill(rounded_rect(1.5, 2.5, 14.5, 11.5, 4.5), rgba("#000000"))
        c.fill(rounded_rect(1.5, 2.5, 14.5, 11.5, 4.5), inside)
        return c

    rimmed(rgba("#212529", 0.75)).save("progress_track.png")
    fill = Canvas(16, 14)
    fill.fill(rounded_rect(2.5, 3.5, 13.5, 10.5, 3.5), rgba("#3bc9db"))
    fill.save("progress_fill.png")
    rimmed(rgba("#e03131")).save("progress_failed.png")


def tab_icons():
    c = Canvas(16, 16)
    landscape(c, 1, 2, 15, 14, ICON_GREY, 0.6)
    c.save("tab_wallpaper.png")
    c = Canvas(16, 16)
    teeth = []
    for i in range(8):
        a = i * math.pi / 4
        teeth.append(segment(8 + 5 * math.cos(a), 8 + 5 * math.sin(a), 8 + 6.6 * math.cos(a), 8 + 6.6 * math.sin(a), 1.2))
    c.fill(subtract(union(circle(8, 8, 5.2), *teeth), circle(8, 8, 2.2)), ICON_GREY)
    c.save("tab_settings.png")


# The program's icon on a grid of 64: a teal tile with the wallpaper sign.
ICON_TILE = (2, 2, 62, 62, 12)
ICON_TEAL = "#0c8599"
ICON_SIGN = (12, 15, 52, 49, 1.6)
# The installed program's icons: the same picture at the icon theme's sizes
# and as SVG, named by the build when it installs them.
DESKTOP_ICONS = OUT.parent / "desktop" / "icons"
DESKTOP_ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)


def icon_canvas(size):
    k = size / 64
    c = Canvas(size, size)
    c.fill(scaled(rounded_rect(*ICON_TILE), k), rgba(ICON_TEAL))
    landscape(c, *ICON_SIGN[:4], WHITE, ICON_SIGN[4], k)
    return c


def program_icon():
    icon_canvas(64).save("program_icon.png")
    DESKTOP_ICONS.mkdir(parents=True, exist_ok=True)
    for size in DESKTOP_ICON_SIZES:
        icon_canvas(size).save(f"{size}.png", DESKTOP_ICONS)
    (DESKTOP_ICONS / "scalable.svg").write_text(icon_svg())


def svg_rounded_rect(x0, y0, x1, y1, r):
    """A closed path, clockwise, for fill-rule evenodd."""
    n = lambda v: f"{v:g}"
    return (f"M{n(x0 + r)} {n(y0)}H{n(x1 - r)}A{n(r)} {n(r)} 0 0 1 {n(x1)} {n(y0 + r)}"
            f"V{n(y1 - r)}A{n(r)} {n(r)} 0 0 1 {n(x1 - r)} {n(y1)}H{n(x0 + r)}"
            f"A{n(r)} {n(r)} 0 0 1 {n(x0)} {n(y1 - r)}V{n(y0 + r)}A{n(r)} {n(r)} 0 0 1 {n(x0 + r)} {n(y0)}Z")


def icon_svg():
    outer, inner, (cx, cy, r), hills = landscape_parts(*ICON_SIGN)
    x0, y0, x1, y1, radius = ICON_TILE
    points = lambda corners: " ".join(f"{round(x, 3):g},{round(y, 3):g}" for x, y in corners)
    return "\n".join([
        '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">',
        f'  <rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" rx="{radius}" fill="{ICON_TEAL}"/>',
        '  <g fill="#ffffff">',
        f'    <path fill-rule="evenodd" d="{svg_rounded_rect(*outer)}{svg_rounded_rect(*inner)}"/>',
        f'    <circle cx="{round(cx, 3):g}" cy="{round(cy, 3):g}" r="{round(r, 3):g}"/>',
        *(f'    <polygon points="{points(corners)}"/>' for corners in hills),
        "  </g>",
        "</svg>",
        "",
    ])


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    hover_overlay()
    item_button("download", download_sign)
    downloaded_badge()
    item_button("wallpaper", wallpaper_sign)
    progress_bar()
    tab_icons()
    program_icon()
    cross = union(segment(18, 11, 28, 21, 0.8), segment(28, 11, 18, 21, 0.8))
    window_button("close", cross, rgba("#e03131"), rgba("#c92a2a"), True)
    window_button("minimise", segment(18, 16.5, 28, 16.5, 0.7), rgba("#e9ecef"), rgba("#dee2e6"), False)


if __name__ == "__main__":
    main()
