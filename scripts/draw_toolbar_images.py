#!/usr/bin/env python3
"""Draws the toolbar's button bitmaps and the drag cursors as XPM files in resources/images.

Each button bitmap holds five frames side by side (normal, pressed, disabled, focused, checked);
run it again after changing a picture: python3 scripts/draw_toolbar_images.py
"""
import os

OUT = os.path.join(os.path.dirname(__file__), '..', 'resources', 'images')
FRAME_W, FRAME_H = 62, 46

PALETTE = {
    '.': '#C0C0C0',  # button face
    'w': '#FFFFFF',  # highlight
    's': '#808080',  # shadow
    'k': '#000000',  # text and outline
    'b': '#1F4E9A',  # blue
    'y': '#F2C230',  # yellow
    'r': '#C0392B',  # red marker
    'g': '#2E8B57',  # green
    'l': '#8FB3E8',  # light blue
    'n': '#8B5A2B',  # brown
    't': '#E8D8A8',  # tan
    ' ': 'None',
}

# A 5 x 7 font for the labels.
FONT = {
    'A': ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    'B': ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    'C': ["01111", "10000", "10000", "10000", "10000", "10000", "01111"],
    'D': ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    'E': ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    'F': ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    'H': ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    'I': ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    'N': ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    'O': ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    'R': ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    'S': ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    'V': ["10001", "10001", "10001", "10001", "01010", "01010", "00100"],
    'X': ["10001", "01010", "00100", "00100", "00100", "01010", "10001"],
    '.': ["00000", "00000", "00000", "00000", "00000", "01100", "01100"],
    ' ': ["00000"] * 7,
}


class Canvas:
    def __init__(self, w, h, fill='.'):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1):
            self.set(x, y0, c)
            self.set(x, y1 - 1, c)
        for y in range(y0, y1):
            self.set(x0, y, c)
            self.set(x1 - 1, y, c)

    def disc(self, cx, cy, r, c):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.set(x, y, c)

    def ring(self, cx, cy, r, width, c):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                d = (x - cx) ** 2 + (y - cy) ** 2
                if (r - width) ** 2 <= d <= r * r:
                    self.set(x, y, c)

    def text(self, x, y, s, c, scale=1):
        for ch in s:
            glyph = FONT[ch]
            for gy, row in enumerate(glyph):
                for gx, bit in enumerate(row):
                    if bit == '1':
                        self.rect(x + gx * scale, y + gy * scale, x + (gx + 1) * scale, y + (gy + 1) * scale, c)
            x += 6 * scale

    def blit(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                self.set(ox + x, oy + y, other.px[y][x])

    def xpm(self, name):
        used = sorted({c for row in self.px for c in row})
        lines = ['/* XPM */', 'static char * %s[] = {' % name,
                 '"%d %d %d 1",' % (self.w, self.h, len(used))]
        lines += ['"%s c %s",' % (c, PALETTE[c]) for c in used]
        lines += ['"%s",' % ''.join(row) for row in self.px]
        lines[-1] = lines[-1].rstrip(',')
        return '\n'.join(lines) + '\n};\n'


def label_x(text, width, scale=1):
    return (width - (6 * len(text) - 1) * scale) // 2


def inbox_icon(c, ox, oy, marker=None):
    # A letter tray with a letter in it.
    c.rect(ox + 6, oy + 6, ox + 30, oy + 14, 'w')
    c.frame(ox + 6, oy + 6, ox + 30, oy + 14, 'k')
    c.set(ox + 10, oy + 8, 'k'); c.set(ox + 11, oy + 9, 'k'); c.set(ox + 12, oy + 10, 'k')
    for i in range(12):
        c.set(ox + 7 + i, oy + 7 + i // 2, 's')
        c.set(ox + 29 - i, oy + 7 + i // 2, 's')
    c.rect(ox + 2, oy + 14, ox + 34, oy + 24, 'b')
    c.frame(ox + 2, oy + 14, ox + 34, oy + 24, 'k')
    c.rect(ox + 10, oy + 14, ox + 26, oy + 18, 'l')
    if marker == 1:
        c.disc(ox + 36, oy + 5, 3, 's')
    elif marker == 2:
        c.disc(ox + 36, oy + 5, 4, 'r')
        c.ring(ox + 36, oy + 5, 4, 1, 'k')


def archives_icon(c, ox, oy):
    # A filing cabinet with two drawers.
    c.rect(ox + 6, oy + 0, ox + 30, oy + 24, 'n')
    c.frame(ox + 6, oy + 0, ox + 30, oy + 24, 'k')
    for top in (2, 13):
        c.rect(ox + 8, oy + top, ox + 28, oy + top + 9, 't')
        c.frame(ox + 8, oy + top, ox + 28, oy + top + 9, 'k')
        c.rect(ox + 15, oy + top + 3, ox + 21, oy + top + 5, 'k')


def find_icon(c, ox, oy):
    # A magnifying glass.
    c.disc(ox + 14, oy + 10, 8, 'l')
    c.ring(ox + 14, oy + 10, 9, 2, 'k')
    for i in range(9):
        c.rect(ox + 20 + i, oy + 16 + i, ox + 24 + i, oy + 19 + i, 'n')


def button_frames(draw, label):
    sheet = Canvas(FRAME_W * 5, FRAME_H)
    for frame in range(5):
        c = Canvas(FRAME_W, FRAME_H)
        pressed = frame in (1, 4)
        dx = 1 if pressed else 0
        # The raised (or, pressed, sunken) edge of the button.
        top, bottom = ('s', 'w') if pressed else ('w', 's')
        for x in range(FRAME_W):
            c.set(x, 0, top); c.set(x, FRAME_H - 1, bottom)
        for y in range(FRAME_H):
            c.set(0, y, top); c.set(FRAME_W - 1, y, bottom)
        icon = Canvas(40, 26)
        draw(icon)
        if frame == 2:
            # Disabled: the picture greys out.
            for row in icon.px:
                for i, p in enumerate(row):
                    if p not in ('.',):
                        row[i] = 's' if p in ('k', 'b', 'n', 'r', 'g') else 'w' if p != 's' else 's'
        c.blit(icon, 11 + dx, 4 + dx)
        c.text(label_x(label, FRAME_W) + dx, 33 + dx, label, 's' if frame == 2 else 'k')
        if frame == 3:
            for x in range(4, FRAME_W - 4, 2):
                c.set(x, 3, 'k'); c.set(x, FRAME_H - 4, 'k')
            for y in range(3, FRAME_H - 3, 2):
                c.set(4, y, 'k'); c.set(FRAME_W - 5, y, 'k')
        sheet.blit(c, frame * FRAME_W, 0)
    return sheet


def banner():
    w = 235
    sheet = Canvas(w * 5, FRAME_H)
    for frame in range(5):
        c = Canvas(w, FRAME_H, 'b')
        for x in range(w):
            c.set(x, 0, 'w'); c.set(x, FRAME_H - 1, 's')
        for y in range(FRAME_H):
            c.set(0, y, 'w'); c.set(w - 1, y, 's')
        for k in range(0, w, 14):
            for i in range(10):
                c.set(k + i, FRAME_H - 8 + i // 3, 'l')
        c.text(label_x("ORVANE", w, 3), 10, "ORVANE", 'y', scale=3)
        sheet.blit(c, frame * w, 0)
    return sheet


def cursor(accepted):
    c = Canvas(32, 32, ' ')
    # An arrow.
    for y in range(16):
        for x in range(y // 2 + 1):
            c.set(x, y, 'k' if x == 0 or x == y // 2 or y == 15 else 'w')
    if accepted:
        c.rect(14, 18, 28, 28, 'w'); c.frame(14, 18, 28, 28, 'k'); c.rect(19, 20, 23, 26, 'g'); c.rect(16, 21, 26, 25, 'g')
    else:
        c.ring(21, 23, 7, 2, 'r')
        for i in range(10):
            c.set(16 + i, 18 + i, 'r'); c.set(17 + i, 18 + i, 'r')
    return c


def main():
    os.makedirs(OUT, exist_ok=True)
    images = {
        'inbox.xpm': button_frames(lambda c: inbox_icon(c, 0, 0), "INBOX"),
        'inbox_unread.xpm': button_frames(lambda c: inbox_icon(c, 0, 0, 1), "INBOX"),
        'inbox_new.xpm': button_frames(lambda c: inbox_icon(c, 0, 0, 2), "INBOX"),
        'archives.xpm': button_frames(lambda c: archives_icon(c, 0, 0), "ARCHIVES"),
        'find.xpm': button_frames(lambda c: find_icon(c, 0, 0), "FIND..."),
        'banner.xpm': banner(),
        'nodrop.xpm': cursor(False),
        'drop.xpm': cursor(True),
    }
    for name, canvas in images.items():
        with open(os.path.join(OUT, name), 'w') as f:
            f.write(canvas.xpm(name.split('.')[0]))


if __name__ == '__main__':
    main()
