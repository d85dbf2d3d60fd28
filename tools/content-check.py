#!/usr/bin/env python3
"""Checks and previews the show's built-in content files.

    tools/content-check.py [--dir DIR]                 check every file, print a report
    tools/content-check.py --preview NAME [--colours]  draw one page as UTF-8 text
    tools/content-check.py --preview all               draw every page in show order
    tools/content-check.py --story                     print the text lines as typed

NAME is a page file's name without ".ans" (logo-page, title-card-1, ..., final-page).
The exit status is 0 when every rule holds and 1 otherwise.

What the files are. Each page file holds raw code page 437 bytes, one page line per file line,
split on LF: a screen page has 25 line slots, a story picture 15, and the last slot is always
empty (so the file ends with one LF after the last filled line). story-lines.txt holds the 35
narration, dialogue and tally lines in the order the show types them, each ended by an LF.

How a page is drawn (this file imitates it to check the art). The screen is cleared, the
cursor goes to column 1 of row 1, and every byte of every line goes through the ANSI
interpreter; after every line but the last slot that is shorter than 80 bytes (escape
sequences counted), a carriage return and line feed follow, so line k lands on row k. ESC[nC
moves the cursor n columns right (stopping at column 80); ESC[...m sets the colours; a TAB
moves to the next multiple of 8 (columns 8, 16, ... 72), or ends the line from column 72 on.
Writing in column 80 would wrap, so no line may reach it. The interpreter is never reset
between pages: its colours carry over in show order, so every page has to hand the next one
light grey on black with bold off and no half-read escape sequence.
"""

import argparse
import os
import sys

ESC = 0x1B
HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_DIR = os.path.join(HERE, "..", "src", "show", "content")

SHOW_ORDER = ["logo-page", "title-card-1", "title-card-2", "title-card-3", "title-card-4",
              "opening-picture", "notes-picture", "final-page"]
SLOTS = {name: 15 if name.endswith("picture") else 25 for name in SHOW_ORDER}

# Colour numbers of the m command's parameters 30-37 / 40-47.
ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]
GREY, BROWN, LIGHT_BLUE, WHITE, YELLOW = 7, 6, 9, 15, 14

SB = b"\x1b[1m"      # bold on
SR = b"\x1b[0m"      # reset: light grey on black, bold off
SGR_ALLOWED = {b"0", b"1", b"33", b"37", b"1;34"}

# Byte length of every filled line, page by page (index 0 is line 1; None: the slot is empty).
LOGO_LENGTHS = [50, 70, 74, 73, 73, 73, 73, 73, 73, 73, 73, 73, 76, 73, 73, 73, 73, 73, 74, 73,
                52, 48]
CARD2_LENGTHS = [56, 60, 58, 58, 72, 75, 75, 75, 78, 60, 66, 59, 58]
CARD3_LENGTHS = [56, 60, 58, 58, 76, 78, 78, 78, 78, 48, 58, 67, 58, 14]
CARD4_LENGTHS = [56, 60, 58, 58, 68, 70, 70, 70, 73, 20, 66, 59, 58]
OPENING_LENGTHS = [None, None, None, 33, 43, 46, 47, 50, 52, 54, 56, 58, 59, 60]
NOTES_LENGTHS = [23, 29, 39, 52, 44, 62, 66, 61, 56, 38, 37, 35, 30, 5]
FINAL_LENGTHS = [27, 26, 36, 65, 67, 67, 65, 67, 67, 67, 76, 36, 62, 62, 43, 43, 41, 33, 31, 38,
                 50, 28, 33]
FINAL_TABS = {1: 5, 2: 5, 18: 4, 19: 4, 21: 4, 22: 4, 7: 1, 17: 1}

# The six frame lines the framed cards share: (byte length, first and last visible column).
FRAME = {"top edge": (56, 26, 56), "top corners": (60, 22, 60), "side bars 1": (58, 22, 58),
         "side bars 2": (58, 22, 58), "lower corners": (59, 21, 59), "bottom edge": (58, 22, 58)}
# Where each frame line is used, card by card (line numbers).
FRAME_USE = {
    "title-card-2": {1: "top edge", 2: "top corners", 3: "side bars 1", 4: "side bars 2",
                     12: "lower corners", 13: "bottom edge"},
    "title-card-3": {1: "top edge", 2: "top corners", 3: "side bars 1", 4: "side bars 2",
                     11: "side bars 2", 13: "bottom edge"},
    "title-card-4": {1: "top edge", 2: "top corners", 3: "side bars 1", 4: "side bars 2",
                     12: "lower corners", 13: "bottom edge"},
}

CREDIT = b"vantor ascii presents..."


def cp437_char(b):
    """The glyph a code page 437 byte shows, as a Unicode character."""
    if b == 0x0E:
        return "\u266b"
    if b == ESC:
        return "\u2190"
    if b < 0x20 or b == 0x7F:
        return "\u00b7"
    return bytes([b]).decode("cp437")


class Problems:
    def __init__(self):
        self.items = []
        self.passed = 0

    def check(self, ok, where, text):
        if ok:
            self.passed += 1
        else:
            self.items.append(f"{where}: {text}")
        return ok


class Screen:
    """An 80 x 25 text screen and the interpreter state that draws on it."""

    def __init__(self):
        self.cells = [[(0x20, GREY, 0) for _ in range(81)] for _ in range(26)]
        self.x, self.y = 1, 1
        self.reset_interpreter()
        self.events = []   # (line number, message) for anything that breaks a rule
        self.line = 0
        self.written = []  # (row, column, byte, foreground, line number) of every glyph drawn
        self.sequences = []  # (line number, bytes) of every sequence performed

    def reset_interpreter(self):
        self.buf = b""
        self.saved = (-1, -1)
        self.fg, self.bg = 7, 0
        self.dirty = self.bold = self.blink = self.reverse = False

    def clear(self):
        self.cells = [[(0x20, GREY, 0) for _ in range(81)] for _ in range(26)]
        self.x, self.y = 1, 1

    def note(self, text):
        self.events.append((self.line, text))

    def newline(self):
        self.x = 1
        if self.y == 25:
            self.note("the screen scrolls")
        else:
            self.y += 1

    def put(self, b):
        if self.x == 80:
            self.note("a character is written in column 80 (the line wraps)")
        self.cells[self.y][self.x] = (b, self.fg & 15, self.bg & 7)
        self.written.append((self.y, self.x, b, self.fg & 15, self.line))
        if self.x == 80:
            self.newline()
        else:
            self.x += 1

    def emit(self, b):
        if self.dirty:
            if self.bold:
                self.fg |= 8
            if self.blink:
                self.fg |= 16
            if self.reverse:
                self.fg, self.bg = self.bg, self.fg
            self.dirty = False
        if b in (7, 8, 10, 11, 12, 13):
            self.note(f"control byte {b:02X}h")
            return
        if b == 9:
            x = self.x
            if x < 80:
                x += 1
                while x % 8:
                    x += 1
            if x == 80:
                x = 1
            if x == 1:
                self.note("a TAB from column 72 or beyond ends the line")
                self.newline()
            else:
                self.x = x
            return
        self.put(b)

    def literal(self, text):
        self.note(f"escape sequence {text!r} is rejected and shown as text")
        for b in text:
            self.emit(b)

    def next_param(self, cmd):
        body = self.buf[2:]
        if not any(48 <= c <= 57 for c in body):
            return -1
        if body[:1] == b";":
            self.buf = self.buf[:2] + body[1:]
            return 0
        n = 1
        while n < len(body) and 48 <= body[n] <= 57 and n < 3:
            n += 1
        if n == 3:
            self.literal(self.buf + bytes([cmd]))
            self.buf = b""
            return -1
        value = int(body[:n])
        rest = body[n:]
        if rest[:1] == b";":
            rest = rest[1:]
        self.buf = self.buf[:2] + rest
        return value

    def perform(self, cmd):
        seq = self.buf + bytes([cmd])
        self.sequences.append((self.line, seq))
        c = chr(cmd)
        if c in "ABCD":
            n = self.next_param(cmd)
            if n == -1:
                n = 1
            if c == "A":
                self.y = max(1, self.y - n)
            elif c == "B":
                self.y = min(25, self.y + n)
            elif c == "C":
                self.x = min(80, self.x + n)
            else:
                self.x = max(1, self.x - n)
        elif c in "Hf":
            row = max(1, self.next_param(cmd))
            col = max(1, self.next_param(cmd))
            if row <= 25 and col <= 80:
                self.x, self.y = col, row
        elif c == "J":
            n = self.next_param(cmd)
            if n == 2:
                self.clear()
            elif n in (0, 1):
                rows = range(self.y, 26) if n == 0 else range(1, self.y + 1)
                for r in rows:
                    self.cells[r] = [(0x20, GREY, 0) for _ in range(81)]
        elif c == "K":
            for col in range(self.x, 81):
                self.cells[self.y][col] = (0x20, GREY, 0)
        elif c == "m":
            if self.buf == b"\x1b[":
                self.fg, self.bg = 7, 0
                self.bold = self.blink = self.reverse = False
            while True:
                n = self.next_param(cmd)
                if n == 0:
                    self.fg, self.bg = 7, 0
                    self.bold = self.blink = self.reverse = False
                elif n == 1:
                    self.bold = True
                elif n == 5:
                    self.blink = True
                elif n == 7:
                    self.reverse = True
                elif 30 <= n <= 37:
                    self.fg = ANSI_TO_PC[n - 30]
                elif 40 <= n <= 47:
                    self.bg = ANSI_TO_PC[n - 40]
                if n in (1, 5, 7) or 30 <= n <= 47:
                    self.dirty = True
                if n == -1:
                    break
        elif c == "s":
            self.saved = (self.y, self.x)
        elif c == "u":
            if self.saved[0] > -1:
                self.y, self.x = self.saved
            self.saved = (-1, -1)
        self.buf = b""

    def feed(self, b):
        if b != ESC and not self.buf:
            self.emit(b)
        elif b == ESC:
            if not self.buf:
                self.buf = b"\x1b"
            else:
                text, self.buf = self.buf + b"\x1b", b""
                self.literal(text)
        elif self.buf == b"\x1b":
            if b == ord("["):
                self.buf = b"\x1b["
            else:
                text, self.buf = b"\x1b" + bytes([b]), b""
                self.literal(text)
        elif b == ord("["):
            text, self.buf = self.buf + b"[", b""
            self.literal(text)
        elif chr(b) in "ABCDHJKfmsu":
            self.perform(b)
        elif 48 <= b <= 57 or b == ord(";"):
            self.buf += bytes([b])
            if len(self.buf) > 50:
                text, self.buf = self.buf, b""
                self.literal(text)
        else:
            text, self.buf = self.buf + bytes([b]), b""
            self.literal(text)

    def state_is_plain(self):
        return (self.fg == 7 and self.bg == 0 and not self.bold and not self.blink
                and not self.reverse and not self.buf)

    def row_text(self, row):
        return "".join(cp437_char(self.cells[row][c][0]) for c in range(1, 81)).rstrip()

    def row_colours(self, row):
        names = {GREY: ".", WHITE: "W", BROWN: "y", LIGHT_BLUE: "b", YELLOW: "Y"}
        out = []
        for c in range(1, 81):
            ch, fg, _ = self.cells[row][c]
            out.append(" " if ch == 0x20 else names.get(fg, "?"))
        return "".join(out).rstrip()


def split_sequences(line):
    """The line as a list of ('seq', bytes) and ('text', bytes) pieces."""
    out, i = [], 0
    while i < len(line):
        if line[i] == ESC:
            j = i + 2
            while j < len(line) and (48 <= line[j] <= 57 or line[j] == ord(";")):
                j += 1
            out.append(("seq", line[i:j + 1]))
            i = j + 1
        else:
            j = i
            while j < len(line) and line[j] != ESC:
                j += 1
            out.append(("text", line[i:j]))
            i = j
    return out


def visible_span(screen, row, lines_only=None):
    cols = [c for (r, c, b, fg, ln) in screen.written
            if r == row and b != 0x20 and (lines_only is None or ln == lines_only)]
    return (min(cols), max(cols)) if cols else None


def read_page(path, slots, p, name):
    with open(path, "rb") as f:
        data = f.read()
    pieces = data.split(b"\n")
    p.check(len(pieces) == slots, name,
            f"splits into {len(pieces)} line slots on LF, not {slots}")
    pieces = (pieces + [b""] * slots)[:slots]
    p.check(pieces[-1] == b"", name, "the last line slot is not empty")
    return pieces


def draw_page(screen, lines, name):
    """Draws a page as the show does; returns the per-line events."""
    screen.clear()
    screen.written = []
    screen.sequences = []
    screen.events = []
    last = len(lines)
    for n, line in enumerate(lines, start=1):
        screen.line = n
        start_row = screen.y
        for b in line:
            screen.feed(b)
        if screen.buf:
            screen.note("an escape sequence is left unfinished at the end of the line")
        if screen.y != n or start_row != n:
            screen.note(f"line {n} does not stay on row {n}")
        if n != last and len(line) < 80:
            screen.x = 1
            screen.newline()
    return screen.events


def check_lengths(p, name, lines, lengths):
    for n, want in enumerate(lengths, start=1):
        got = len(lines[n - 1])
        if want is None:
            p.check(got == 0, f"{name} line {n}", f"should be empty, has {got} bytes")
        else:
            p.check(got == want, f"{name} line {n}", f"is {got} bytes long, should be {want}")
    for n in range(len(lengths) + 1, len(lines) + 1):
        p.check(len(lines[n - 1]) == 0, f"{name} line {n}", "should be empty")


def check_bytes(p, name, lines, extra_by_line):
    """Printable ASCII everywhere; ESC only inside sequences; other bytes as allowed per line."""
    for n, line in enumerate(lines, start=1):
        allowed = extra_by_line(n)
        for piece_kind, piece in split_sequences(line):
            if piece_kind == "seq":
                continue
            for b in piece:
                if 0x20 <= b <= 0x7E:
                    continue
                p.check(b in allowed, f"{name} line {n}",
                        f"byte {b:02X}h is not allowed here")


def check_sequences(p, name, lines, allowed):
    """Every escape sequence is well formed and one of the allowed kinds."""
    for n, line in enumerate(lines, start=1):
        for kind, piece in split_sequences(line):
            if kind != "seq":
                continue
            ok = piece.startswith(b"\x1b[") and len(piece) >= 3
            p.check(ok and allowed(n, piece), f"{name} line {n}",
                    f"escape sequence {piece!r} is not allowed here")


def check_plain_art(p, name, screen, rows, lo, hi):
    """Rows drawn in light grey on black only, every glyph within columns lo..hi."""
    for (r, c, b, fg, ln) in screen.written:
        if ln in rows and b != 0x20:
            p.check(lo <= c <= hi, f"{name} line {ln}",
                    f"glyph in column {c}, outside columns {lo} to {hi}")
            p.check(fg == GREY, f"{name} line {ln}",
                    f"glyph in column {c} drawn in colour {fg}, not light grey")


def check_no_trailing_blank(p, name, lines, numbers):
    for n in numbers:
        line = lines[n - 1]
        p.check(not line.endswith(b" "), f"{name} line {n}", "ends in a blank")


def check_span(p, name, screen, n, first, last):
    span = visible_span(screen, n, n)
    p.check(span == (first, last), f"{name} line {n}",
            f"visible columns {span}, should be {first} to {last}")


def check_bright_text(p, name, screen, row, first, text):
    """text stands on row from column first, every glyph of it bright white."""
    for i, b in enumerate(text):
        ch, fg, bg = screen.cells[row][first + i]
        p.check(ch == b, f"{name} row {row}",
                f"column {first + i} shows {cp437_char(ch)!r}, expected {chr(b)!r}")
        if b != 0x20:
            p.check(fg == WHITE and bg == 0, f"{name} row {row}",
                    f"column {first + i} is colour {fg} on {bg}, not bright white on black")


def caption_of(line):
    """The text between ESC[1m and the following ESC[0m of a caption line."""
    i = line.rfind(SB)
    j = line.find(SR, i)
    return line[i + len(SB):j] if i >= 0 and j > i else b""


def check_pages(directory, p, screen_out=None):
    pages = {}
    for name in SHOW_ORDER:
        path = os.path.join(directory, name + ".ans")
        if not p.check(os.path.exists(path), name, "file is missing"):
            return None
        pages[name] = read_page(path, SLOTS[name], p, name)

    screen = Screen()
    screen.reset_interpreter()
    rendered = {}
    captions = []
    for name in SHOW_ORDER:
        lines = pages[name]
        events = draw_page(screen, lines, name)
        for (ln, text) in events:
            p.check(False, f"{name} line {ln}", text)
        p.check(not events, name, "draws without wrapping, scrolling or rejected sequences")
        for n, line in enumerate(lines, start=1):
            p.check(len(line) <= 78, f"{name} line {n}", f"is {len(line)} bytes, over 78")
        p.check(screen.state_is_plain(), name,
                "leaves the interpreter in another state than light grey on black, "
                f"bold off, nothing pending (fg {screen.fg}, bg {screen.bg}, bold {screen.bold})")
        last_row = 25 if SLOTS[name] == 25 else 15
        p.check((screen.x, screen.y) == (1, last_row), name,
                f"leaves the cursor at {(screen.x, screen.y)}, not column 1 of row {last_row}")
        rendered[name] = [(screen.row_text(r), screen.row_colours(r)) for r in range(1, 26)]
        check_page_rules(p, name, lines, screen, captions)

    # The framed cards share their frame lines string for string.
    frame_text = {}
    for card, use in FRAME_USE.items():
        for n, piece in use.items():
            line = pages[card][n - 1]
            if piece in frame_text:
                p.check(line == frame_text[piece], f"{card} line {n}",
                        f"differs from the {piece} frame line used elsewhere")
            else:
                frame_text[piece] = line
    for piece, (length, first, last) in FRAME.items():
        line = frame_text.get(piece, b"")
        p.check(len(line) == length and ESC not in line, f"frame {piece}",
                f"should be {length} bytes without escape sequences")
        stripped = line.rstrip(b" ")
        p.check(len(line) - len(line.lstrip(b" ")) == first - 1 and len(stripped) == last,
                f"frame {piece}", f"should show from column {first} to {last}")
    lower = frame_text.get("lower corners", b"")
    want = lower[:33] + SB + b"  " + captions[2] + SR + lower[42:] if len(captions) > 2 else None
    p.check(pages["title-card-3"][11] == want, "title-card-3 line 12",
            "is not the lower corners with ESC[1m, two blanks, the caption and ESC[0m set into "
            "columns 34 to 42")
    # The captions read as one lower-case phrase; the first and the last end in two full stops.
    p.check(len(captions) == 4, "captions", "four captions expected")
    if len(captions) == 4:
        for i, (cap, size) in enumerate(zip(captions, (15, 7, 7, 12)), start=1):
            p.check(len(cap) == size, f"caption {i}", f"is {len(cap)} characters, not {size}")
            p.check(cap == cap.lower() and all(0x20 <= b <= 0x7E for b in cap), f"caption {i}",
                    "is not plain lower-case text")
            p.check(cap[:1] != b" " and cap[-1:] != b" ", f"caption {i}",
                    "begins or ends with a blank")
        p.check(captions[0].endswith(b"..") and captions[3].endswith(b".."), "captions",
                "the first and the last caption must end in two full stops")
        p.check(not captions[1].endswith(b".") and not captions[2].endswith(b"."), "captions",
                "only the first and the last caption end in full stops")
    if screen_out is not None:
        screen_out.update(rendered)
    return captions


def check_page_rules(p, name, lines, screen, captions):
    if name == "logo-page":
        check_lengths(p, name, lines, LOGO_LENGTHS)
        check_bytes(p, name, lines, lambda n: {0xF8} if n == 13 else set())
        p.check(0xF8 in lines[12], name + " line 13", "holds no signature mark with F8h")
        check_sequences(p, name, lines, lambda n, s: n == 22)
        check_plain_art(p, name, screen, range(1, 22), 2, 76)
        check_no_trailing_blank(p, name, lines, range(1, 22))
        credit = SB + b"   " + SR + b"\x1b[24C" + SB + CREDIT + SR
        p.check(lines[21] == credit, name + " line 22",
                "is not ESC[1m, three blanks, ESC[0m, ESC[24C, ESC[1m, the credit, ESC[0m")
        check_bright_text(p, name, screen, 22, 28, CREDIT)
    elif name == "title-card-1":
        check_lengths(p, name, lines, [4] + [None] * 9 + [37])
        p.check(lines[0] == SR, name + " line 1", "is not ESC[0m alone")
        cap = caption_of(lines[10])
        p.check(lines[10] == SB + b" " + SR + b"\x1b[29C" + SB + cap + SR, name + " line 11",
                "is not ESC[1m, a blank, ESC[0m, ESC[29C, ESC[1m, the caption, ESC[0m")
        check_bright_text(p, name, screen, 11, 31, cap)
        check_bytes(p, name, lines, lambda n: set())
        captions.append(cap)
    elif name in ("title-card-2", "title-card-3", "title-card-4"):
        lengths = {"title-card-2": CARD2_LENGTHS, "title-card-3": CARD3_LENGTHS,
                   "title-card-4": CARD4_LENGTHS}[name]
        check_lengths(p, name, lines, lengths)
        sig_line = 10 if name == "title-card-3" else 9
        check_bytes(p, name, lines, lambda n: {0xF8} if n == sig_line else set())
        p.check(0xF8 in lines[sig_line - 1], f"{name} line {sig_line}",
                "holds no signature mark with F8h")
        if name != "title-card-3":
            first_word = lines[8].lstrip(b" ").split(b" ")[0]
            p.check(0xF8 in first_word, f"{name} line 9",
                    "does not open with the signature mark")
        cap_line = 12 if name == "title-card-3" else 11
        check_sequences(p, name, lines,
                        lambda n, s: (n == cap_line and s in (SB, SR))
                        or (name == "title-card-3" and n == 14))
        art_rows = [n for n in range(1, 14) if n != cap_line]
        check_plain_art(p, name, screen, art_rows, 1, 79)
        check_no_trailing_blank(p, name, lines, art_rows)
        cap = caption_of(lines[cap_line - 1])
        if name == "title-card-3":
            p.check(cap.startswith(b"  "), f"{name} line 12",
                    "the bright stretch should begin with two blanks before the caption")
            cap = cap[2:]
        captions.append(cap)
        if name == "title-card-3":
            check_bright_text(p, name, screen, 12, 34, b"  " + cap)
            p.check(lines[13] == b"\x1b[78C" + SB + b" " + SR, name + " line 14",
                    "is not ESC[78C, ESC[1m, a blank, ESC[0m")
        else:
            first = 36 if name == "title-card-2" else 34
            line = lines[10]
            p.check(line.count(SB) == 1 and line.count(SR) == 1, f"{name} line 11",
                    "should hold one ESC[1m and one ESC[0m")
            check_bright_text(p, name, screen, 11, first, cap)
            others = [(c, b) for (r, c, b, fg, ln) in screen.written
                      if ln == 11 and b != 0x20 and not first <= c < first + len(cap)]
            p.check([c for c, b in others] == [22, 58], f"{name} line 11",
                    f"should show only the side bars in columns 22 and 58 besides the caption, "
                    f"shows glyphs in columns {[c for c, b in others]}")
            if others:
                frame_bars = [b for c, b in others]
                p.check(frame_bars[0] != 0x20, f"{name} line 11", "side bar missing")
        # The lettering band (lines 5 to 9) spans most of the screen's width.
        spans = [visible_span(screen, n, n) for n in range(5, 10)]
        p.check(all(spans), name, "a line of the lettering band (lines 5 to 9) is blank")
        if all(spans):
            width = max(b for a, b in spans) - min(a for a, b in spans) + 1
            p.check(width >= 60, name, f"the lettering band is only {width} columns wide")
    elif name == "opening-picture":
        check_lengths(p, name, lines, OPENING_LENGTHS)
        check_bytes(p, name, lines, lambda n: {0xD0} if n == 5 else set())
        p.check(lines[4].count(0xD0) == 1, name + " line 5", "should hold exactly one D0h")
        check_sequences(p, name, lines, lambda n, s: False)
        check_plain_art(p, name, screen, range(4, 15), 2, 60)
        check_no_trailing_blank(p, name, lines, range(4, 15))
    elif name == "notes-picture":
        check_notes(p, name, lines, screen)
    elif name == "final-page":
        check_lengths(p, name, lines, FINAL_LENGTHS)
        check_bytes(p, name, lines, lambda n: {0xD0, 0xD2, 0xCF, 0xFD, 0x09})
        for b in (0xD0, 0xD2, 0xCF, 0xFD):
            p.check(any(b in line for line in lines), name, f"uses no {b:02X}h")
        for n, line in enumerate(lines, start=1):
            lead = len(line) - len(line.lstrip(b"\t"))
            want = FINAL_TABS.get(n, 0)
            p.check(lead == want, f"{name} line {n}", f"begins with {lead} TABs, not {want}")
            p.check(b"\t" not in line[lead:], f"{name} line {n}",
                    "has a TAB that is not leading indentation")
            if want:
                column = {5: 40, 4: 32, 1: 8}[want]
                glyphs = [c for (r, c, b, fg, ln) in screen.written if ln == n]
                p.check(glyphs and glyphs[0] == column, f"{name} line {n}",
                        f"the byte after the TABs lands in column {glyphs[:1]}, not {column}")
        check_sequences(p, name, lines, lambda n, s: False)
        check_plain_art(p, name, screen, range(1, 24), 1, 79)
        check_no_trailing_blank(p, name, lines, range(1, 24))


def check_notes(p, name, lines, screen):
    check_lengths(p, name, lines, NOTES_LENGTHS)
    check_bytes(p, name, lines, lambda n: {0x0E, 0xF8, 0xD0, 0xD2, 0xFD})
    for b in (0xD0, 0xD2, 0xFD, 0x0E, 0xF8):
        p.check(any(b in line for line in lines), name, f"uses no {b:02X}h")

    def allowed(n, s):
        if s.endswith(b"m"):
            return s[2:-1] in SGR_ALLOWED
        if s.endswith(b"C"):
            digits = s[2:-1]
            return digits.isdigit() and 4 <= int(digits) <= 12 and digits[:1] != b"0"
        return False
    check_sequences(p, name, lines, allowed)
    for n in (1, 4, 5, 6, 7, 8, 9, 10):
        p.check(lines[n - 1].startswith(SR), f"{name} line {n}", "does not begin with ESC[0m")
    for n in (11, 12, 13):
        p.check(lines[n - 1].startswith(b"\x1b[37m"), f"{name} line {n}",
                "does not begin with ESC[37m")
    p.check(lines[13] == b"\x1b[37m", name + " line 14", "is not ESC[37m alone")
    # No blank is drawn in front of the first glyph: indentation is a cursor move.
    for n in range(1, 14):
        text = b"".join(piece for kind, piece in split_sequences(lines[n - 1]) if kind == "text")
        p.check(not text.startswith(b" "), f"{name} line {n}",
                "indents with blanks instead of a cursor move")
    # Every ESC[1;34m is a note: followed by 0Eh or F8h.
    for n, line in enumerate(lines, start=1):
        i = line.find(b"\x1b[1;34m")
        while i >= 0:
            nxt = line[i + 7:i + 8]
            p.check(nxt in (b"\x0e", b"\xf8"), f"{name} line {n}",
                    "ESC[1;34m is not followed by a note glyph")
            i = line.find(b"\x1b[1;34m", i + 1)
    p.check(lines[6].count(SB + b"-" + SR) == 1 and lines[6].count(SB) == 1, name + " line 7",
            "should hold one bright dash (ESC[1m, '-', ESC[0m) and no other ESC[1m")
    p.check(all(SB not in lines[n - 1] for n in range(1, 15) if n != 7), name,
            "ESC[1m is used outside the bright dash of line 7")
    notes = {}
    figure = {}
    colours = set()
    for (r, c, b, fg, ln) in screen.written:
        if b == 0x20:
            continue
        p.check(1 <= r <= 13 and 2 <= c <= 41, f"{name} line {ln}",
                f"glyph at row {r}, column {c}, outside rows 1-13, columns 2-41")
        if fg == LIGHT_BLUE:
            p.check(b in (0x0E, 0xF8), f"{name} line {ln}", "a light-blue glyph is not a note")
            notes.setdefault(ln, []).append(c)
        else:
            p.check(b not in (0x0E, 0xF8), f"{name} line {ln}",
                    f"note glyph {b:02X}h is not light blue")
            p.check(fg in (GREY, BROWN) or (fg == WHITE and b == ord("-") and ln == 7),
                    f"{name} line {ln}", f"glyph drawn in colour {fg}")
            colours.add(fg)
            if fg != WHITE:
                figure.setdefault(ln, []).append(c)
    p.check(sorted(notes) == [4, 6, 7, 8, 9], name,
            f"notes stand in lines {sorted(notes)}, not in lines 4 and 6 to 9")
    for ln, cols in notes.items():
        p.check(min(cols) > max(figure.get(ln, [0])), f"{name} line {ln}",
                "a note is not to the right of the figure")
    p.check(BROWN in colours and GREY in colours, name,
            "the figure should be partly brown and partly light grey")


NARRATE, SAY, CONT, RULE, TALLY = "narrate", "say", "continued", "rule", "tally"
# The 35 lines: kind, length, and for dialogue the speaker (1 to 4).
STORY = [
    (NARRATE, 65, None), (NARRATE, 61, None), (NARRATE, 60, None), (NARRATE, 7, None),
    (SAY, 32, 1), (SAY, 76, 2), (CONT, 20, 2), (SAY, 76, 3), (CONT, 23, 3),
    (NARRATE, 70, None), (NARRATE, 26, None), (SAY, 31, 1),
    (NARRATE, 75, None), (NARRATE, 74, None), (NARRATE, 16, None),
    (SAY, 33, 1), (SAY, 65, 3),
    (SAY, 44, 2), (SAY, 75, 1), (CONT, 17, 1), (SAY, 71, 2), (CONT, 37, 2),
    (NARRATE, 56, None), (SAY, 48, 1), (NARRATE, 74, None), (NARRATE, 30, None), (SAY, 48, 4),
    (NARRATE, 41, None),
    (NARRATE, 51, None), (RULE, 57, None),
    (TALLY, 12, "8"), (TALLY, 12, "4"), (TALLY, 12, "4"), (TALLY, 12, "2"), (TALLY, 12, "1"),
]
NAME_SIZES = {1: 6, 2: 5, 3: 8, 4: 7}


def check_story(directory, p):
    path = os.path.join(directory, "story-lines.txt")
    if not p.check(os.path.exists(path), "story-lines.txt", "file is missing"):
        return None
    with open(path, "rb") as f:
        data = f.read()
    pieces = data.split(b"\n")
    p.check(len(pieces) == 36 and pieces[-1] == b"", "story-lines.txt",
            f"should be 35 LF-ended lines, splits into {len(pieces)} pieces")
    lines = (pieces + [b""] * 36)[:35]
    names = {}
    tally_names = []
    for i, ((kind, size, who), line) in enumerate(zip(STORY, lines), start=1):
        where = f"story line {i} ({kind})"
        p.check(len(line) == size, where, f"is {len(line)} characters, should be {size}")
        if kind == RULE:
            p.check(line == b"\xc4" * 57, where, "should be 57 bytes of C4h")
            continue
        p.check(all(0x20 <= b <= 0x7E for b in line), where, "is not plain printable ASCII")
        p.check(not line.endswith(b" "), where, "ends in a blank")
        if kind == NARRATE:
            p.check(line[:1] != b" ", where, "narration should not begin with a blank")
        elif kind == SAY:
            field, colon, gap = line[:8], line[8:9], line[9:10]
            name = field.lstrip(b" ")
            p.check(colon == b":" and gap == b" " and line[10:11] not in (b" ", b""), where,
                    "needs the colon in column 9, a blank, and the speech from column 11")
            p.check(name.isalpha() and len(name) == NAME_SIZES[who], where,
                    f"speaker {who}'s name should be {NAME_SIZES[who]} letters, "
                    f"right-aligned in columns 1 to 8, is {name!r}")
            p.check(names.setdefault(who, name) == name, where,
                    f"speaker {who} is called {names[who]!r} elsewhere, {name!r} here")
        elif kind == CONT:
            p.check(line[:10] == b" " * 10 and line[10:11] != b" ", where,
                    "a continuation begins with exactly 10 blanks")
            p.check(STORY[i - 2][2] == who and STORY[i - 2][0] == SAY, where,
                    "does not follow its speaker's first line")
        elif kind == TALLY:
            name = line[:8].rstrip(b" ")
            p.check(line[8:12] == b":  " + who.encode(), where,
                    f"should be a name in columns 1-8, ':' in 9, two blanks, the count {who}")
            p.check(name.isalpha() and line[:len(name)] == name, where,
                    "the name should be left-aligned letters")
            tally_names.append(name)
    if len(tally_names) == 5 and len(names) == 4:
        want = [names[1].lower(), None, None, names[2].lower(), names[3]]
        for row, (got, exp) in enumerate(zip(tally_names, want), start=11):
            if exp is not None:
                p.check(got == exp, f"tally row {row}", f"shows {got!r}, should be {exp!r}")
        p.check(len(tally_names[1]) == 7 and len(tally_names[2]) == 3, "tally rows 12-13",
                "the two other members should have names of 7 and 3 letters")
        spoken = set(names.values()) | {n.lower() for n in names.values()}
        p.check(tally_names[1] not in spoken and tally_names[2] not in spoken, "tally rows 12-13",
                "the two other members must not be speakers of the story")
        p.check(names[3] in lines[1], "story line 2", "should name the third hero")
        p.check(len(set(names.values())) == 4, "speakers", "the four speakers need four names")
    p.check(lines[3].endswith(b"."), "story line 4", "the island's name ends the sentence")
    return lines, names, tally_names


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--dir", default=DEFAULT_DIR)
    ap.add_argument("--preview", metavar="NAME")
    ap.add_argument("--colours", action="store_true",
                    help="with --preview, add a colour map (. grey, W white, y brown, b blue)")
    ap.add_argument("--story", action="store_true")
    args = ap.parse_args()
    sys.stdout.reconfigure(encoding="utf-8")

    p = Problems()
    rendered = {}
    captions = check_pages(args.dir, p, rendered)
    story = check_story(args.dir, p)

    if args.preview:
        names = SHOW_ORDER if args.preview == "all" else [args.preview]
        for name in names:
            rows = rendered.get(name)
            if rows is None:
                print(f"no page {name!r}")
                return 2
            used = SLOTS[name] if name.endswith("picture") else 25
            print(f"---- {name} " + "-" * (64 - len(name)))
            print("     " + "".join(str(c // 10 % 10) if c % 10 == 0 else " "
                                    for c in range(1, 81)))
            for r in range(1, used + 1):
                print(f"{r:3}| {rows[r - 1][0]}")
            if args.colours:
                for r in range(1, used + 1):
                    print(f"{r:3}: {rows[r - 1][1]}")
        return 0
    if args.story and story:
        for line in story[0]:
            print(line.decode("cp437"))
        return 0

    if captions:
        print("title:", " ".join(c.decode() for c in captions))
    if story:
        print("speakers:", ", ".join(n.decode() for n in story[1].values()))
        print("tally:", ", ".join(n.decode() for n in story[2]))
    print(f"{p.passed} checks passed, {len(p.items)} failed")
    for item in p.items:
        print("  FAIL", item)
    return 1 if p.items else 0


if __name__ == "__main__":
    sys.exit(main())
