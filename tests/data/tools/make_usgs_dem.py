# Writes a USGS DEM with GDAL's USGSDEM driver from a grid made here, 3
# arc-second spacing, its south-west sample at the given whole degrees.
#   make_usgs_dem.py out.dem columns rows west south
# Prints the A-record corners the DEM must carry (the samples at the corners,
# half a pixel inside gdalinfo's corner coordinates) as the demgrid text file
# writes them: south-west latitude, longitude, north-east latitude, longitude.
import sys

import numpy as np
from osgeo import gdal, osr

gdal.UseExceptions()
out, columns, rows, west, south = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5])
step = 3.0 / 3600.0
memory = gdal.GetDriverByName("MEM").Create("", columns, rows, 1, gdal.GDT_Int16)
memory.SetGeoTransform([west - step / 2, step, 0, south + (rows - 1) * step + step / 2, 0, -step])
srs = osr.SpatialReference()
srs.ImportFromEPSG(4326)
memory.SetProjection(srs.ExportToWkt())
y, x = np.mgrid[0:rows, 0:columns]
memory.GetRasterBand(1).WriteArray(((x * 7 + y * 13) % 3000 - 200).astype(np.int16))
gdal.GetDriverByName("USGSDEM").CreateCopy(out, memory, options=["PRODUCT=DEFAULT"])
memory = None

dem = gdal.Open(out)
gt = dem.GetGeoTransform()
info = gdal.Info(dem, format="json")["cornerCoordinates"]
half_x, half_y = gt[1] / 2, -gt[5] / 2
lower = (info["lowerLeft"][1] + half_y, info["lowerLeft"][0] + half_x)
upper = (info["upperRight"][1] - half_y, info["upperRight"][0] - half_x)


def text(value, positive, negative):
    return "%f%s" % (abs(value), positive if value >= 0 else negative)


print(text(lower[0], "N", "S"))
print(text(lower[1], "E", "W"))
print(text(upper[0], "N", "S"))
print(text(upper[1], "E", "W"))
