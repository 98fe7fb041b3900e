#!/usr/bin/env python3
"""Writes the fuzz targets' seed files into corpus/<target>/ (kept in git; run again after a
change here). Regression cases found by fuzzing sit beside them as crash-<what>, oom-<what> or timeout-<what> files."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def qpl():
    put("fuzz_qpl", "crlf", "/music/a.mp3\r\n/music/b.wav\r\n")
    put("fuzz_qpl", "mixed", "a.mid\nb.mid\rc.mid\r\n\r\nd.mid")
    put("fuzz_qpl", "latin1", b"/music/caf\xe9.mp3\r\nhttp://radio/stream\r\n")
    put("fuzz_qpl", "zero", b"/a.mp3\r\n/b\x00.mp3\r\n")


def wpl():
    put("fuzz_wpl", "wellformed", """<?wpl version="1.0"?>
<smil><head><title>List</title></head><body><seq>
<media src="a.mp3"/>
<media src="..\\b &amp; c.wav" tid="{1}"/>
<media src="/abs/&#1041;.mid"/>
<media src="http://host/x.mp3"/>
<media/>
</seq></body></smil>
""")
    put("fuzz_wpl", "broken", """<smil><body><seq>
<media src="one.mp3">
<media src="two &amp;&#x41;.mp3"/>
<media src="three.mp3
</seq>
""")
    put("fuzz_wpl", "entities", """<!DOCTYPE smil [<!ENTITY d "/music">]>
<smil><media src="&d;/a.mp3"/><media src="&#10;x"/></smil>
""")


def profile():
    put("fuzz_profile", "settings", "[Form]\r\nTop=10\r\nLeft=-20\r\nTransparent=200\r\n"
        "[Init]\r\nRepeat=1\r\nRandom=0\r\nSavePlayList=1\r\nHidePl=0\r\nEngLang=0\r\n"
        "LastFile=/music/a.mp3\r\n[Color]\r\nTheme=/opt/qarn/thems/blue/\r\n")
    put("fuzz_profile", "odd", "; note\n [ init ] \n repeat = 0x1\nRandom=$ff\nTop= -5 \n"
        "[Form]\nTop=99999999999\n[init]\nHidePl=\n\rbare line\r")
    put("fuzz_profile", "scheme", "[Main]\nColor=$00FF00\nFont=Arial\n[Play]\nLeft=10\nTop=20\n")
    put("fuzz_profile", "bytes", b"[Init]\nLastFile=/m\xe9/\x00x.mp3\n[Color]\nTheme=\xff\n")


def forward():
    def record(text, marker=0xF0F0F0F0, extra=1):
        return struct.pack("<II", marker, len(text) + extra) + text + b"\0"
    put("fuzz_forward", "play", record(b"-play"))
    put("fuzz_forward", "path", record(b'"/music/a b.mp3"'))
    put("fuzz_forward", "list", record(b'"/music/list.qpl"'))
    put("fuzz_forward", "empty", record(b""))
    put("fuzz_forward", "wrong-marker", record(b"-next", marker=0x12345678))
    put("fuzz_forward", "short", record(b"-last")[:9])
    put("fuzz_forward", "args", b"-play\0rel/../a.mp3\0/x/./y//z\0/home/user")


def midi():
    def vlq(n):
        out = [n & 0x7F]
        n >>= 7
        while n:
            out.append(0x80 | (n & 0x7F))
            n >>= 7
        return bytes(reversed(out))

    def track(events):
        return b"MTrk" + struct.pack(">I", len(events)) + events

    def smf(division, tracks, fmt=1):
        return b"MThd" + struct.pack(">IHHH", 6, fmt, len(tracks), division) + b"".join(
            track(t) for t in tracks)

    tempo = vlq(0) + b"\xff\x51\x03\x07\xa1\x20"  # 120 bpm
    slow = vlq(480) + b"\xff\x51\x03\x0f\x42\x40"  # then 60 bpm
    end = vlq(0) + b"\xff\x2f\x00"
    notes = (vlq(0) + b"\x90\x3c\x40" + vlq(96) + b"\x3e\x40" + vlq(96) + b"\x80\x3c\x00" +
             vlq(0) + b"\xc0\x05" + vlq(0) + b"\xf0\x03\x7e\x09\xf7" + vlq(200) + b"\xe0\x00\x40")
    song = smf(96, [tempo + slow + end, notes + end])
    put("fuzz_midi", "two-tracks", song)
    put("fuzz_midi", "format0", smf(480, [tempo + notes + end], fmt=0))
    data = b"data" + struct.pack("<I", len(song)) + song
    put("fuzz_midi", "rmid", b"RIFF" + struct.pack("<I", 4 + len(data)) + b"RMID" + data)
    put("fuzz_midi", "smpte", smf(0xE728, [notes + end]))


def cd_toc():
    def toc(first, starts, probes):
        out = bytes([first - 1, len(starts) - 2])
        out += b"".join(struct.pack("<i", s) for s in starts)
        out += b"".join(struct.pack("<iIi", *p) for p in probes)
        return out
    put("fuzz_cd_toc", "three-tracks", toc(1, [0, 15000, 30000, 52000],
                                           [(0, 0x00000001, 1), (20000, 0x05021002, 3),
                                            (99999, 0xFFFFFFFF, -1)]))
    put("fuzz_cd_toc", "pregap", toc(5, [-150, 1000, 1000, 270000],
                                     [(-5, 0x00003B06, 7), (500, 0x4A3B0205, 0)]))


def calc():
    put("fuzz_calc", "sum", "\x001.5+2\n3*4\n  1,5E-3 / 0\n")
    put("fuzz_calc", "comma", "\x011,5-2,25\n-3E40*1e30\n1e-45/3\n")
    put("fuzz_calc", "bad", "\x02x+1\n1+\n+\n1/0\n0/0\n٫5+1")
    put("fuzz_calc", "double", b"\x00\x00\x00\x00\x00\x00\x00\xf0\x7f")


def help_text():
    put("fuzz_help", "english", "   Qarn player\r\nPress Play.\r\n")
    put("fuzz_help", "bom-russian", "\ufeffПомощь\rстрока\n")
    put("fuzz_help", "bytes", b"a\xff\xfe\r\r\n\x00b\xc3")


def notes():
    # Four leading bytes choose the line length shown and an edit; the file follows.
    head = bytes([6, 9, 3, 2])
    put("fuzz_notes", "utf8-lines", head + "first line\r\nsecond\rthird\nlast".encode())
    put("fuzz_notes", "utf8-bom", head + "\ufeffПривет, мир 😀 long line of text".encode())
    put("fuzz_notes", "utf16le", head + "\ufeffHello\r\n😀 x".encode("utf-16-le"))
    put("fuzz_notes", "utf16be-odd", head + "\ufeffAB\r\n".encode("utf-16-be") + b"\xd8")
    put("fuzz_notes", "bytes", head + b"a\xff\xfe\x00\xe2\x80\xa8b\xef\x9c\x80\xc3")


def le(fmt, *v):
    return struct.pack("<" + fmt, *v)


def hatch(i, n, w, h):
    """The i-th of n points of a line hatching a w x h picture, as the tests' fixtures draw it."""
    rows = max(1, n // 100)
    row = h * (i // 100) // rows
    return w * (i % 100) // 100, row + (i % 2) * max(1, h // rows // 2)


def emf(w, h, lines=0):
    body = le("IIiiii", 43, 24, w // 10, h // 10, w * 9 // 10, h * 9 // 10)
    for i in range(lines):
        body += le("IIii", 54, 16, *hatch(i, lines, w, h))  # line to
    body += le("IIIII", 14, 20, 0, 16, 20)
    total = 88 + len(body)
    head = le("II", 1, 88) + le("iiii", 0, 0, w - 1, h - 1)
    head += le("iiii", 0, 0, w * 2645 // 100, h * 2645 // 100)
    head += le("IIIIHH", 0x464D4520, 0x10000, total, 3 + lines, 1, 0)
    head += le("IIIiiii", 0, 0, 0, 1024, 768, 271, 203)
    return head + body


def placeable(w, h, objects, largest, records):
    words = (18 + len(records)) // 2
    header = le("HHHIHIH", 1, 9, 0x0300, words, objects, largest, 0)
    placeable = le("IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, w, h, 96, 0)
    s = 0
    for i in range(0, 20, 2):
        s ^= struct.unpack_from("<H", placeable, i)[0]
    return placeable + le("H", s) + header + records


def wmf(w, h):
    records = le("IHHH", 5, 0x020B, 0, 0) + le("IHHH", 5, 0x020C, h, w)
    records += le("IHHHHH", 7, 0x041B, h * 9 // 10, w * 9 // 10, 5, 5)
    records += le("IHHhhI", 8, 0x02FA, 0, 1, 0, 0) + le("IHH", 4, 0x012D, 0)  # pen, select
    records += le("IH", 3, 0)
    return placeable(w, h, 1, 7, records)


def wmf_lines(w, h, lines):
    records = le("IHHH", 5, 0x020B, 0, 0) + le("IHHH", 5, 0x020C, h, w)
    records += le("IHHHHH", 7, 0x041B, h * 9 // 10, w * 9 // 10, 5, 5)
    for i in range(lines):
        x, y = hatch(i, lines, w, h)
        records += le("IHhh", 5, 0x0213, y, x)  # line to
    records += le("IH", 3, 0)
    return placeable(w, h, 0, 7, records)


def wmf_text(face, charset, text):
    """A font of the face and character set, selected, and the text written in 8-bit bytes."""
    records = le("IHHH", 5, 0x020B, 0, 0) + le("IHHH", 5, 0x020C, 100, 200)
    name = face[:31].ljust(32, b"\0")
    records += le("IHhhhhh", 28, 0x02FB, -40, 0, 0, 0, 400)
    records += bytes([0, 0, 0, charset, 0, 0, 0, 0]) + name
    records += le("IHH", 4, 0x012D, 0)  # select object 0
    padded = text + b"\0" * (len(text) % 2)
    words = 3 + 1 + len(padded) // 2 + 2
    records += le("IHH", words, 0x0521, len(text)) + padded + le("hh", 50, 10)  # text out
    records += le("IH", 3, 0)
    return placeable(200, 100, 1, max(words, 28), records)


def pictures():
    # BMP: 4 x 2, 24 bits, bottom-up.
    pixels = (b"\x00\x00\xff" * 4) * 2
    info = le("IiiHHIIiiII", 40, 4, 2, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    bmp = b"BM" + le("IHHI", 14 + len(info) + len(pixels), 0, 0, 54) + info + pixels
    put("fuzz_picture", "bmp", b"\x00" + bmp)
    # 8 bits with a palette, run-length coded.
    rle = b"\x04\x01\x00\x00\x02\x00\x00\x00\x00\x01"
    info8 = le("IiiHHIIiiII", 40, 4, 2, 1, 8, 1, len(rle), 0, 0, 2, 0)
    pal = b"\x00\x00\x00\x00\xff\xff\xff\x00"
    put("fuzz_picture", "bmp-rle8",
        b"\x00BM" + le("IHHI", 14 + 40 + 8 + len(rle), 0, 0, 62) + info8 + pal + rle)
    # ICO: one 2 x 2 image, 32 bits, with its AND mask.
    dib = le("IiiHHIIiiII", 40, 2, 4, 1, 32, 0, 0, 0, 0, 0, 0) + b"\x10\x20\x30\xff" * 4
    dib += b"\x00\x00\x00\x00" * 2
    ico = le("HHH", 0, 1, 1) + le("BBBBHHII", 2, 2, 0, 0, 1, 32, len(dib), 22) + dib
    put("fuzz_picture", "ico", b"\x01" + ico)
    # The smallest baseline JPEG header start; the fuzzer grows the rest.
    put("fuzz_picture", "jpeg-head", b"\x02\xff\xd8\xff\xdb\x00\x43\x00" + bytes(range(64)) +
        b"\xff\xc0\x00\x0b\x08\x00\x02\x00\x02\x01\x01\x11\x00\xff\xd9")
    put("fuzz_metafile", "emf", b"\x00" + emf(100, 50))
    put("fuzz_metafile", "wmf", b"\x01" + wmf(100, 50))
    # Many records, and text in 8-bit bytes in a Russian and in the Symbol character set.
    put("fuzz_metafile", "emf-many-lines", b"\x00" + emf(1000, 800, 2000))
    put("fuzz_metafile", "wmf-many-lines", b"\x01" + wmf_lines(1000, 800, 2000))
    put("fuzz_metafile", "wmf-8-bit-face-and-text",
        b"\x01" + wmf_text(b"\xc0rial", 204, b"\xcf\xf0\xe8\xe2\xe5\xf2"))
    put("fuzz_metafile", "wmf-symbol-font-text",
        b"\x01" + wmf_text(b"Symbol", 2, b"a<b&\xb0\xe5 p\x01"))


if __name__ == "__main__":
    qpl()
    wpl()
    profile()
    forward()
    midi()
    cd_toc()
    calc()
    help_text()
    notes()
    pictures()
