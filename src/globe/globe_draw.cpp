// The globe's frame: the light level, the visibility grid of the window's
// tile corners (each corner transformed once and shared through the corner
// cache), the ground tiles in a painter's order around the viewer with the
// display-list items after the tile they belong to, the editor's cross-hair,
// the distant-terrain skirt and the per-frame texture budget.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/geodesy/lat_lon_origin.h"
#include "globe/altitude_detail_tile.h"
#include "globe/globe.h"
#include "globe/globe_draw_state.h"
#include "globe/ground_polygon.h"
#include "globe/ground_tile.h"
#include "render/images/color_tables.h"
#include "render/video/engine_timer.h"
#include "render/video/frame_buffer.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/video/renderer_library.h"
#include "render/pipeline/view_transform.h"
#include "shell/startup/settings.h"

SGlobeFrameHooks gGlobeFrameHooks;
SGlobeFrameStatistics gGlobeFrameStatistics;
bool CGlobe::sShowPagingDiagram = false;

namespace {

// Whether each window place was found visible by this frame's grid.
uint8_t gPlaceVisible[CGlobe::kWindow][CGlobe::kWindow];
// The viewer's ground tile and the simulation's state at the last frame:
// a change prepares every visible tile for the frame.
int gLastViewerX = -1, gLastViewerZ = -1;
bool gLastRunning = false;

// Engine-vertex slots of the distant terrain, past the ground pipeline's 0..39.
constexpr int kDistantSlot = 40;
// Query of the renderer library: the number of textures it can hold.
constexpr int32_t kTextureCountQuery = 0x80;

int globeDrawSignedWrap(int d) { return ((d - 8192) & 16383) - 8192; }

// The view's clip codes of a view-space vertex, with 16 for one behind the eye.
int globeDrawOutcodeOf(const EngineVertex& v) {
  return static_cast<int>(sideClipCodes(v) | (v.z <= 0 ? kClipBehind : 0u));
}

// 0..65535, or 256..4351 for the software renderer's 8-bit frames whose light
// tables take the level / 16.
int32_t frameLightLevel() {
  const double h = std::clamp(globeLightValue(), 0.0, 1.0);
  if (!rendererIsActive() && gFrameBuffer.bitsPerPixel < 16) return 256 + static_cast<int32_t>(4095.0 * h);
  return static_cast<int32_t>(65535.0 * h);
}

// Whether all eight corners of a detail tile's box (its corners at its
// lowest and highest elevation) lie outside one side of the view.
bool boxOutside(const CAltitudeDetailTile& tile) {
  int shared = 0xFF;
  for (const float altitude : {tile.GetLowest(), tile.GetHighest()})
    for (int c = 0; c < 4; ++c) {
      SPosition corner = tile.GetCorner(c);
      corner.altitude = altitude;
      EngineVertex v{};
      transformGroundPosition(v, corner);
      shared &= globeDrawOutcodeOf(v);
    }
  return shared != 0;
}

}  // namespace

int globeBlinkingColour(int mask, int32_t ticks) {
  // 15-bit colour steps of each mask: blue 1, green 32, red 1024.
  static constexpr int kStep[8] = {0, 1, 32, 33, 1024, 1025, 1056, 1057};
  int t = (ticks >> 12) & 511;
  if (t >= 256) t = 511 - t;
  t /= 8;
  return gColorMap[t * kStep[mask & 7]];
}

int globeBlinkingColour(int mask) { return globeBlinkingColour(mask, getTimerTicks()); }

void CGlobe::SetTileOutlineOption(int32_t value) { gGlobeDrawState.tileOutlineOption = value; }

void CGlobe::CheckTextureBudget() {
  SGlobeDrawState& s = gGlobeDrawState;
  if (rendererIsActive() && detailTileAutoDisable)
    s.textureFitFlag = s.texturesUsed <= rendererGetTextureInfo(kTextureCountQuery);
  else
    s.textureFitFlag = true;
  s.texturesUsed = 0;
}

void CGlobe::Draw() {
  if (!drawing_) return;
  SGlobeDrawState& s = gGlobeDrawState;
  s.tilesDrawn = s.tilesCulled = s.rotations = s.callbacks = 0;
  gGlobeFrameStatistics = SGlobeFrameStatistics{};
  s.lightLevel = frameLightLevel();
  if (!aboveOvercast_ && gGlobeFrameHooks.overlayEnterItems) gGlobeFrameHooks.overlayEnterItems();

  // Farthest first, by an exchange sort whose tie order the drawing keeps.
  SGlobeDisplayList& list = s.displayList;
  for (int i = 0; i < list.count; ++i) {
    SDisplayListItem& item = *list.order[i];
    const double feet = std::trunc(item.position.VectorFrom(viewer_).Length());
    item.distance = static_cast<int32_t>(std::min(feet * 256.0, 2147483647.0));
  }
  for (int i = 0; i < list.count; ++i)
    for (int j = i + 1; j < list.count; ++j)
      if (list.order[j]->distance > list.order[i]->distance) std::swap(list.order[i], list.order[j]);

  const SIntVector eye = gModelEye;
  BuildVisibilityGrid();
  if (!aboveOvercast_) DrawGroundTiles();

  if (gGlobeFrameHooks.countObjectPolygons) gGlobeFrameHooks.countObjectPolygons(true);
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < list.count; ++i) {
      SDisplayListItem& item = *list.order[i];
      if (pass == 0 && item.kind != 1) continue;
      drawDisplayListEntry(item);
    }
  if (gGlobeFrameHooks.countObjectPolygons) gGlobeFrameHooks.countObjectPolygons(false);
  gModelEye = eye;

  if (sShowPagingDiagram) DrawPagingDiagram();
  SGlobeFrameStatistics& stats = gGlobeFrameStatistics;
  stats.tilesDrawn = s.tilesDrawn;
  stats.tilesCulledByFacing = s.tilesCulled;
  stats.verticesTransformed = s.rotations;
  stats.callbacks = s.callbacks;
}

void CGlobe::BuildVisibilityGrid() {
  SGroundCornerCache& cache = gGlobeDrawState.corners;
  std::memset(cache.transformed, 0, sizeof cache.transformed);
  std::memset(cache.outcodes, 0xFF, sizeof cache.outcodes);
  std::memset(gPlaceVisible, 0, sizeof gPlaceVisible);

  // The places the view can reach: the viewer and the ends of the four
  // corner rays of the view at twice the visibility.
  const int viewerAx = (viewerX_ - lowerLeftX_) & 16383;
  const int viewerAz = viewerZ_ - lowerLeftZ_;
  int minAx = viewerAx, maxAx = viewerAx, minAz = viewerAz, maxAz = viewerAz;
  auto include = [&](const SPosition& p) {
    const int ax = globeDrawSignedWrap(GroundTileIndexX(p) - lowerLeftX_);
    const int az = GroundTileIndexZ(p) - lowerLeftZ_;
    minAx = std::min(minAx, ax), maxAx = std::max(maxAx, ax);
    minAz = std::min(minAz, az), maxAz = std::max(maxAz, az);
  };
  const double reach = 2.0 * effectiveVisibility_;
  const int32_t* m = gInverseViewMatrix;
  for (const double sx : {-reach, reach})
    for (const double sy : {-reach, reach}) {
      const double vz = reach;
      const double dx = (sx * m[0] + sy * m[3] + vz * m[6]) / 65536.0;
      const double dy = (sx * m[1] + sy * m[4] + vz * m[7]) / 65536.0;
      const double dz = (sx * m[2] + sy * m[5] + vz * m[8]) / 65536.0;
      include(viewer_.OffsetBy(SVector(dx, dy, dz)));
    }
  const int r = visibleRadius_;
  minAx = std::max({minAx - 2, viewerAx - r, 0});
  minAz = std::max({minAz - 2, viewerAz - r, 0});
  maxAx = std::min({maxAx + 2, viewerAx + r, kWindow - 1});
  maxAz = std::min({maxAz + 2, viewerAz + r, kWindow - 1});

  double overcastHeight = 0.0;
  const bool overcast = gGlobeFrameHooks.solidOvercast && gGlobeFrameHooks.solidOvercast(overcastHeight) &&
                        overcastHeight <= viewer_.altitude;
  bool cornerAboveOvercast = false;

  // Corners of the rectangle's places and one more on each side. A corner
  // whose own tile is missing is taken from a neighbour sharing it, so that
  // the edge of a partly loaded window still closes its last tiles.
  for (int ax = std::max(minAx - 1, 0); ax <= maxAx + 1; ++ax)
    for (int az = std::max(minAz - 1, 0); az <= maxAz + 1; ++az) {
      if (!GetArrayTile(ax, az) && !GetArrayTile(ax - 1, az) && !GetArrayTile(ax, az - 1) && !GetArrayTile(ax - 1, az - 1))
        continue;
      SPosition corner;
      GetGroundTileCorner(corner, (lowerLeftX_ + ax) & 16383, lowerLeftZ_ + az);
      EngineVertex& v = cache.vertices[ax][az];
      transformGroundPosition(v, corner);
      cache.transformed[ax][az] = 1;
      cache.outcodes[ax][az] = static_cast<uint8_t>(globeDrawOutcodeOf(v));
      if (overcast && corner.altitude > overcastHeight) cornerAboveOvercast = true;
    }
  aboveOvercast_ = overcast && !cornerAboveOvercast;

  for (int ax = minAx; ax <= maxAx; ++ax)
    for (int az = minAz; az <= maxAz; ++az) {
      const CGroundTile* tile = tiles_[ax][az];
      if (!tile) continue;
      const int codes[4] = {cache.outcodes[ax][az], cache.outcodes[ax + 1][az], cache.outcodes[ax + 1][az + 1],
                            cache.outcodes[ax][az + 1]};
      bool visible = (codes[0] | codes[1] | codes[2] | codes[3]) == 0;
      if (!visible) {
        const auto* detail = dynamic_cast<const CAltitudeDetailTile*>(tile);
        if (detail && tile->GetTilesX() * tile->GetTilesZ() > 1)
          visible = !boxOutside(*detail);
        else
          visible = (codes[0] & codes[1] & codes[2] & codes[3]) == 0;
      }
      gPlaceVisible[ax][az] = visible ? 1 : 0;
      if (visible && ax == viewerAx && az == viewerAz) {
        int* screen = gGlobeFrameStatistics.viewerScreen;
        screen[0] = cache.vertices[ax][az].sx >> 16;
        screen[1] = cache.vertices[ax][az].sy >> 16;
        screen[2] = cache.vertices[ax + 1][az + 1].sx >> 16;
        screen[3] = cache.vertices[ax + 1][az + 1].sy >> 16;
      }
    }
  SGlobeFrameStatistics& stats = gGlobeFrameStatistics;
  stats.minArrayX = minAx, stats.minArrayZ = minAz;
  stats.maxArrayX = maxAx, stats.maxArrayZ = maxAz;
}

void CGlobe::DrawGroundTiles() {
  SGlobeDrawState& s = gGlobeDrawState;
  const int r = visibleRadius_;
  const bool running = gGlobeFrameHooks.simulationRunning && gGlobeFrameHooks.simulationRunning();
  // A missing tile is passed over: paging may have left a place empty (the
  // window is not paged while 0x20 is clear).
  if (viewerX_ != gLastViewerX || viewerZ_ != gLastViewerZ || (running && !gLastRunning)) {
    for (int dx = -r; dx <= r; ++dx)
      for (int dz = -r; dz <= r; ++dz)
        if (CGroundTile* tile = GetGroundTileByIndex(viewerX_ + dx, viewerZ_ + dz)) tile->PrepareFrame();
  }
  gLastViewerX = viewerX_;
  gLastViewerZ = viewerZ_;
  gLastRunning = running;

  const SIntVector eye = gModelEye;
  auto drawPlace = [&](int dx, int dz) {
    const int ax = (viewerX_ + dx - lowerLeftX_) & 16383;
    const int az = viewerZ_ + dz - lowerLeftZ_;
    CGroundTile* tile = GetArrayTile(ax, az);
    if (!tile) return;
    if (gPlaceVisible[ax][az]) {
      tile->Draw(viewer_);
      ++s.tilesDrawn;
    } else {
      ++gGlobeFrameStatistics.tilesCulledByView;
    }
    tile->DrawObjects();
    // The items' callbacks move the renderer's eye to their objects.
    gModelEye = eye;
  };
  // Far to near around the viewer: the rows north of it, then those south
  // of it ending with its own; in each row the west side, then the east side
  // ending with its own column.
  auto drawRow = [&](int dz) {
    for (int dx = -r; dx <= -1; ++dx) drawPlace(dx, dz);
    for (int dx = r; dx >= 0; --dx) drawPlace(dx, dz);
  };
  for (int dz = r; dz >= 1; --dz) drawRow(dz);
  for (int dz = -r; dz <= 0; ++dz) drawRow(dz);
  DrawCrossHair();
}

void CGlobe::DrawCrossHair() {
  SPosition centre;
  if (!gGlobeFrameHooks.crossHair || !gGlobeFrameHooks.crossHair(centre)) return;
  const int colour = globeBlinkingColour(4);
  gCurrentColour = -colour;
  gColor = 0x01010101u * static_cast<uint32_t>(colour & 255);
  constexpr double kArm = 100.0;  // feet each way
  const SVector arms[2] = {SVector(kArm, 0.0, 0.0), SVector(0.0, 0.0, kArm)};
  for (const SVector& arm : arms) {
    EngineVertex a{}, b{};
    transformGroundPosition(a, centre.OffsetBy(SVector(-arm.x, 0.0, -arm.z)));
    transformGroundPosition(b, centre.OffsetBy(arm));
    draw3DLine(a, b);
  }
}

void CGlobe::DrawDistantTerrain() {
  SGlobeDrawState& s = gGlobeDrawState;
  s.lightLevel = frameLightLevel();
  const SGlobeFrameStatistics& stats = gGlobeFrameStatistics;
  if (stats.maxArrayX < stats.minArrayX || stats.maxArrayZ < stats.minArrayZ) return;
  const SPosition origin = gLatLon->GetOrigin();
  // Without the viewer's own tile there is no horizon to measure; the lowest
  // visible elevation serves until it is loaded.
  const double horizon = gGlobeFrameHooks.horizonHeight         ? gGlobeFrameHooks.horizonHeight()
                         : GetGroundTileByIndex(viewerX_, viewerZ_) ? GetHorizonHeight()
                                                                    : lowestElevation_;
  const double e = horizon - 300.0;

  // The inner square: the outer corners of the visible rectangle's corner
  // places. Their positions follow from the ground-tile indices alone, so a
  // corner place that holds no tile still gives its corner.
  auto inner = [&](int ax, int az) {
    SPosition p;
    GetGroundTileCornerFlat(p, (lowerLeftX_ + ax) & 16383, lowerLeftZ_ + az);
    p.altitude = e;
    return groundEnginePoint(p);
  };
  SIntVector points[8];
  points[4] = inner(stats.minArrayX, stats.minArrayZ);
  points[5] = inner(stats.maxArrayX + 1, stats.minArrayZ);
  points[6] = inner(stats.maxArrayX + 1, stats.maxArrayZ + 1);
  points[7] = inner(stats.minArrayX, stats.maxArrayZ + 1);
  // The outer square: 1,000,000 ft each way around the camera at its altitude.
  const SIntVector centre = groundEnginePoint(SPosition(origin.latitude, origin.longitude.value(), e));
  const auto y = static_cast<int32_t>(256.0 * (origin.altitude - e));
  constexpr int32_t kFar = 256000000;
  const int32_t signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int i = 0; i < 4; ++i)
    points[i] = {centre.x + signs[i][0] * kFar, centre.y + y, centre.z + signs[i][1] * kFar};

  const int32_t light = 256 + std::clamp(s.lightLevel, 0, 65535) / 16;
  for (int i = 0; i < 8; ++i) {
    EngineVertex& v = gEngineVertices[kDistantSlot + i];
    transformVertex(v, points[i]);
    ++s.rotations;
    v.fog = 0xFFFF;
    v.shade = v.green = v.blue = light;
    // The texture repeats across the bands; full fog hides it anyway.
    v.u = (i < 4 ? (signs[i][0] > 0 ? 256 : 0) : (signs[i - 4][0] > 0 ? 192 : 64)) << 16;
    v.v = (i < 4 ? (signs[i][1] > 0 ? 0 : 256) : (signs[i - 4][1] > 0 ? 64 : 192)) << 16;
  }

  static uint8_t record[24];
  std::memset(record, 0, sizeof record);
  std::memcpy(record + 8, "test64.raw", 10);
  SGroundPolygonTemplate drawTemplate;
  // Without its own picture it takes the untextured tiles' one, as a tile
  // does: an untextured band would take whatever flat colour was drawn last,
  // not the fog's.
  drawTemplate.textured = selectGroundTexture(record, "art\\test64.raw") || selectDefaultGroundTexture();
  static constexpr int kBands[4][4] = {{0, 1, 5, 4}, {5, 1, 2, 6}, {7, 6, 2, 3}, {0, 4, 7, 3}};
  for (const auto& band : kBands) {
    SGroundPolygon polygon;
    polygon.count = 4;
    polygon.normal[1] = 65536;
    for (int i = 0; i < 4; ++i) polygon.vertices[i] = kDistantSlot + band[i];
    gDrawPolygonByKind(polygon, drawTemplate);
  }
}
