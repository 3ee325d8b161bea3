# Reads a RAS grid through GDAL's EHdr driver (signed 16-bit, big-endian) and
# the DEM it came from, and prints "same" when the two arrays are equal,
# else what differs.
#   compare_ras.py grid.ras source.dem
import sys

import numpy as np
from osgeo import gdal

gdal.UseExceptions()
ras, dem = sys.argv[1], sys.argv[2]
source = gdal.Open(dem).ReadAsArray()
rows, columns = source.shape
with open(ras[: ras.rfind(".")] + ".hdr", "w") as header:
    header.write("BYTEORDER M\nLAYOUT BIL\nNROWS %d\nNCOLS %d\nNBANDS 1\nNBITS 16\nPIXELTYPE SIGNEDINT\n" % (rows, columns))
grid = gdal.Open(ras).ReadAsArray()
if grid.shape != source.shape:
    print("shape %s instead of %s" % (grid.shape, source.shape))
elif not np.array_equal(grid, source):
    print("%d heights differ" % int((grid != source).sum()))
else:
    print("same")
