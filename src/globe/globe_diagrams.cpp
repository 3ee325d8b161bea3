// The globe editor's two diagnostic diagrams, drawn in 2-D over the frame
// and clipped to the square 50..350 of the screen: the visibility of the
// window's places in the last frame, and the half tiles of the last paging.
#include <algorithm>
#include <cstdio>

#include "globe/globe.h"
#include "globe/globe_draw_state.h"
#include "globe/ground_tile.h"
#include "render/images/color_tables.h"
#include "render/draw2d/draw2d.h"

namespace {

constexpr int kLow = 50, kHigh = 350;

void fillClipped(int x0, int y0, int x1, int y1, int colour) {
  x0 = std::max(x0, kLow), y0 = std::max(y0, kLow);
  x1 = std::min(x1, kHigh), y1 = std::min(y1, kHigh);
  if (x1 >= x0 && y1 >= y0) fillRect(x0, y0, x1, y1, colour);
}

void outlineClipped(int x0, int y0, int x1, int y1, int colour) {
  gColor = static_cast<uint32_t>(colour & 255);
  clipAndDrawLine(x0, y0, x1, y0, kLow, kLow, kHigh, kHigh);
  clipAndDrawLine(x1, y0, x1, y1, kLow, kLow, kHigh, kHigh);
  clipAndDrawLine(x1, y1, x0, y1, kLow, kLow, kHigh, kHigh);
  clipAndDrawLine(x0, y1, x0, y0, kLow, kLow, kHigh, kHigh);
}

void text(int x, int y, int colour, const char* s) {
  if (gGlobeFrameHooks.drawText && x >= kLow && x <= kHigh && y >= kLow && y <= kHigh)
    gGlobeFrameHooks.drawText(x, y, colour, s);
}

}  // namespace

void CGlobe::DrawVisibilityDiagram() {
  const SGroundCornerCache& cache = gGlobeDrawState.corners;
  // Place (ax, az) is the 5 x 5 square at a 6-pixel pitch, X to the right
  // from 50 and Z upwards from 400.
  auto left = [](int ax) { return 50 + 6 * ax; };
  auto bottom = [](int az) { return 400 - 6 * az; };
  const int viewerAx = (viewerX_ - lowerLeftX_) & 16383;
  const int viewerAz = viewerZ_ - lowerLeftZ_;
  for (int ax = 0; ax < kWindow; ++ax)
    for (int az = 0; az < kWindow; ++az) {
      const bool allOut = cache.outcodes[ax][az] && cache.outcodes[ax + 1][az] && cache.outcodes[ax + 1][az + 1] &&
                          cache.outcodes[ax][az + 1];
      int colour = allOut ? 1 : 4;
      if (ax == viewerAx && az == viewerAz) colour = 2;
      fillClipped(left(ax), bottom(az) - 4, left(ax) + 4, bottom(az), colour);
    }
  const SGlobeFrameStatistics& stats = gGlobeFrameStatistics;
  if (stats.maxArrayX >= stats.minArrayX && stats.maxArrayZ >= stats.minArrayZ)
    outlineClipped(left(stats.minArrayX) - 1, bottom(stats.maxArrayZ) - 5, left(stats.maxArrayX) + 5,
                   bottom(stats.minArrayZ) + 1, 255);
}

void CGlobe::DrawPagingDiagram() {
  // 300 pixels for 128 ground tiles, from the half tile one west and one
  // south of the viewer's half tile at the last paging.
  const int originHalfX = (lastHalfX_ - 1) & 511;
  const int originHalfZ = lastHalfZ_ - 1;
  const int originX = 32 * originHalfX, originZ = 32 * originHalfZ;
  auto screenX = [&](int x) { return kLow + ((x - originX) & 16383) * 300 / 128; };
  auto screenY = [&](int z) { return kHigh - (z - originZ) * 300 / 128; };
  char label[32];
  std::snprintf(label, sizeof label, "%d, %d", originHalfX, originHalfZ);
  text(kLow + 2, kHigh - 12, 255, label);

  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      const SHalfTileEntry& held = inMemory_[i][j];
      const SHalfTileEntry& want = desired_[i][j];
      // The quadrant's window places, drawn where the window lies.
      const int x0 = screenX(lowerLeftX_ + 32 * i), z0 = screenY(lowerLeftZ_ + 32 * j);
      const int x1 = x0 + 75, z1 = z0 - 75;
      bool empty = false;
      for (int ax = 32 * i; ax < 32 * i + 32 && !empty; ++ax)
        for (int az = 32 * j; az < 32 * j + 32 && !empty; ++az) empty = tiles_[ax][az] == nullptr;
      if (empty) fillClipped(x0 + 1, z1 + 1, x1 - 1, z0 - 1, 8);
      if (!held.IsEmpty()) outlineClipped(x0, z1, x1, z0, 4);
      if (!want.IsEmpty()) {
        const int wx = screenX(32 * want.x), wz = screenY(32 * want.z);
        outlineClipped(wx + 2, wz - 73, wx + 73, wz - 2, 2);
        std::snprintf(label, sizeof label, "%03d,%03d", want.x, want.z);
        text(wx + 4, wz - 70, 255, label);
      }
      const char* state = held.state == SHalfTileEntry::kFreed    ? "free"
                          : held.state == SHalfTileEntry::kLoaded ? "load"
                          : held.state == SHalfTileEntry::kMoved  ? "copy"
                                                                  : nullptr;
      if (state) text(x0 + 4, z0 - 14, 255, state);
    }
}
