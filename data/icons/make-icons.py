#!/usr/bin/env python3
"""Draws Lumbrel's icon, an optical disc over a disc drive, in the 16 colours
of the classic palette, at 16 x 16 and 32 x 32, and writes it as XPM (built
into the program), PNG (the desktop's icon theme) and SVG (the same pixels,
scalable). Run it again after changing the drawing; its output is committed."""
import math
import struct
import zlib

PALETTE = {
    'K': (0x00, 0x00, 0x00), 'M': (0x80, 0x00, 0x00), 'G': (0x00, 0x80, 0x00),
    'O': (0x80, 0x80, 0x00), 'N': (0x00, 0x00, 0x80), 'P': (0x80, 0x00, 0x80),
    'T': (0x00, 0x80, 0x80), 'S': (0xC0, 0xC0, 0xC0), 'D': (0x80, 0x80, 0x80),
    'R': (0xFF, 0x00, 0x00), 'L': (0x00, 0xFF, 0x00), 'Y': (0xFF, 0xFF, 0x00),
    'B': (0x00, 0x00, 0xFF), 'F': (0xFF, 0x00, 0xFF), 'A': (0x00, 0xFF, 0xFF),
    'W': (0xFF, 0xFF, 0xFF),
}
CLEAR = '.'


def draw(size):
    s = size / 32.0
    px = [[CLEAR] * size for _ in range(size)]

    def put(x, y, c):
        if 0 <= x < size and 0 <= y < size:
            px[y][x] = c

    # the drive: a grey box with a dark outline, its tray slot and a green lamp
    x0, x1, y0, y1 = round(1 * s), round(30 * s), round(19 * s), round(29 * s)
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            edge = x in (x0, x1) or y in (y0, y1)
            put(x, y, 'D' if edge else 'S')
        put(x1 + 1 if size == 32 else x1, y, 'K') if size == 32 else None
    for x in range(x0, x1 + 1):
        put(x, y1 + 1 if size == 32 else y1, 'K')
    slot = round(23 * s)
    for x in range(round(5 * s), round(22 * s) + 1):
        put(x, slot, 'K')
    put(round(26 * s), round(25 * s), 'L')
    if size == 32:
        put(27, 25, 'L')
        put(26, 26, 'G')
        put(27, 26, 'G')

    # the disc above it, lying over the drive's top edge
    cx, cy, r = 15.5 * s, 11.0 * s, 10.5 * s
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - cx - 0.5 * s, y + 0.5 - cy)
            if d > r:
                continue
            if d > r - max(1.0, s):
                c = 'K'
            elif d < 1.6 * s:
                c = CLEAR if size == 32 else 'K'
            elif d < 2.6 * s:
                c = 'D'
            else:
                angle = math.degrees(math.atan2(y + 0.5 - cy, x + 0.5 - cx))
                if -70 < angle < -30:
                    c = 'A'
                elif -30 <= angle < -10:
                    c = 'W'
                elif 110 < angle < 150:
                    c = 'F'
                else:
                    c = 'S' if d > r * 0.55 else 'W'
            put(x, y, c)
    return px


def xpm(name, px):
    size = len(px)
    used = sorted({c for row in px for c in row})
    lines = ['/* XPM */', 'static const char *%s[] = {' % name,
             '"%d %d %d 1",' % (size, size, len(used))]
    for c in used:
        colour = 'None' if c == CLEAR else '#%02X%02X%02X' % PALETTE[c]
        lines.append('"%s c %s",' % (c, colour))
    lines += ['"%s",' % ''.join(row) for row in px]
    lines[-1] = lines[-1].rstrip(',')
    lines.append('};')
    return '\n'.join(lines) + '\n'


def png(px):
    size = len(px)
    order = list(PALETTE)
    plte = b''.join(bytes(PALETTE[c]) for c in order) + b'\0\0\0'
    trns = b'\xff' * len(order) + b'\0'
    index = {c: i for i, c in enumerate(order)}
    index[CLEAR] = len(order)
    raw = b''.join(b'\0' + bytes(index[c] for c in row) for row in px)

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)

    return (b'\x89PNG\r\n\x1a\n'
            + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 3, 0, 0, 0))
            + chunk(b'PLTE', plte) + chunk(b'tRNS', trns)
            + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def svg(px):
    size = len(px)
    rects = []
    for y, row in enumerate(px):
        x = 0
        while x < size:
            c = row[x]
            run = 1
            while x + run < size and row[x + run] == c:
                run += 1
            if c != CLEAR:
                rects.append('<rect x="%d" y="%d" width="%d" height="1" fill="#%02X%02X%02X"/>'
                             % ((x, y, run) + PALETTE[c]))
            x += run
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d" '
            'shape-rendering="crispEdges">\n%s\n</svg>\n' % (size, size, size, size, '\n'.join(rects)))


for size in (16, 32):
    picture = draw(size)
    with open('lumbrel-%d.xpm' % size, 'w') as f:
        f.write(xpm('lumbrel_%d' % size, picture))
    with open('lumbrel-%d.png' % size, 'wb') as f:
        f.write(png(picture))
with open('lumbrel.svg', 'w') as f:
    f.write(svg(draw(32)))
