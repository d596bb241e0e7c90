#!/usr/bin/env python3
"""Draws the program's own pictures (splash animation, tray icon, tab icons,
device-list state images, phone placeholder, battery pictures) with the
standard library only, and writes them as PNG, ICO and GIF files.

    python3 scripts/make_pictures.py        # rewrites app/pictures/

The outputs are committed; run this again only after changing a drawing.
"""
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "app", "pictures")

BLUE = (0x2D, 0x7D, 0xD2, 255)
DARK_BLUE = (0x1B, 0x4F, 0x8A, 255)
WHITE = (255, 255, 255, 255)
GREEN = (0x8D, 0x99, 0x43, 255)
GREY = (0x9A, 0xA3, 0xAD, 255)
LIGHT_GREY = (0xE4, 0xE8, 0xEC, 255)
CLEAR = (0, 0, 0, 0)


class Canvas:
    """RGBA pixels, drawn at `scale` times the size and averaged down, so
    that edges come out smooth."""

    def __init__(self, width, height, scale=4, fill=CLEAR):
        self.w, self.h, self.s = width, height, scale
        self.px = [list(fill) for _ in range(width * scale * height * scale)]

    def _set(self, x, y, colour):
        W = self.w * self.s
        if 0 <= x < W and 0 <= y < self.h * self.s:
            self.px[y * W + x] = list(colour)

    def rect(self, x0, y0, x1, y1, colour, radius=0.0):
        s = self.s
        for y in range(int(y0 * s), int(y1 * s)):
            for x in range(int(x0 * s), int(x1 * s)):
                if radius and not _in_round_rect((x + 0.5) / s, (y + 0.5) / s, x0, y0, x1, y1, radius):
                    continue
                self._set(x, y, colour)

    def frame(self, x0, y0, x1, y1, width, colour, radius=0.0, inner=CLEAR):
        self.rect(x0, y0, x1, y1, colour, radius)
        self.rect(x0 + width, y0 + width, x1 - width, y1 - width, inner, max(0.0, radius - width))

    def circle(self, cx, cy, r, colour):
        s = self.s
        for y in range(int((cy - r) * s), int((cy + r) * s) + 1):
            for x in range(int((cx - r) * s), int((cx + r) * s) + 1):
                if ((x + 0.5) / s - cx) ** 2 + ((y + 0.5) / s - cy) ** 2 <= r * r:
                    self._set(x, y, colour)

    def polygon(self, points, colour):
        s = self.s
        ys = [p[1] for p in points]
        for y in range(int(min(ys) * s), int(max(ys) * s) + 1):
            fy = (y + 0.5) / s
            xs = []
            for i in range(len(points)):
                (xa, ya), (xb, yb) = points[i], points[(i + 1) % len(points)]
                if (ya <= fy < yb) or (yb <= fy < ya):
                    xs.append(xa + (fy - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for a, b in zip(xs[::2], xs[1::2]):
                for x in range(int(a * s), int(b * s) + 1):
                    self._set(x, y, colour)

    def text(self, x, y, word, size, colour):
        """Capitals in a 5 x 7 pixel font, each font pixel size x size."""
        for ch in word:
            glyph = FONT.get(ch)
            if glyph:
                for row, bits in enumerate(glyph):
                    for col in range(5):
                        if bits & (0x10 >> col):
                            self.rect(x + col * size, y + row * size, x + (col + 1) * size, y + (row + 1) * size, colour)
            x += 6 * size

    def pixels(self):
        """Averaged down to the real size, as rows of (r, g, b, a)."""
        s, W = self.s, self.w * self.s
        rows = []
        for y in range(self.h):
            row = []
            for x in range(self.w):
                acc = [0, 0, 0, 0]
                for dy in range(s):
                    base = (y * s + dy) * W + x * s
                    for dx in range(s):
                        r, g, b, a = self.px[base + dx]
                        acc[0] += r * a
                        acc[1] += g * a
                        acc[2] += b * a
                        acc[3] += a
                if acc[3]:
                    row.append((acc[0] // acc[3], acc[1] // acc[3], acc[2] // acc[3], acc[3] // (s * s)))
                else:
                    row.append((0, 0, 0, 0))
            rows.append(row)
        return rows


def _in_round_rect(x, y, x0, y0, x1, y1, r):
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


FONT = {
    "K": [0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11],
    "E": [0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F],
    "S": [0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E],
    "T": [0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04],
    "R": [0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11],
    "L": [0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F],
    "P": [0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10],
    "A": [0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11],
    "D": [0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E],
    "B": [0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E],
}


# ---- file formats ----

def png_bytes(rows):
    h, w = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico_bytes(rows):
    """One 32-bit image stored as a DIB (bottom-up), with its AND mask."""
    h, w = len(rows), len(rows[0])
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = b"".join(bytes((p[2], p[1], p[0], p[3])) for row in reversed(rows) for p in row)
    stride = ((w + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(stride)
        for x, p in enumerate(row):
            if p[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    image = header + xor + bytes(mask)
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(image), 22) + image


def _lzw(indices, min_size):
    clear, end = 1 << min_size, (1 << min_size) + 1
    out, bitbuf, nbits = bytearray(), 0, 0
    size = min_size + 1

    def emit(code):
        nonlocal bitbuf, nbits
        bitbuf |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(bitbuf & 255)
            bitbuf >>= 8
            nbits -= 8

    table = {(i,): i for i in range(clear)}
    nxt = end + 1
    emit(clear)
    cur = ()
    for v in indices:
        key = cur + (v,)
        if key in table:
            cur = key
            continue
        emit(table[cur])
        if nxt < 4096:
            table[key] = nxt
            nxt += 1
            if nxt > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear)
            table = {(i,): i for i in range(clear)}
            nxt, size = end + 1, min_size + 1
        cur = (v,)
    if cur:
        emit(table[cur])
    emit(end)
    if nbits:
        out.append(bitbuf & 255)
    blocks = bytearray()
    for i in range(0, len(out), 255):
        part = out[i:i + 255]
        blocks += bytes([len(part)]) + part
    return bytes(blocks) + b"\0"


def gif_bytes(frames, delay_cs, background=(255, 255, 255)):
    """Frames of the same size, looping forever, over an opaque background.
    The palette holds the 256 most used colours; the rest take the nearest."""
    h, w = len(frames[0]), len(frames[0][0])

    def flat(p):
        a = p[3] / 255
        return tuple(round(p[i] * a + background[i] * (1 - a)) for i in range(3))

    flats = [[[flat(p) for p in row] for row in rows] for rows in frames]
    counts = {}
    for rows in flats:
        for row in rows:
            for c in row:
                counts[c] = counts.get(c, 0) + 1
    colours = sorted(counts, key=lambda c: -counts[c])[:256]
    index = {c: i for i, c in enumerate(colours)}

    def nearest(c):
        if c not in index:
            index[c] = min(range(len(colours)), key=lambda i: sum((colours[i][k] - c[k]) ** 2 for k in range(3)))
        return index[c]

    palette = b"".join(bytes(c) for c in colours)
    palette += b"\0" * (768 - len(palette))
    data = bytearray(b"GIF89a" + struct.pack("<HHBBB", w, h, 0xF7, 0, 0) + palette)
    data += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    previous = None
    for rows in flats:
        idx = [[nearest(c) for c in row] for row in rows]
        # Only the part that changed since the previous frame is stored.
        if previous is None:
            x0, y0, x1, y1 = 0, 0, w, h
        else:
            changed = [(x, y) for y in range(h) for x in range(w) if idx[y][x] != previous[y][x]]
            if not changed:
                changed = [(0, 0)]
            x0 = min(c[0] for c in changed)
            x1 = max(c[0] for c in changed) + 1
            y0 = min(c[1] for c in changed)
            y1 = max(c[1] for c in changed) + 1
        data += b"\x21\xF9\x04" + struct.pack("<BHBB", 0x04, delay_cs, 0, 0)
        data += b"\x2C" + struct.pack("<HHHHB", x0, y0, x1 - x0, y1 - y0, 0)
        data += b"\x08" + _lzw([idx[y][x] for y in range(y0, y1) for x in range(x0, x1)], 8)
        previous = idx
    return bytes(data + b"\x3B")


# ---- drawings ----

def phone(c, x0, y0, x1, y1, body, screen, line=None):
    """A phone: rounded body, screen, speaker slot and home button."""
    w = x1 - x0
    c.rect(x0, y0, x1, y1, body, radius=w * 0.16)
    c.rect(x0 + w * 0.09, y0 + (y1 - y0) * 0.12, x1 - w * 0.09, y1 - (y1 - y0) * 0.14, screen)
    c.rect(x0 + w * 0.38, y0 + (y1 - y0) * 0.05, x1 - w * 0.38, y0 + (y1 - y0) * 0.075, screen, radius=0.5)
    c.circle((x0 + x1) / 2, y1 - (y1 - y0) * 0.07, w * 0.06, screen)


def tray_icon():
    c = Canvas(72, 72)
    c.rect(2, 2, 70, 70, BLUE, radius=14)
    phone(c, 22, 10, 50, 62, WHITE, BLUE)
    c.polygon([(30, 30), (30, 44), (42, 37)], WHITE)
    return c.pixels()


def tab_icons():
    icons = []
    c = Canvas(32, 32)  # about the phone
    phone(c, 9, 2, 23, 30, BLUE, WHITE)
    icons.append(c)
    c = Canvas(32, 32)  # command line
    c.frame(2, 5, 30, 27, 2, BLUE, radius=3, inner=WHITE)
    c.rect(2, 5, 30, 10, BLUE, radius=3)
    c.polygon([(7, 13), (13, 17), (7, 21), (7, 19.5), (10.5, 17), (7, 14.5)], BLUE)
    c.rect(15, 20, 23, 22, BLUE)
    icons.append(c)
    c = Canvas(32, 32)  # activity: windows one on another
    c.frame(9, 3, 29, 19, 2, BLUE, radius=2, inner=WHITE)
    c.frame(3, 11, 23, 29, 2, DARK_BLUE, radius=2, inner=WHITE)
    c.rect(3, 11, 23, 15, DARK_BLUE, radius=2)
    icons.append(c)
    c = Canvas(32, 32)  # apps: a grid
    for gx in (3, 18):
        for gy in (3, 18):
            c.rect(gx, gy, gx + 11, gy + 11, BLUE if (gx + gy) % 2 else GREEN, radius=3)
    icons.append(c)
    c = Canvas(32, 32)  # picture and colour
    c.frame(2, 4, 30, 28, 2, BLUE, radius=2, inner=WHITE)
    c.polygon([(5, 25), (13, 13), (19, 21), (22, 17), (27, 25)], GREEN)
    c.circle(22, 10, 3, BLUE)
    icons.append(c)
    c = Canvas(32, 32)  # toolbox
    c.frame(11, 4, 21, 11, 2, DARK_BLUE, radius=2)
    c.rect(2, 9, 30, 28, BLUE, radius=3)
    c.rect(2, 15, 30, 17, DARK_BLUE)
    c.rect(13, 13, 19, 19, WHITE, radius=1)
    icons.append(c)
    return [i.pixels() for i in icons]


def state_image(online):
    c = Canvas(50, 60)
    colour = GREEN if online else GREY
    phone(c, 10, 4, 38, 56, colour, WHITE)
    if online:
        c.circle(38, 46, 10, WHITE)
        c.circle(38, 46, 8.5, GREEN)
        c.polygon([(33, 46), (35, 44), (37.5, 46.5), (42, 41), (44, 43), (37.5, 50.5)], WHITE)
    else:
        c.circle(38, 46, 10, WHITE)
        c.circle(38, 46, 8.5, GREY)
        c.polygon([(33.5, 43.5), (35.5, 41.5), (42.5, 48.5), (40.5, 50.5)], WHITE)
        c.polygon([(40.5, 41.5), (42.5, 43.5), (35.5, 50.5), (33.5, 48.5)], WHITE)
    return c.pixels()


def phone_placeholder():
    c = Canvas(191, 361, scale=2)
    phone(c, 4, 4, 187, 357, GREY, LIGHT_GREY)
    phone(c, 70, 140, 121, 230, (0xC4, 0xCB, 0xD2, 255), LIGHT_GREY)
    return c.pixels()


def battery(level, bolt):
    c = Canvas(54, 26)
    c.frame(1, 2, 48, 24, 2.5, DARK_BLUE, radius=3, inner=WHITE)
    c.rect(48, 8, 52, 18, DARK_BLUE, radius=1)
    if level:
        c.rect(5, 6, 5 + 39 * level, 20, GREEN, radius=1)
    if bolt:
        c.polygon([(27, 4), (18, 14), (25, 14), (22, 22), (32, 11), (25, 11)], (0xF2, 0xB1, 0x34, 255))
    return c.pixels()


def splash_frames():
    w, h = 557, 425
    base = Canvas(w, h, scale=1, fill=WHITE)
    for y in range(260):  # a band of blue that darkens downwards
        shade = 1 - y / 260 * 0.3
        base.rect(0, y, w, y + 1, (int(BLUE[0] * shade), int(BLUE[1] * shade), int(BLUE[2] * shade), 255))
    phone(base, 60, 60, 150, 220, WHITE, BLUE)
    base.polygon([(90, 115), (90, 165), (130, 140)], WHITE)
    base.text(185, 100, "KESTRELPAD", 5, WHITE)
    base.text(185, 155, "ADB", 4, (0xCF, 0xE2, 0xF6, 255))
    frames = []
    for f in range(8):
        c = Canvas(w, h, scale=1)
        c.px = [p[:] for p in base.px]
        for i in range(5):
            lit = i == f % 5 or (f >= 5 and i == (f - 5) * 2 % 5)
            c.circle(218 + i * 30, 330, 7, BLUE if lit else LIGHT_GREY)
        frames.append(c.pixels())
    return frames


def demo_screens():
    """The demonstration device's screen: a home screen whose highlighted
    app and loading bar move from frame to frame."""
    w, h = 180, 400
    colours = [BLUE, GREEN, DARK_BLUE, (0xF2, 0xB1, 0x34, 255), (0xD2, 0x4B, 0x4B, 255), GREY]
    frames = []
    for f in range(4):
        c = Canvas(w, h, scale=1)
        for y in range(h):  # wallpaper, lighter downwards
            t = y / h
            c.rect(0, y, w, y + 1, (int(0x1B + 0x60 * t), int(0x4F + 0x70 * t), int(0x8A + 0x50 * t), 255))
        c.rect(0, 0, w, 14, DARK_BLUE)
        c.rect(w - 26, 4, w - 8, 10, WHITE, radius=1)
        c.text(22, 40, "KESTREL", 3, WHITE)
        c.rect(20, 76, w - 20, 82, LIGHT_GREY, radius=3)
        c.rect(20, 76, 20 + (w - 40) * (f + 1) / 4, 82, WHITE, radius=3)
        for i in range(12):
            x, y = 18 + (i % 4) * 38, 120 + (i // 4) * 52
            if i == f * 3 + 1:
                c.rect(x - 3, y - 3, x + 33, y + 33, WHITE, radius=9)
            c.rect(x, y, x + 30, y + 30, colours[i % len(colours)], radius=7)
        c.rect(0, h - 40, w, h, (0, 0, 0, 90))
        for i in range(4):
            c.circle(30 + i * 40, h - 20, 11, WHITE if i == f else LIGHT_GREY)
        frames.append(c.pixels())
    return frames


def write(name, data, out=OUT):
    path = os.path.join(out, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    print(f"{name}: {len(data)} bytes")


def main():
    write("tray.ico", ico_bytes(tray_icon()))
    for i, icon in enumerate(tab_icons(), 1):
        write(f"tab{i}.png", png_bytes(icon))
    write("Image/connect_succeed_kj.png", png_bytes(state_image(True)))
    write("Image/connect_succeed_g.png", png_bytes(state_image(False)))
    write("phone.png", png_bytes(phone_placeholder()))
    write("battery_charging.gif", gif_bytes([battery(lv, True) for lv in (0.25, 0.5, 0.75, 1.0)], 25))
    write("battery.png", png_bytes(battery(0.6, False)))
    write("splash.gif", gif_bytes(splash_frames(), 12))
    demo = os.path.join(ROOT, "tools", "fake_adb", "demo")
    for i, screen in enumerate(demo_screens(), 1):
        write(f"screen{i}.png", png_bytes(screen), demo)


if __name__ == "__main__":
    main()
