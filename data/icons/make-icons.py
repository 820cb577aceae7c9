#!/usr/bin/env python3
"""Draws Lumbrel's icon, an optical disc over a disc drive.

Two drawings of the same picture:
- the window's own icon, in the 16 colours of the classic palette at 16 x 16
  and 32 x 32, written as XPM and built into the program;
- the desktop's icon theme: the same picture as vector shapes, laid out anew
  for each size so that edges and outlines fall on whole pixels, rasterised
  with anti-aliasing into hicolor/<size>x<size>/lumbrel.png, and written as
  hicolor/scalable/lumbrel.svg.

Plain Python, no packages. Run it in this folder after changing a drawing;
its output is committed."""
import math
import os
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



# The theme icon. Shapes are drawn in order, each over the ones before it;
# coordinates are pixels of the icon being drawn.

def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(4))


def rgba(hex_colour, alpha=1.0):
    return (int(hex_colour[1:3], 16), int(hex_colour[3:5], 16), int(hex_colour[5:7], 16), alpha)


class Solid:
    def __init__(self, colour):
        self.colour = colour

    def at(self, x, y):
        return self.colour

    def svg(self, name):
        r, g, b, a = self.colour
        fill = 'fill="#%02X%02X%02X"' % (r, g, b)
        return '', fill + ('' if a >= 1 else ' fill-opacity="%.2f"' % a)


class Linear:
    """A gradient from one colour at (x0, y0) to another at (x1, y1)."""

    def __init__(self, x0, y0, c0, x1, y1, c1):
        self.p0, self.p1, self.c0, self.c1 = (x0, y0), (x1, y1), c0, c1

    def at(self, x, y):
        dx, dy = self.p1[0] - self.p0[0], self.p1[1] - self.p0[1]
        t = ((x - self.p0[0]) * dx + (y - self.p0[1]) * dy) / (dx * dx + dy * dy)
        return mix(self.c0, self.c1, min(1.0, max(0.0, t)))

    def svg(self, name):
        stops = ''.join('<stop offset="%d" stop-color="#%02X%02X%02X"%s/>'
                        % (offset, c[0], c[1], c[2], '' if c[3] >= 1 else ' stop-opacity="%.2f"' % c[3])
                        for offset, c in ((0, self.c0), (1, self.c1)))
        definition = ('<linearGradient id="%s" gradientUnits="userSpaceOnUse" x1="%g" y1="%g" x2="%g" y2="%g">'
                      '%s</linearGradient>' % ((name,) + self.p0 + self.p1 + (stops,)))
        return definition, 'fill="url(#%s)"' % name


class Box:
    """A rectangle, its corners rounded by radius."""

    def __init__(self, x0, y0, x1, y1, paint, radius=0):
        self.x0, self.y0, self.x1, self.y1, self.paint, self.radius = x0, y0, x1, y1, paint, radius

    def bounds(self):
        return self.x0, self.y0, self.x1, self.y1

    def contains(self, x, y):
        if not (self.x0 <= x < self.x1 and self.y0 <= y < self.y1):
            return False
        r = self.radius
        cx = min(max(x, self.x0 + r), self.x1 - r)
        cy = min(max(y, self.y0 + r), self.y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r

    def svg_shape(self, fill):
        corner = ' rx="%g"' % self.radius if self.radius else ''
        return '<rect x="%g" y="%g" width="%g" height="%g"%s %s/>' % (
            self.x0, self.y0, self.x1 - self.x0, self.y1 - self.y0, corner, fill)


class Ring:
    """The part of a disc between two radii, optionally only between two
    angles (degrees, clockwise from the right, as on the screen)."""

    def __init__(self, cx, cy, inner, outer, paint, start=None, end=None):
        self.cx, self.cy, self.inner, self.outer, self.paint = cx, cy, inner, outer, paint
        self.start, self.end = start, end

    def bounds(self):
        return self.cx - self.outer, self.cy - self.outer, self.cx + self.outer, self.cy + self.outer

    def contains(self, x, y):
        d = math.hypot(x - self.cx, y - self.cy)
        if not (self.inner <= d <= self.outer):
            return False
        if self.start is None:
            return True
        angle = math.degrees(math.atan2(y - self.cy, x - self.cx))
        return self.start <= angle <= self.end

    def svg_shape(self, fill):
        cx, cy, ri, ro = self.cx, self.cy, self.inner, self.outer
        if self.start is None:
            def circle(r):
                return 'M%g %gA%g %g 0 1 0 %g %gA%g %g 0 1 0 %g %gZ' % (
                    cx - r, cy, r, r, cx + r, cy, r, r, cx - r, cy)
            d = circle(ro) + (circle(ri) if ri > 0 else '')
            return '<path d="%s" fill-rule="evenodd" %s/>' % (d, fill)

        def point(r, a):
            return cx + r * math.cos(math.radians(a)), cy + r * math.sin(math.radians(a))
        large = 1 if self.end - self.start > 180 else 0
        d = 'M%.2f %.2f' % point(ro, self.start)
        d += 'A%g %g 0 %d 1 %.2f %.2f' % ((ro, ro, large) + point(ro, self.end))
        d += 'L%.2f %.2f' % point(ri, self.end)
        d += 'A%g %g 0 %d 0 %.2f %.2f' % ((ri, ri, large) + point(ri, self.start))
        return '<path d="%sZ" %s/>' % (d, fill)


OUTLINE = rgba('#3A3F47')


def theme_shapes(size):
    """The picture at one size, every edge that can be on a whole pixel."""
    s = size
    line = max(1, round(s / 40))  # outline width in pixels
    shapes = []

    # The drive: a grey box with a tray slot, a green lamp and an eject button.
    left, right = round(0.03 * s), s - round(0.03 * s)
    top, bottom = round(0.60 * s), s - round(0.06 * s)
    corner = round(s / 32)
    shapes.append(Box(left, top, right, bottom, Solid(OUTLINE), corner))
    shapes.append(Box(left + line, top + line, right - line, bottom - line,
                      Linear(0, top, rgba('#F0F2F4'), 0, bottom, rgba('#B4BAC2')), max(0, corner - line)))
    front = top + round((bottom - top) * 0.45)
    slot = max(1, round(s / 24))
    shapes.append(Box(left + round(0.10 * s), front, left + round(0.60 * s), front + slot, Solid(rgba('#262A30'))))
    lamp = max(1, round(s / 16))
    lamp_x = round(0.70 * s)
    shapes.append(Box(lamp_x, front, lamp_x + lamp, front + slot, Solid(rgba('#2FBF4F'))))
    button_x = round(0.80 * s)
    shapes.append(Box(button_x, front, right - line - max(1, round(0.06 * s)), front + slot,
                      Solid(rgba('#6A717B'))))

    # The disc above it, lying over the drive's top edge: silver with a
    # rainbow sheen, a dark rim, a clear hub and the hole in its middle.
    cx, cy, radius = s / 2, round(0.37 * s), round(0.34 * s)
    hole = max(1, round(0.05 * s))
    hub = max(hole + line, round(0.13 * s))
    shapes.append(Ring(cx, cy, hole, radius, Solid(OUTLINE)))
    surface = radius - line
    # Below 24 pixels a rim around the hole would fill the hub with dark.
    inner = hole + line if s >= 24 else hole
    shapes.append(Ring(cx, cy, inner, surface,
                       Linear(cx - radius, cy - radius, rgba('#FAFBFC'), cx + radius, cy + radius, rgba('#A9B0BA'))))
    shapes.append(Ring(cx, cy, hub + line, surface, Solid(rgba('#4FD6F0', 0.55)), -75, -35))
    shapes.append(Ring(cx, cy, hub + line, surface, Solid(rgba('#FFFFFF', 0.80)), -35, -10))
    shapes.append(Ring(cx, cy, hub + line, surface, Solid(rgba('#F07BD8', 0.50)), 105, 145))
    shapes.append(Ring(cx, cy, hub + line, surface, Solid(rgba('#FFE36A', 0.45)), 145, 165))
    if hub > hole + line:
        shapes.append(Ring(cx, cy, hub, hub + line, Solid(rgba('#8A919B'))))
        shapes.append(Ring(cx, cy, hole + line, hub, Solid(rgba('#E4E8EC'))))
    return shapes


def rasterise(shapes, size):
    """RGBA rows, each pixel the average of samples on a fine grid."""
    grid = 8 if size <= 64 else 4
    offsets = [(i + 0.5) / grid for i in range(grid)]
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            here = [sh for sh in shapes
                    if sh.bounds()[0] <= x + 1 and x <= sh.bounds()[2]
                    and sh.bounds()[1] <= y + 1 and y <= sh.bounds()[3]]
            total = [0.0, 0.0, 0.0, 0.0]  # premultiplied
            for oy in offsets:
                for ox in offsets:
                    px, py = x + ox, y + oy
                    r = g = b = a = 0.0
                    for shape in here:
                        if shape.contains(px, py):
                            cr, cg, cb, ca = shape.paint.at(px, py)
                            r, g, b = cr * ca + r * (1 - ca), cg * ca + g * (1 - ca), cb * ca + b * (1 - ca)
                            a = ca + a * (1 - ca)
                    total[0] += r
                    total[1] += g
                    total[2] += b
                    total[3] += a
            n = grid * grid
            alpha = total[3] / n
            if alpha <= 0:
                row += b'\0\0\0\0'
            else:
                row += bytes(min(255, round(total[i] / n / alpha)) for i in range(3)) + bytes([round(alpha * 255)])
        rows.append(bytes(row))
    return rows


def png_rgba(rows):
    size = len(rows)
    raw = b''.join(b'\0' + row for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)

    return (b'\x89PNG\r\n\x1a\n'
            + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def svg(shapes, size):
    definitions, elements = [], []
    for number, shape in enumerate(shapes):
        definition, fill = shape.paint.svg('paint%d' % number)
        if definition:
            definitions.append(definition)
        elements.append(shape.svg_shape(fill))
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
            '<title>Lumbrel: an optical disc over a disc drive</title>\n'
            '<defs>\n%s\n</defs>\n%s\n</svg>\n'
            % (size, size, size, size, '\n'.join(definitions), '\n'.join(elements)))


THEME_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)

if __name__ == '__main__':
    for size in (16, 32):
        with open('lumbrel-%d.xpm' % size, 'w') as f:
            f.write(xpm('lumbrel_%d' % size, draw(size)))
    for size in THEME_SIZES:
        folder = 'hicolor/%dx%d' % (size, size)
        os.makedirs(folder, exist_ok=True)
        with open(folder + '/lumbrel.png', 'wb') as f:
            f.write(png_rgba(rasterise(theme_shapes(size), size)))
    os.makedirs('hicolor/scalable', exist_ok=True)
    with open('hicolor/scalable/lumbrel.svg', 'w') as f:
        f.write(svg(theme_shapes(256), 256))
