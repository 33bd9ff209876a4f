#!/usr/bin/env python3
"""Draws the pinout pictures of the cable documents and writes them into the RTF sources.

Each picture lives in its RTF file as a PNG in hex, right after a marker group
{\\*\\pxpic NAME} (an ignorable destination, so readers skip it). Running the script
replaces the {\\pict ...} group that follows each marker; everything else in the file
stays as it is. Only the standard library is used, so the pictures can be remade anywhere:

    python3 content/tools/make_picture.py
"""

import re
import struct
import sys
import zlib
from pathlib import Path

CONTENT = Path(__file__).resolve().parent.parent

# A 5-row pixel font, 3 columns wide (N needs 4): just the characters the labels need.
GLYPHS = {
    "0": "111101101101111", "1": "010110010010111", "2": "111001111100111", "3": "111001111001111",
    "4": "101101111001001", "5": "111100111001111", "6": "111100111101111", "7": "111001001001001",
    "8": "111101111101111", "9": "111101111001111", "B": "110101110101110", "C": "111100100100111",
    "D": "110101101101110", "G": "111100101101111", "N": "10011101101110011001", "R": "110101110101101",
    "S": "011100010001110", "T": "111010010010010", "U": "101101101101111", "V": "101101101101010",
    "X": "101101010101101", "+": "000010111010000", "-": "000000111000000", " ": "000000000000000",
}

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
GREY = (192, 192, 192)
DARK = (64, 64, 64)
BLUE = (40, 80, 200)
GREEN = (20, 140, 40)
RED = (200, 30, 30)
ORANGE = (230, 130, 0)
STEEL = (150, 150, 160)


class Canvas:
    def __init__(self, width, height, background):
        self.width = width
        self.height = height
        self.rows = [[background] * width for _ in range(height)]

    def dot(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.rows[y][x] = colour

    def rect(self, x, y, w, h, colour):
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                self.dot(xx, yy, colour)

    def frame(self, x, y, w, h, colour, thickness=1):
        self.rect(x, y, w, thickness, colour)
        self.rect(x, y + h - thickness, w, thickness, colour)
        self.rect(x, y, thickness, h, colour)
        self.rect(x + w - thickness, y, thickness, h, colour)

    def disc(self, cx, cy, r, colour):
        for yy in range(cy - r, cy + r + 1):
            for xx in range(cx - r, cx + r + 1):
                if (xx - cx) ** 2 + (yy - cy) ** 2 <= r * r:
                    self.dot(xx, yy, colour)

    def line(self, x0, y0, x1, y1, colour, thickness=1):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            x = x0 + (x1 - x0) * i // steps
            y = y0 + (y1 - y0) * i // steps
            self.rect(x - thickness // 2, y - thickness // 2, thickness, thickness, colour)

    def text(self, x, y, s, colour, scale=2):
        for ch in s:
            bits = GLYPHS[ch]
            columns = len(bits) // 5
            for row in range(5):
                for col in range(columns):
                    if bits[row * columns + col] == "1":
                        self.rect(x + col * scale, y + row * scale, scale, scale, colour)
            x += (columns + 1) * scale

    @staticmethod
    def text_width(s, scale=2):
        return sum(len(GLYPHS[ch]) // 5 + 1 for ch in s) * scale - scale

    def png(self):
        raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in self.rows)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                chunk(b"IEND", b""))


def db9_picture():
    """Face of the computer's DB-9 (male) port, pins 1-5 on top, 6-9 below."""
    c = Canvas(360, 170, GREY)
    # D-shaped shell: wider at the top.
    top, bottom, left, right, slant = 30, 120, 40, 320, 24
    for i in range(3):
        c.line(left - i, top - i, right + i, top - i, DARK)
        c.line(left + slant - i, bottom + i, right - slant + i, bottom + i, DARK)
        c.line(left - i, top - i, left + slant - i, bottom + i, DARK)
        c.line(right + i, top - i, right - slant + i, bottom + i, DARK)
    roles = {2: ("RXD", BLUE), 3: ("TXD", GREEN), 4: ("DTR", ORANGE), 5: ("GND", BLACK), 7: ("RTS", ORANGE)}
    pitch = 50
    for pin in range(1, 10):
        if pin <= 5:
            x, y = 80 + (pin - 1) * pitch, 58
        else:
            x, y = 105 + (pin - 6) * pitch, 96
        label, colour = roles.get(pin, ("", STEEL))
        c.disc(x, y, 10, colour)
        number = str(pin)
        c.text(x - Canvas.text_width(number) // 2, y - 5, number, WHITE)
        if label:
            ly = 8 if pin <= 5 else 134
            c.text(x - Canvas.text_width(label) // 2, ly, label, colour)
            c.line(x, ly + 12 if pin <= 5 else y + 11, x, y - 11 if pin <= 5 else ly - 2, colour)
    return c


def usb_picture():
    """The four wires of a standard USB cable with their usual colours."""
    c = Canvas(360, 150, GREY)
    wires = [("1 VBUS", RED), ("2 D-", WHITE), ("3 D+", GREEN), ("4 GND", BLACK)]
    c.rect(20, 15, 60, 120, DARK)  # the plug body
    c.frame(20, 15, 60, 120, BLACK, 2)
    for i, (label, colour) in enumerate(wires):
        y = 30 + i * 28
        c.rect(80, y - 5, 170, 11, BLACK)  # outline so the white wire shows
        c.rect(81, y - 4, 168, 9, colour)
        c.rect(60, y - 3, 20, 7, (220, 190, 60))  # the contact
        c.text(262, y - 5, label, BLACK)
    return c


PICTURES = {"db9": db9_picture, "usbwires": usb_picture}


def pict_group(canvas):
    data = canvas.png().hex()
    lines = [data[i:i + 128] for i in range(0, len(data), 128)]
    return ("{\\pict\\pngblip\\picw%d\\pich%d\\picwgoal%d\\pichgoal%d\n%s\n}" %
            (canvas.width, canvas.height, canvas.width * 15, canvas.height * 15, "\n".join(lines)))


MARKED = re.compile(r"(\{\\\*\\pxpic (\w+)\})\{\\pict[^}]*\}")


def update(path):
    text = path.read_text(encoding="utf-8")
    missing = []

    def replace(match):
        name = match.group(2)
        if name not in PICTURES:
            missing.append(name)
            return match.group(0)
        return match.group(1) + pict_group(PICTURES[name]())

    new_text, count = MARKED.subn(replace, text)
    if missing:
        sys.exit("%s: unknown picture %s" % (path, ", ".join(missing)))
    if new_text != text:
        path.write_text(new_text, encoding="utf-8")
    return count


def main():
    total = 0
    for path in sorted(CONTENT.glob("*.rtf")):
        total += update(path)
    print("pictures written: %d" % total)


if __name__ == "__main__":
    main()
