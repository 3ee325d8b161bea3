// The globe's display list: objects, models, runway quads and road and river
// overlays entered each frame with a position and a size, culled against the
// view, the fog and the overcast, and attached to the ground tile (or detail
// cell) of their box nearest to the viewer, after which they are drawn.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/errors/vrk_exception.h"
#include "foundation/text/vrk_str.h"
#include "globe/altitude_image_cache.h"
#include "globe/globe.h"
#include "globe/globe_draw_state.h"
#include "globe/ground_polygon.h"
#include "globe/ground_tile.h"
#include "globe/ground_util.h"
#include "render/pipeline/view_transform.h"

int32_t CGlobe::sGroundTilesPerAltitude = 0;

namespace {

// The view's clip codes of a view-space vertex, with 16 for one behind the eye.
int outcodeOf(const EngineVertex& v) {
  return static_cast<int>(sideClipCodes(v) | (v.z <= 0 ? kClipBehind : 0u));
}

bool hiddenByOvercast(double top, double bottom) {
  return gGlobeFrameHooks.hiddenByOvercast && gGlobeFrameHooks.hiddenByOvercast(top, bottom);
}

// A full list loses the entry, not the frame: the message is reported once a run.
void reportListFull() {
  bool& reported = gGlobeDrawState.displayList.fullReported;
  if (reported) return;
  reported = true;
  const char* message = "max display list items exceeded";
  if (gGlobeHooks.reportError)
    gGlobeHooks.reportError(message);
  else
    std::fprintf(stderr, "%s\n", message);
}

// The position moved east and north by feet.
SPosition offsetFlat(const SPosition& position, double east, double north) {
  return position.OffsetBy(SVector(east, 0.0, north));
}

}  // namespace

void clearGlobeDisplayList() {
  gGlobeDrawState.displayList.count = 0;
  gGlobeDrawState.callbacks = 0;
}

bool CGlobe::IsSphereInView(const SPosition& position, int32_t radius) {
  return SphereInView(position, radius, radius);
}

// viewRadius is the radius of the side tests; the distance and fog take the
// radius itself.
bool CGlobe::SphereInView(const SPosition& position, int32_t radius, int32_t viewRadius) {
  EngineVertex v{};
  transformGroundPosition(v, position);
  const int64_t x = v.x, y = v.y, z = v.z, a = viewRadius;
  if (z + a < 0 || x - a > z || x + a < -z || y - a > z || y + a < -z) return false;
  const double distance = std::sqrt(static_cast<double>(x * x + y * y + z * z)) / 256.0;
  if (distance - radius / 256.0 > effectiveVisibility_) return false;
  return v.fog < 0xFFFF || radius > 255999;
}

bool CGlobe::IsObjectVisible(const SPosition& position, int32_t radius) {
  const double r = radius / 256.0;
  if (hiddenByOvercast(position.altitude + r, position.altitude - r)) return false;
  if (!IsGroundTileLoaded(position)) return false;
  return IsSphereInView(position, radius);
}

bool CGlobe::AttachItem(SDisplayListItem& item, const SPosition& boxMinimum, const SPosition& boxMaximum) const {
  // Which part of the box is nearest to the viewer in each axis: -1 the
  // maximum (the box lies west or south), 0 the viewer's own, 1 the minimum.
  const double minX = wrapLongitudeDifference(boxMinimum.longitude.value() - viewer_.longitude.value());
  const double maxX = wrapLongitudeDifference(boxMaximum.longitude.value() - viewer_.longitude.value());
  if (minX > maxX) VRK_RAISE("min and max are reversed in X dir.  This bad.", gMsgUnexpectedError);
  const double minZ = boxMinimum.latitude - viewer_.latitude;
  const double maxZ = boxMaximum.latitude - viewer_.latitude;
  if (minZ > maxZ) VRK_RAISE("min and max are reversed in Z dir.  This bad.", gMsgUnexpectedError);
  const int sideX = minX > 0 ? 1 : (maxX < 0 ? -1 : 0);
  const int sideZ = minZ > 0 ? 1 : (maxZ < 0 ? -1 : 0);
  const SPosition& nearX = sideX > 0 ? boxMinimum : (sideX < 0 ? boxMaximum : viewer_);
  const SPosition& nearZ = sideZ > 0 ? boxMinimum : (sideZ < 0 ? boxMaximum : viewer_);
  const int x = sideX == 0 ? viewerX_ : GroundTileIndexX(nearX);
  const int z = sideZ == 0 ? viewerZ_ : GroundTileIndexZ(nearZ);
  const CGroundTile* tile = GetGroundTileByIndex(x, z);
  if (!tile) return false;
  item.tile = tile->GetKey();
  item.cellX = item.cellZ = -1;
  const int kind = tile->GetTileKind();
  if (kind == 1 || kind == 2) {
    item.cellX = std::clamp(tile->GetCellX(nearX), 0, tile->GetTilesX() - 1);
    item.cellZ = std::clamp(tile->GetCellZ(nearZ), 0, tile->GetTilesZ() - 1);
  }
  return true;
}

SDisplayListItem* CGlobe::EnterItem(ItemCallback callback, void* context, const SPosition& position, int32_t radius,
                                    int32_t kind, const SPosition& boxMinimum, const SPosition& boxMaximum) {
  SGlobeDisplayList& list = gGlobeDrawState.displayList;
  // The last pool entry stays unused: at most 1023 entries a frame.
  if (list.count >= SGlobeDisplayList::kPoolSize - 1) {
    reportListFull();
    return nullptr;
  }
  SDisplayListItem& item = list.items[list.count];
  item = SDisplayListItem{};
  item.position = position;
  item.radius = radius;
  item.callback = callback;
  item.context = context;
  item.kind = kind;
  item.drawn = 0;
  item.visibility = static_cast<int32_t>(effectiveVisibility_ * 256.0);
  if (!AttachItem(item, boxMinimum, boxMaximum)) return nullptr;
  list.order[list.count] = &item;
  ++list.count;
  return &item;
}

int CGlobe::AddObjectItem(ItemCallback callback, void* context, const SPosition& position, int32_t radius) {
  if (!IsObjectVisible(position, radius)) return 0;
  const double r = radius / 256.0;
  return EnterItem(callback, context, position, radius, 0, offsetFlat(position, -r, -r), offsetFlat(position, r, r))
             ? 1
             : 0;
}

int CGlobe::AddModelItem(ItemCallback callback, void* context, const SPosition& position, int32_t radius) {
  if (!IsObjectVisible(position, radius)) return 0;
  const double r = radius / 256.0;
  return EnterItem(callback, context, position, radius, 1, offsetFlat(position, -r, -r), offsetFlat(position, r, r))
             ? 1
             : 0;
}

int CGlobe::AddObjectItemAlt(ItemCallback callback, void* context, const SPosition& position, int32_t radius,
                             const SIntVector& boxMinimum, const SIntVector& boxMaximum) {
  if (hiddenByOvercast(position.altitude + boxMaximum.y / 256.0, position.altitude + boxMinimum.y / 256.0)) return 0;
  if (!IsGroundTileLoaded(position)) return 0;
  // The box's radius reaches past the sphere of its corners a little (85,000 / 65,536).
  const auto viewRadius = static_cast<int32_t>(static_cast<int64_t>(radius) * 85000 / 65536);
  if (!SphereInView(position, radius, viewRadius)) return 0;
  const double reachX = (static_cast<double>(boxMaximum.x) - boxMinimum.x) / 256.0;
  const double reachZ = (static_cast<double>(boxMaximum.z) - boxMinimum.z) / 256.0;
  return EnterItem(callback, context, position, radius, 0, offsetFlat(position, -reachX, -reachZ),
                   offsetFlat(position, reachX, reachZ))
             ? 1
             : 0;
}

int CGlobe::AddGroundQuadItem(ItemCallback callback, void* context, const SPosition corners[4]) {
  if (hiddenByOvercast(corners[0].altitude, corners[0].altitude)) return 0;
  bool onLoadedTile = false;
  int shared = 0xFF;
  for (int i = 0; i < 4; ++i) {
    onLoadedTile = onLoadedTile || IsGroundTileLoaded(corners[i]);
    EngineVertex v{};
    transformGroundPosition(v, corners[i]);
    shared &= outcodeOf(v);
  }
  if (!onLoadedTile || shared != 0) return 0;
  // The box between the first and the third corner, whichever way round the
  // quad runs: a runway laid out from its north-east corner is no error.
  const SPosition& a = corners[0];
  const SPosition& c = corners[2];
  const bool aWest = wrapLongitudeDifference(c.longitude.value() - a.longitude.value()) >= 0;
  const SPosition boxMinimum(std::min(a.latitude, c.latitude), aWest ? a.longitude.value() : c.longitude.value(), 0);
  const SPosition boxMaximum(std::max(a.latitude, c.latitude), aWest ? c.longitude.value() : a.longitude.value(), 0);
  return EnterItem(callback, context, a, -1, 2, boxMinimum, boxMaximum) ? 1 : 0;
}

int CGlobe::AddOverlayItem(ItemCallback callback, void* context, int x, int z, int kind) {
  int32_t g = sGroundTilesPerAltitude;
  if (g == 0) {
    CCompressedImageDatabase* database = gAltitudeImageCache.GetDatabase();
    const int width = database ? database->GetXSize() : 0;
    g = width > 0 ? kGroundTiles / width : 0;
  }
  const int gx = g * x, gz = g * z;
  if (!GetGroundTileByIndex(gx, gz)) return 0;
  if (std::abs(signedWrap(gx - viewerX_)) > visibleRadius_ - 1 || std::abs(gz - viewerZ_) > visibleRadius_ - 1)
    return 0;
  int tileX = x, tileZ = z;
  if (g == 2) {
    // The nearer of the cell's two tiles in each axis.
    tileX = (2 * x + (signedWrap(viewerX_ - 2 * x) > 0 ? 1 : 0)) & 16383;
    tileZ = 2 * z + (viewerZ_ - 2 * z > 0 ? 1 : 0);
  } else if (g != 1) {
    VRKStr message("Globe can't handle a groundTilesPerAltitude of <<1>>");
    message.substitute(static_cast<int>(g));
    raiseException(message.getText(), gMsgUnexpectedError, ZAV_SOURCE_FILE, __LINE__);
  }
  const CGroundTile* tile = GetGroundTileByIndex(tileX, tileZ);
  if (!tile) return 0;
  SGlobeDisplayList& list = gGlobeDrawState.displayList;
  if (list.count >= SGlobeDisplayList::kPoolSize - 1) {
    reportListFull();
    return 0;
  }
  SDisplayListItem& item = list.items[list.count];
  item = SDisplayListItem{};
  GetGroundTileCornerFlat(item.position, tileX, tileZ);
  item.radius = 0;
  item.callback = callback;
  item.context = context;
  item.kind = kind;
  item.visibility = static_cast<int32_t>(effectiveVisibility_ * 256.0);
  item.tile = tile->GetKey();
  list.order[list.count] = &item;
  ++list.count;
  return 1;
}
