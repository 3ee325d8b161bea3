# Writes a RAS grid through GDAL: a VRT raw band over the file (signed 16-bit,
# most significant byte first, rows of 2 x columns bytes), filled from an
# array that holds negative heights. Prints the heights, one row a line from
# the north, as the file holds them.
#   make_ras.py out.ras columns rows
import sys

import numpy as np
from osgeo import gdal

gdal.UseExceptions()
out, columns, rows = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
with open(out, "wb") as grid:
    grid.write(bytes(2 * columns * rows))
vrt = out + ".vrt"
with open(vrt, "w") as description:
    description.write(
        '<VRTDataset rasterXSize="%d" rasterYSize="%d">'
        '<VRTRasterBand dataType="Int16" band="1" subClass="VRTRawRasterBand">'
        '<SourceFilename relativetoVRT="1">%s</SourceFilename>'
        "<ImageOffset>0</ImageOffset><PixelOffset>2</PixelOffset><LineOffset>%d</LineOffset>"
        "<ByteOrder>MSB</ByteOrder></VRTRasterBand></VRTDataset>" % (columns, rows, out.split("/")[-1], 2 * columns))
y, x = np.mgrid[0:rows, 0:columns]
heights = ((x * 331 + y * 977) % 9000 - 4500).astype(np.int16)
heights[0, 0] = -200
heights[0, 1] = 100
dataset = gdal.Open(vrt, gdal.GA_Update)
dataset.GetRasterBand(1).WriteArray(heights)
dataset = None
for row in heights:
    print(" ".join(str(int(v)) for v in row))
