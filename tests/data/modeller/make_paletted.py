#!/usr/bin/python3
# Makes the 16 x 16 paletted RAW fixture with Pillow: paletted.raw (one index
# a pixel, rows top first), paletted.act (256 RGB entries) and paletted.ppm
# (Pillow's own RGB rendering of the same image), which the RAW reader's
# colours must match x 257.
from PIL import Image

image = Image.new("P", (16, 16))
palette = []
for i in range(256):
    palette += [(i * 37) % 256, (i * 91 + 13) % 256, 255 - i]
image.putpalette(palette)
image.putdata([(x * 16 + y * 7) % 256 for y in range(16) for x in range(16)])
with open("paletted.raw", "wb") as out:
    out.write(image.tobytes())
with open("paletted.act", "wb") as out:
    out.write(bytes(image.getpalette()[:768]).ljust(768, b"\0"))
image.convert("RGB").save("paletted.ppm")
