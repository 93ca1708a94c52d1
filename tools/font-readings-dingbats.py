#!/usr/bin/env python3
"""Writes tools/font-readings-dingbats.pdf, the generated input of
tools/check-font-readings.sh: one page showing the codes 21 22 in each of a
set of simple fonts without /ToUnicode, whose /Differences name the first
two dingbats (/a1 /a2) there.

Dingbat fonts, which read those codes as U+2701 U+2702:
  - not embedded, by the names ZapfDingbats goes by: D050000L,
    ABCDEF+D050000L, zapfdingbats, ZAPFDINGBATS, ABCDEF+zapfdingbats,
    ITC Zapf Dingbats, itczapfdingbats;
  - embedded under another base font name, by their own Type 1 program: one
    whose FontName is D050000L, one whose FamilyName is ITC Zapf Dingbats;
    both hold only dingbat glyphs;
  - URW's D050000L itself as producers store it, under other base font
    names: its .pfb file whole, segment heads and all (the first byte of its
    text segment's length is "("), unfiltered and under FlateDecode, and its
    .t1 file under FlateDecode with /Length1, /Length2 and /Length3.
Fonts that read nothing there: Helvetica, "abcdef+D050000L" and
"ABCDE+D050000L" (no subset prefix), a Type 3 font naming its glyphs
/a0 /a1 /a2, an embedded program of another name with Latin glyphs, and two
such programs that name the dingbat font only in comments or in strings.

The other embedded programs are small Type 1 fonts made here: their clear
text names the font, and the encrypted part holds charstrings that draw
nothing but set a width. URW's files are read from where fonts-urw-base35
installs them (scripts/setup.sh installs it). Everything is written in a
fixed order with fixed bytes, so the file is the same on every run with the
same URW files.

  python3 tools/font-readings-dingbats.py      (writes the PDF beside itself)
"""
import os
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "font-readings-dingbats.pdf")
URW_PFB = "/usr/share/fonts/X11/Type1/D050000L.pfb"
URW_T1 = "/usr/share/fonts/type1/urw-base35/D050000L.t1"


def encrypt(data, r, lead=b"\0\0\0\0"):
    """Type 1 encryption (eexec with r 55665, charstrings with 4330)."""
    out = bytearray()
    for p in lead + data:
        c = p ^ (r >> 8)
        out.append(c)
        r = ((c + r) * 52845 + 22719) & 0xFFFF
    return bytes(out)


def number(v):
    """A charstring number from -107 to 1131."""
    if -107 <= v <= 107:
        return bytes([v + 139])
    v -= 108
    return bytes([247 + (v >> 8), v & 0xFF])


def type1_program(font_name, family_name, glyphs, lead=""):
    """A Type 1 program of the glyphs (name, width): each only sets its
    width (hsbw, endchar), with the lead text after its first line. Answers
    the data and its Length1/2/3."""
    clear = ("%%!PS-AdobeFont-1.0: %s 001.000\n" % font_name + lead +
             "11 dict begin\n"
             "/FontInfo 2 dict dup begin\n/FamilyName (%s) readonly def\nend readonly def\n"
             "/FontName /%s def\n/PaintType 0 def\n/FontType 1 def\n"
             "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n"
             "/FontBBox {0 0 1000 1000} readonly def\n"
             "/Encoding StandardEncoding def\n"
             "currentfile eexec\n" % (family_name, font_name)).encode()
    private = (b"dup /Private 8 dict dup begin\n"
               b"/RD{string currentfile exch readstring pop}executeonly def\n"
               b"/ND{noaccess def}executeonly def\n/NP{noaccess put}executeonly def\n"
               b"/lenIV 4 def\n/password 5839 def\n/MinFeature {16 16} def\n"
               b"/BlueValues [] def\n"
               b"2 index /CharStrings %d dict dup begin\n" % len(glyphs))
    for name, width in glyphs:
        cs = encrypt(number(0) + number(width) + bytes([13, 14]), 4330)
        private += b"/%s %d RD " % (name.encode(), len(cs)) + cs + b" ND\n"
    private += (b"end\nend\nreadonly put\nnoaccess put\n"
                b"dup /FontName get exch definefont pop\nmark currentfile closefile\n")
    binary = encrypt(private, 55665)
    trailer = (b"0" * 64 + b"\n") * 8 + b"cleartomark\n"
    return clear + binary + trailer, (len(clear), len(binary), len(trailer))


def pfb_lengths(data):
    """The lengths of a PFB file's text, binary and text segments."""
    lengths, at = [], 0
    while data[at] == 0x80 and data[at + 1] in (1, 2):
        n = int.from_bytes(data[at + 2:at + 6], "little")
        lengths.append(n)
        at += 6 + n
    assert len(lengths) == 3, "%s: not three segments" % URW_PFB
    return tuple(lengths)


def t1_lengths(data):
    """The lengths of a .t1 file's clear text (to the line end after
    eexec), encrypted part and trailer (the zeros and cleartomark)."""
    clear = data.index(b"eexec") + 5
    while data[clear:clear + 1] in (b"\r", b"\n"):
        clear += 1
    trailer = data.index(b"0" * 64, clear)
    return clear, trailer - clear, len(data) - trailer


class Pdf:
    def __init__(self):
        self.objects = []

    def add(self, body):
        self.objects.append(body)
        return len(self.objects)

    def stream(self, entries, data, compress=True):
        if compress:
            data = zlib.compress(data, 9)
            entries = "/Filter /FlateDecode " + entries
        return self.add(b"<< " + entries.encode() + b"/Length %d >>\nstream\n" % len(data) +
                        data + b"\nendstream")

    def write(self, path, root):
        out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
        offsets = []
        for number, body in enumerate(self.objects, 1):
            offsets.append(len(out))
            out += b"%d 0 obj\n" % number + (body if isinstance(body, bytes) else body.encode())
            out += b"\nendobj\n"
        xref = len(out)
        out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(self.objects) + 1)
        for offset in offsets:
            out += b"%010d 00000 n \n" % offset
        out += (b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n"
                % (len(self.objects) + 1, root, xref))
        with open(path, "wb") as f:
            f.write(out)


DINGBATS = "/Encoding << /Type /Encoding /Differences [33 /a1 /a2] >>"
WIDTHS = "/FirstChar 33 /LastChar 34 /Widths [974 961]"


def main():
    pdf = Pdf()
    fonts = []

    def descriptor(name, program=None, compress=True):
        entries = ("<< /Type /FontDescriptor /FontName /%s /Flags 4 /FontBBox [0 0 1000 1000] "
                   "/ItalicAngle 0 /Ascent 1000 /Descent 0 /CapHeight 700 /StemV 80" % name)
        if program:
            data, (l1, l2, l3) = program
            ref = pdf.stream("/Length1 %d /Length2 %d /Length3 %d " % (l1, l2, l3), data, compress)
            entries += " /FontFile %d 0 R" % ref
        return pdf.add(entries + " >>")

    def type1(base, program=None, encoding=DINGBATS, compress=True):
        desc = descriptor(base, program, compress)
        fonts.append(pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /%s %s "
                             "/FontDescriptor %d 0 R %s >>" % (base, WIDTHS, desc, encoding)))

    for base in ["D050000L", "ABCDEF+D050000L", "zapfdingbats", "ZAPFDINGBATS",
                 "ABCDEF+zapfdingbats", "ITC#20Zapf#20Dingbats", "itczapfdingbats"]:
        type1(base)
    dingbat_glyphs = [(".notdef", 0), ("space", 278), ("a1", 974), ("a2", 961)]
    type1("ABCDEF+Dings", type1_program("D050000L", "Dings", dingbat_glyphs))
    type1("ABCDEF+Ornaments", type1_program("Ornaments", "ITC Zapf Dingbats", dingbat_glyphs))
    with open(URW_PFB, "rb") as f:
        pfb = f.read()
    with open(URW_T1, "rb") as f:
        t1 = f.read()
    type1("ABCDEF+UrwPfb", (pfb, pfb_lengths(pfb)), compress=False)
    type1("ABCDEF+UrwPfbFlate", (pfb, pfb_lengths(pfb)))
    type1("ABCDEF+UrwT1", (t1, t1_lengths(t1)))
    # Fonts that read no dingbat.
    fonts.append(pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica %s >>" % DINGBATS))
    for base in ["abcdef+D050000L", "ABCDE+D050000L"]:
        type1(base)
    latin = [(".notdef", 0), ("A", 667), ("B", 667)]
    type1("ABCDEF+Plain", type1_program("Plain", "Plain", latin))
    # A Latin program that names the dingbat font only in a comment or in
    # strings: no key there.
    type1("ABCDEF+NimbusSans",
          type1_program("NimbusSans-Regular", "Nimbus Sans", latin,
                        "% /FontName /D050000L\n%/FamilyName (Dingbats)\n"))
    type1("ABCDEF+NimbusSans",
          type1_program("NimbusSans-Regular", "Nimbus Sans", latin,
                        "(/FontName /D050000L) pop <2F46> (\\(/FamilyName (Dingbats)) pop pop\n"))
    procs = pdf.add("<< /a0 %d 0 R /a1 %d 0 R /a2 %d 0 R >>" %
                    tuple(pdf.stream("", b"500 0 d0") for _ in range(3)))
    fonts.append(pdf.add("<< /Type /Font /Subtype /Type3 /FontBBox [0 0 500 500] "
                         "/FontMatrix [0.001 0 0 0.001 0 0] /CharProcs %d 0 R "
                         "/Encoding << /Type /Encoding /Differences [32 /a0 /a1 /a2] >> "
                         "/FirstChar 32 /LastChar 34 /Widths [500 500 500] >>" % procs))

    content = b"".join(b"BT /F%d 12 Tf 72 %d Td (!\") Tj ET\n" % (i, 760 - 30 * i)
                       for i in range(len(fonts)))
    contents = pdf.stream("", content)
    resources = " ".join("/F%d %d 0 R" % (i, ref) for i, ref in enumerate(fonts))
    pages = len(pdf.objects) + 2
    page = pdf.add("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 595 842] "
                   "/Resources << /Font << %s >> >> /Contents %d 0 R >>"
                   % (pages, resources, contents))
    assert pdf.add("<< /Type /Pages /Kids [%d 0 R] /Count 1 >>" % page) == pages
    root = pdf.add("<< /Type /Catalog /Pages %d 0 R >>" % pages)
    pdf.write(OUT, root)


if __name__ == "__main__":
    main()
