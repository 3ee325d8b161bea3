// Windows of the world-wide images around a half or whole globe tile, and
// the ground-tile corner elevations read from them.
#include "globe/globe_image_window.h"

#include <algorithm>

#include "foundation/errors/vrk_exception.h"
#include "globe/compressed_image_database.h"
#include "platform/assertion.h"

namespace {

constexpr int kGroundTiles = 16384;

}  // namespace

void checkGlobeImageDatabase(CCompressedImageDatabase& db, const char* name) {
  const int width = db.GetXSize();
  // 16384 / width must be a whole number of ground tiles, at least 1.
  const bool powerOfTwo = width > 0 && width <= kGroundTiles && (width & (width - 1)) == 0;
  if (!powerOfTwo || db.GetYSize() != width)
    VRK_RAISE_F(gMsgUnexpectedError, "Globe image is not square with a power-of-two width up to 16384: %s (%d x %d)",
                name, width, db.GetYSize());
}

void CGlobeImageWindow::Load(CCompressedImageDatabase& db, int xmin, int zmin, int xmax, int zmax) {
  VRK_ASSERT(db.GetXSize() == db.GetYSize());
  const int g = kGroundTiles / db.GetXSize();
  VRK_ASSERT(g > 0);
  const int h = db.GetYSize();
  groundTilesPerPixel = g;
  x0 = xmin / g - 1;
  y0 = h - zmax / g - 2;
  x1 = xmax / g + 1;
  y1 = h - zmin / g;
  image.Free();
  db.GetRegion(x0, y0, x1, y1, image);
  originX = xmin;
  originZ = zmin;
}

void CGlobeImageWindow::LoadHalfTile(CCompressedImageDatabase& db, int halfX, int halfZ) {
  Load(db, 32 * halfX, 32 * halfZ, 32 * halfX + 32, 32 * halfZ + 32);
}

void CGlobeImageWindow::LoadGlobeTile(CCompressedImageDatabase& db, int globeX, int globeZ) {
  Load(db, 64 * globeX, 64 * globeZ, 64 * globeX + 64, 64 * globeZ + 64);
}

void CGlobeImageWindow::GroundTileToPixel(int x, int z, int& pixelX, int& pixelY) const {
  VRK_ASSERT(groundTilesPerPixel > 0);
  const int rx = groundTilesPerPixel + ((x - originX) & 0x3FFF);
  const int rz = groundTilesPerPixel + z - originZ;
  VRK_ASSERT(rx >= 0);
  const int imageX = rx / groundTilesPerPixel;
  const int imageSizeX = image.GetWidth();
  VRK_ASSERT(imageX >= 0 && imageX < imageSizeX);
  // Near the last band edges the database clamps the window's rows, and a
  // position past the edge asks for rows beyond them: both take the nearest
  // row the window has.
  const int imageY = std::clamp(image.GetHeight() - rz / groundTilesPerPixel - 1, 0, image.GetHeight() - 1);
  pixelX = imageX;
  pixelY = imageY;
}

double CGlobeImageWindow::HeightAt(int x, int z) const {
  x &= kGroundTiles - 1;
  const int g = groundTilesPerPixel;
  const float fx = static_cast<float>((g - 1) & x) / static_cast<float>(g);
  const float fz = static_cast<float>((g - 1) & z) / static_cast<float>(g);
  int px = 0, py = 0;
  GroundTileToPixel(x, z, px, py);
  const int north = std::max(py - 1, 0);
  VRK_ASSERT(px + 1 < image.GetWidth());
  auto metres = [this](int ix, int iy) { return static_cast<float>(static_cast<int16_t>(image.GetPixel(ix, iy))); };
  const float a = metres(px, py);          // south-west
  const float b = metres(px + 1, py);      // south-east
  const float c = metres(px + 1, north);   // north-east
  const float d = metres(px, north);       // north-west
  float h;
  if (((x ^ z) & 1) == 0) {
    h = fx > fz ? a + (b - a) * fx + (c - b) * fz : a + (d - a) * fz + (c - d) * fx;
  } else {
    h = fz < 1.0f - fx ? b + (a - b) * (1.0f - fx) + (d - a) * fz : b + (c - b) * fz + (d - c) * (1.0f - fx);
  }
  return h / 0.3048f;
}

void CGlobeImageWindow::GetCornerHeights(int x, int z, double& h1, double& h2, double& h3, double& h4) const {
  h1 = HeightAt(x, z);
  h2 = HeightAt(x + 1, z);
  h3 = HeightAt(x + 1, z + 1);
  h4 = HeightAt(x, z + 1);
}
