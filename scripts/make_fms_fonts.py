#!/usr/bin/python3
"""Writes src/avionics/fms/fms_fonts.cpp: the FMS display's two anti-aliased
fonts, rendered once from DejaVu Sans Mono (Debian fonts-dejavu-core) with
python3-pil.

Each font is 256 records indexed by character code: byte 0 is 1, then width,
height, x offset and y offset (signed; y negative above the baseline),
advance width and line height, then width x height coverage bytes, row by
row (0 transparent, 255 full colour). The small font's glyphs fit 8 x 8
(71-byte records), the large font's 10 x 10 (107-byte records). Codes 1-3
are a boxed M and the right and left arrows, 186 the degree sign; codes
without a printable character are empty.

Run from the repository's top folder: scripts/make_fms_fonts.py
"""
from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
SCALE = 4  # drawn at 4 x, then reduced: coverage from the area covered


def render(draw_fn, size, box):
    """Coverage of a glyph drawn by draw_fn on a box x box canvas at SCALE."""
    big = Image.new("L", (box * SCALE, box * SCALE), 0)
    draw_fn(ImageDraw.Draw(big), SCALE)
    return big.resize((box, box), Image.BOX)


def crop(img, limit, origin_x, baseline):
    """The glyph's record fields from a canvas whose pen sat at
    (origin_x, baseline)."""
    bbox = img.getbbox()
    if bbox is None:
        return 0, 0, 0, 0, b""
    x0, y0, x1, y1 = bbox
    x1 = min(x1, x0 + limit)
    y1 = min(y1, y0 + limit)
    data = bytes(img.getpixel((x, y)) for y in range(y0, y1) for x in range(x0, x1))
    return x1 - x0, y1 - y0, x0 - origin_x, y0 - baseline, data


def make_font(pixel_size, limit, advance, line_height, special_line_height):
    box = 3 * pixel_size
    origin_x, baseline = pixel_size // 2, 2 * pixel_size
    font = ImageFont.truetype(FONT, pixel_size * SCALE)
    records = []
    for code in range(256):
        glyph_line = special_line_height if code <= 3 else line_height
        if 33 <= code <= 126:
            ch = chr(code)
            img = render(lambda d, s: d.text((origin_x * s, baseline * s), ch, font=font, fill=255, anchor="ls"),
                         pixel_size, box)
        elif code == 186:
            r = pixel_size / 6.0
            cx, cy = origin_x + pixel_size * 0.3, baseline - pixel_size * 0.62
            img = render(lambda d, s: d.ellipse(((cx - r) * s, (cy - r) * s, (cx + r) * s, (cy + r) * s),
                                                outline=255, width=max(1, s)), pixel_size, box)
        elif code in (1, 2, 3):
            h = limit - 1
            top = baseline - h

            def special(d, s, code=code, top=top, h=h):
                if code == 1:
                    d.rectangle((origin_x * s, top * s, (origin_x + h) * s, (top + h) * s), outline=255, width=s)
                    d.text(((origin_x + h / 2) * s, (top + h / 2) * s), "M", font=ImageFont.truetype(
                        FONT, int(h * 0.7 * s)), fill=255, anchor="mm")
                else:
                    mid = top + h / 2
                    left, right = origin_x, origin_x + h
                    d.line((left * s, mid * s, right * s, mid * s), fill=255, width=s)
                    tip, back = (right, right - h / 2.5) if code == 2 else (left, left + h / 2.5)
                    d.polygon([(tip * s, mid * s), (back * s, (mid - h / 3) * s), (back * s, (mid + h / 3) * s)],
                              fill=255)
            img = render(special, pixel_size, box)
        else:
            img = None
        if img is None:
            w = h = xo = yo = 0
            data = b""
        else:
            w, h, xo, yo, data = crop(img, limit, origin_x, baseline)
        record = bytes([1, w, h, xo & 0xFF, yo & 0xFF, advance, glyph_line]) + data
        records.append(record + bytes(7 + limit * limit - len(record)))
    return records


def table(name, records):
    size = len(records[0])
    lines = [f"const uint8_t {name}[256][{size}] = {{"]
    for code, record in enumerate(records):
        lines.append("    {" + ", ".join(str(b) for b in record) + f"}}, // {code}")
    lines.append("};")
    return "\n".join(lines)


def main():
    small = make_font(9, 8, 7, 10, 10)
    large = make_font(12, 10, 9, 14, 18)
    text = ("// Made by scripts/make_fms_fonts.py from DejaVu Sans Mono: the FMS display's\n"
            "// small and large fonts. Do not edit; run the script again.\n"
            "#include \"avionics/fms/fms_fonts.h\"\n\n"
            + table("kFMSSmallFont", small) + "\n\n" + table("kFMSLargeFont", large) + "\n")
    with open("src/avionics/fms/fms_fonts.cpp", "w") as out:
        out.write(text)


main()
