// Ground polygons: the fog band cut, lighting, fog subdivision and the hand-
// over to the renderer, with the distance fog they need.
#include "globe/ground_polygon.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "foundation/errors/vrk_exception.h"
#include "platform/assertion.h"
#include "render/pipeline/clipper.h"
#include "render/images/color_tables.h"
#include "render/files/data_files.h"
#include "render/video/frame_buffer.h"
#include "render/pipeline/pipeline.h"
#include "render/video/renderer_library.h"
#include "render/pipeline/span_fill.h"
#include "render/images/texture_cache.h"
#include "render/pipeline/view_transform.h"

// splitAtFogBand fills this for a polygon's corners and makeSplitVertex for each crossing vertex.
// splitPolygonAtAltitude takes its altitudes from here and not from the vertices, so the entry of
// each slot must be set before a cut.
int32_t gGroundVertexAltitudes[kGroundWorkingSlots];
DrawPolygonByKindFn gDrawPolygonByKind = drawPolygonByKind;

namespace {

// Fog is off while the minimum fog distance lies beyond 26400 ft.
constexpr int32_t kFogOffDistance = 6758399;
// 15 miles in 1/256 ft, 20275200; shadeAndDrawPolygon asserts that a side is shorter than this
// before it subdivides.
constexpr int32_t kLargestSide = 15 * 5280 * 256;

void check(bool condition, const char* expression) {
  if (!condition) platform::assertionFailed(expression, __FILE__, __LINE__);
}

// Feet to 1/256 ft; values beyond the integer range (a damaged grid) are held
// at its ends.
int32_t toEngine(float feet) {
  const double units = feet * 256.0;
  // The comparisons are negated so that a NaN fails the first one and comes out as INT32_MIN;
  // casting it to an integer would be undefined.
  if (!(units > -2147483648.0)) return units > 0 ? INT32_MAX : INT32_MIN;
  if (!(units < 2147483647.0)) return INT32_MAX;
  return static_cast<int32_t>(units);
}

// Every attribute of the vertex from a to b at t (16.16).
int32_t lerp(int32_t a, int32_t b, int64_t t) {
  // The difference is taken in 64 bits, so neither it nor the product with t can overflow. From
  // 100 to 200 at t = 32768 the step is 100 * 32768 >> 16 = 50, which gives 150.
  return static_cast<int32_t>(a + ((static_cast<int64_t>(b) - a) * t >> 16));
}

// Each term is halved before the sum, which therefore cannot overflow. The cost is a unit when
// both are odd: half(3, 5) is 1 + 2 = 3.
int32_t half(int32_t a, int32_t b) { return a / 2 + b / 2; }

// Averages position, texture coordinates and light in view space and then projects the result,
// since averaging screen positions would ignore perspective. The fog stays 0 here; the subdivision
// routines set it right after the call.
EngineVertex midpoint(const EngineVertex& a, const EngineVertex& b) {
  EngineVertex m{};
  m.x = half(a.x, b.x);
  m.y = half(a.y, b.y);
  m.z = half(a.z, b.z);
  m.u = half(a.u, b.u);
  m.v = half(a.v, b.v);
  m.shade = half(a.shade, b.shade);
  m.green = half(a.green, b.green);
  m.blue = half(a.blue, b.blue);
  projectPoint(m);
  return m;
}

// The distance fog of a view-space point: turned back into a world direction
// by the inverse view matrix.
int32_t fogLevelOfView(const EngineVertex& v) {
  if (gGlobeDrawState.visibility == 0.0) return 65535;
  const int32_t* m = gInverseViewMatrix;
  const double x = v.x, y = v.y, z = v.z;
  // The vertical component of the world direction is not worked out, because the fog distance is
  // measured flat. Dividing by 65536 removes the matrix's 16.16 scale, and the later 256 turns the
  // result into feet.
  const double dx = (x * m[0] + y * m[3] + z * m[6]) / 65536.0;
  const double dz = (x * m[2] + y * m[5] + z * m[8]) / 65536.0;
  return fogLevelAtOffset(dx / 256.0, dz / 256.0);
}

// Copies the corners into the output slots and draws them.
void drawCorners(int count, const EngineVertex* corners, const int32_t normal[3],
                 const SGroundPolygonTemplate& drawTemplate) {
  // The output slots start above the working slots, so copying corners here cannot overwrite cell
  // corners or split vertices still in use. Each call fills the same slots again, so the draw
  // stage must be done with them when it returns.
  SGroundPolygon polygon;
  polygon.count = count;
  std::memcpy(polygon.normal, normal, sizeof polygon.normal);
  for (int i = 0; i < count; ++i) {
    gEngineVertices[kGroundOutputSlot + i] = corners[i];
    polygon.vertices[i] = kGroundOutputSlot + i;
  }
  gDrawPolygonByKind(polygon, drawTemplate);
}

}  // namespace

bool groundSmoothShading() {
  return rendererIsActive() || (gFrameBuffer.bitsPerPixel >= 16 && gGlobeDrawState.smoothGroundShading &&
                                !gGlobeDrawState.untexturedOverride);
}

float fastSquareRoot(float value) {
  // Halving the bit pattern halves the exponent, and adding half of 1.0's pattern restores its
  // bias; the mantissa is only approximated. 4.0 gives exactly 2.0, 2.0 gives 1.5 instead of
  // 1.414, so the result can be about 6% too large. Zero gives a tiny positive number, not 0.
  const uint32_t bits = (std::bit_cast<uint32_t>(value) >> 1) + (std::bit_cast<uint32_t>(1.0f) >> 1);
  return std::bit_cast<float>(bits);
}

void drawGroundCell(int32_t xParity, int32_t zParity, const int32_t slots[4], const int32_t normals[2][3],
                    const SGroundPolygonTemplate& drawTemplate, const float altitudes[4], int32_t sideLength) {
  if (gGlobeHooks.countDetailPolygons) gGlobeHooks.countDetailPolygons(true);
  // Each polygon goes through the fog cut first. With ground fog on, splitAtFogBand draws what is
  // to be seen and empties the polygon, so the shading call after it returns at once; with ground
  // fog off the polygon reaches that call whole.
  auto submit = [&](std::initializer_list<int> corners, const int32_t normal[3]) {
    SGroundPolygon polygon;
    float cornerAltitudes[4];
    for (int corner : corners) {
      cornerAltitudes[polygon.count] = altitudes[corner];
      polygon.vertices[polygon.count++] = slots[corner];
    }
    std::memcpy(polygon.normal, normal, sizeof polygon.normal);
    splitAtFogBand(polygon, drawTemplate, cornerAltitudes, sideLength);
    shadeAndDrawPolygon(polygon, drawTemplate, sideLength);
  };
  enum { SW, SE, NE, NW };
  // Equal normals mean that both triangles lie in one plane, so a single quadrilateral covers the
  // cell.
  if (std::equal(normals[0], normals[0] + 3, normals[1])) {
    submit({SW, SE, NE, NW}, normals[0]);
  } else if (((xParity ^ zParity) & 1) != 0) {
    // With odd parity the diagonal runs from NW to SE, otherwise from SW to NE. Cell (3, 4) has 3
    // ^ 4 = 7, which is odd. CGroundTile::ComputeNormals splits the tile the same way; changing
    // one without the other would put normals on the wrong triangles.
    submit({SW, NW, SE}, normals[1]);
    submit({NE, NW, SE}, normals[0]);
  } else {
    submit({SW, NW, NE}, normals[0]);
    submit({SW, SE, NE}, normals[1]);
  }
  if (gGlobeHooks.countDetailPolygons) gGlobeHooks.countDetailPolygons(false);
}

void splitAtFogBand(SGroundPolygon& polygon, const SGroundPolygonTemplate& drawTemplate, const float* altitudes,
                    int32_t sideLength) {
  double fogHeight = 0.0;
  if (!globeGroundFog(fogHeight)) return;
  const int32_t h = static_cast<int32_t>(fogHeight * 256.0);
  for (int i = 0; i < polygon.count; ++i) {
    const int32_t slot = polygon.vertices[i];
    check(slot >= 0 && slot < kGroundWorkingSlots, "pf >= 0 && pf < 32");
    const int32_t altitude = toEngine(altitudes[i]);
    gGroundVertexAltitudes[slot] = altitude;
    // Taken in 64 bits because toEngine may have held the altitude at an end of the integer range.
    const int64_t above = static_cast<int64_t>(altitude) - h;
    if (above > 0 && above < kGroundFogBand) {
      // Fog falls linearly from full at the fog height to none at the top of the band. A corner 75
      // ft above, 19200 units, gets 65535 - 16383 = 49152. The result only ever raises the
      // distance fog already in the vertex.
      const auto fog = static_cast<int32_t>(65535 - above * 65535 / kGroundFogBand);
      if (fog > gEngineVertices[slot].fog) gEngineVertices[slot].fog = fog;
    }
  }
  // One counter runs through both cuts, so the second cut cannot overwrite vertices of the first
  // that the kept part still uses.
  int32_t nextSlot = kGroundSplitFirstSlot;
  SGroundPolygon upper, lower;
  // The first cut is at the fog height itself, where the new vertices get full fog.
  splitPolygonAtAltitude(polygon, h, upper, lower, true, nextSlot);
  // Emptied before the early return below, so that the caller does not draw the polygon again,
  // even when nothing is left on the viewer's side.
  polygon.count = 0;
  const bool viewerAbove = gGlobeDrawState.viewer.altitude * 256.0 > h;
  const SGroundPolygon& kept = viewerAbove ? upper : lower;
  if (kept.count < 3) return;
  SGroundPolygon top, bottom;
  // The second cut is at the top of the band, where the new vertices have plain distance fog. Fog
  // can then be interpolated from full to distance fog inside the band without spreading to the
  // ground above it. With the viewer below the fog height the whole part falls into bottom.
  splitPolygonAtAltitude(kept, h + kGroundFogBand, top, bottom, false, nextSlot);
  if (top.count >= 3) shadeAndDrawPolygon(top, drawTemplate, sideLength);
  if (bottom.count >= 3) shadeAndDrawPolygon(bottom, drawTemplate, sideLength);
}

void splitPolygonAtAltitude(const SGroundPolygon& polygon, int32_t altitude, SGroundPolygon& upper,
                            SGroundPolygon& lower, bool fullFog, int32_t& nextSlot) {
  upper = SGroundPolygon{};
  lower = SGroundPolygon{};
  std::memcpy(upper.normal, polygon.normal, sizeof upper.normal);
  std::memcpy(lower.normal, polygon.normal, sizeof lower.normal);
  auto add = [](SGroundPolygon& part, int32_t slot) {
    // A vertex beyond the eighth is dropped rather than written past the array.
    if (part.count < SGroundPolygon::kMaxVertices) part.vertices[part.count++] = slot;
  };
  // Walks the edges in order, so both parts keep the winding. A triangle with altitudes 0, 0, 100
  // cut at 50 makes two crossing vertices, f and g: lower becomes the quadrilateral v0, v1, f, g
  // and upper the triangle f, v2, g.
  for (int i = 0; i < polygon.count; ++i) {
    const int32_t d = polygon.vertices[i];
    const int32_t e = polygon.vertices[(i + 1) % polygon.count];
    const int32_t a = gGroundVertexAltitudes[d];
    const int32_t b = gGroundVertexAltitudes[e];
    // A vertex exactly at the altitude counts as below. An edge is cut only when its ends differ
    // in this test, so their altitudes differ too and makeSplitVertex never divides by zero.
    const bool dAbove = a > altitude;
    const bool eAbove = b > altitude;
    add(dAbove ? upper : lower, d);
    if (dAbove == eAbove) continue;
    const int32_t f = nextSlot++;
    makeSplitVertex(a, b, altitude, d, e, f, fullFog);
    add(upper, f);
    add(lower, f);
  }
}

// Altitudes a and b must differ, and slot f must be neither d nor e, because it is cleared before
// their vertices are read.
void makeSplitVertex(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, bool fullFog) {
  check(f >= 0 && f < kGroundWorkingSlots, "pf >= 0 && pf < 32");
  // The share of the way from d to e, 16.16. With a = 100, b = 300 and c = 150 it is 50 * 65536 /
  // 200 = 16384, a quarter.
  const int64_t t = (static_cast<int64_t>(c) - a) * 65536 / (static_cast<int64_t>(b) - a);
  const EngineVertex& p = gEngineVertices[d];
  const EngineVertex& q = gEngineVertices[e];
  EngineVertex& out = gEngineVertices[f];
  out = EngineVertex{};
  out.x = lerp(p.x, q.x, t);
  out.y = lerp(p.y, q.y, t);
  out.z = lerp(p.z, q.z, t);
  out.u = lerp(p.u, q.u, t);
  out.v = lerp(p.v, q.v, t);
  out.shade = lerp(p.shade, q.shade, t);
  out.green = lerp(p.green, q.green, t);
  out.blue = lerp(p.blue, q.blue, t);
  projectPoint(out);
  gGroundVertexAltitudes[f] = c;
  // Comes after the position is set, since the distance fog is worked out from the x, y and z of
  // the slot.
  out.fog = fullFog ? 65535 : fogLevelAtVertex(f);
}

void shadeAndDrawPolygon(SGroundPolygon& polygon, const SGroundPolygonTemplate& drawTemplate, int32_t sideLength) {
  if (polygon.count == 0) return;
  const int32_t level = gGlobeDrawState.lightLevel;
  const bool smooth = groundSmoothShading();
  // The light is written into the engine vertices themselves, so a later pass over the same slots
  // simply sets it again. Level 0 gives 256 and level 65535 gives 256 + 4095 = 4351.
  for (int i = 0; i < polygon.count; ++i) {
    EngineVertex& v = gEngineVertices[polygon.vertices[i]];
    if (smooth) {
      const int32_t light = 256 + std::clamp(level, 0, 65535) / 16;
      v.shade = light;
      v.green = light;
      v.blue = light;
    } else {
      v.shade = level / 16 + 256;
    }
  }
  // With no distance fog in reach, or a side too short to halve, the polygon goes to the renderer
  // whole.
  if (gGlobeDrawState.minimumFogDistance > kFogOffDistance || sideLength < 1) {
    gDrawPolygonByKind(polygon, drawTemplate);
    return;
  }
  check(sideLength < kLargestSide && sideLength > 0, "sideLength < 15 * 5280 * 256 && sideLength > 0");
  EngineVertex corners[4];
  // Only triangles and quadrilaterals can be subdivided; a polygon left with more corners by the
  // fog cut is drawn whole below. The corners are copied, so the subdivision does not touch the
  // working slots.
  if (polygon.count == 4 || polygon.count == 3) {
    for (int i = 0; i < polygon.count; ++i) corners[i] = gEngineVertices[polygon.vertices[i]];
    if (polygon.count == 4)
      subdivideQuad(corners, polygon.normal, drawTemplate, sideLength, gGlobeDrawState.fogRange);
    else
      subdivideTriangle(corners, polygon.normal, drawTemplate, sideLength, gGlobeDrawState.fogRange);
    return;
  }
  gDrawPolygonByKind(polygon, drawTemplate);
}

int needsFogSubdivision(int count, const EngineVertex* corners, int32_t sideLength, int32_t maxSideLength) {
  if (sideLength == 0) return 0;
  // A side up to a third of the fog range is small enough for linear interpolation. With a range
  // of 3000, a side of 4000 is halved to 2000 and then to 1000, where 3000 >= 3 * 1000 ends it, so
  // a quadrilateral gives at most 16 pieces.
  if (static_cast<int64_t>(maxSideLength) >= 3 * static_cast<int64_t>(sideLength)) return 0;
  for (int i = 1; i < count; ++i)
    if (corners[i].fog != corners[0].fog) return 1;
  return 0;
}

void subdivideQuad(const EngineVertex corners[4], const int32_t normal[3], const SGroundPolygonTemplate& drawTemplate,
                   int32_t sideLength, int32_t maxSideLength) {
  check(sideLength > 0, "sideLength > 0");
  check(maxSideLength > 0, "maxSideLength > 0");
  if (!needsFogSubdivision(4, corners, sideLength, maxSideLength)) {
    drawCorners(4, corners, normal, drawTemplate);
    return;
  }
  EngineVertex m[4];
  for (int i = 0; i < 4; ++i) {
    m[i] = midpoint(corners[i], corners[(i + 1) % 4]);
    // The fog is worked out anew at the midpoint instead of averaged; this is what brings the
    // pieces closer to the true fog curve.
    m[i].fog = fogLevelOfView(m[i]);
  }
  EngineVertex centre = midpoint(m[0], m[2]);
  centre.fog = fogLevelOfView(centre);
  const int32_t halfSide = sideLength / 2;
  // Each quarter lists its corners in the order of the whole, so the winding and the shared normal
  // stay valid.
  const EngineVertex parts[4][4] = {{corners[0], m[0], centre, m[3]},
                                    {m[0], corners[1], m[1], centre},
                                    {centre, m[1], corners[2], m[2]},
                                    {m[3], centre, m[2], corners[3]}};
  for (const auto& part : parts) subdivideQuad(part, normal, drawTemplate, halfSide, maxSideLength);
}

void subdivideTriangle(const EngineVertex corners[3], const int32_t normal[3],
                       const SGroundPolygonTemplate& drawTemplate, int32_t sideLength, int32_t maxSideLength) {
  check(sideLength > 0, "sideLength > 0");
  check(maxSideLength > 0, "maxSideLength > 0");
  if (!needsFogSubdivision(3, corners, sideLength, maxSideLength)) {
    drawCorners(3, corners, normal, drawTemplate);
    return;
  }
  EngineVertex m[3];
  for (int i = 0; i < 3; ++i) {
    m[i] = midpoint(corners[i], corners[(i + 1) % 3]);
    m[i].fog = fogLevelOfView(m[i]);
  }
  const int32_t halfSide = sideLength / 2;
  // Three corner triangles and the middle one, all wound like the whole.
  const EngineVertex parts[4][3] = {{corners[0], m[0], m[2]},
                                    {m[0], corners[1], m[1]},
                                    {m[2], m[1], corners[2]},
                                    {m[0], m[1], m[2]}};
  for (const auto& part : parts) subdivideTriangle(part, normal, drawTemplate, halfSide, maxSideLength);
}

void drawPolygonByKind(const SGroundPolygon& polygon, const SGroundPolygonTemplate& drawTemplate) {
  if (drawTemplate.kind == 0 || polygon.count < 3) return;
  bool fogged = false;
  for (int i = 0; i < polygon.count; ++i) fogged = fogged || gEngineVertices[polygon.vertices[i]].fog > 0;
  // The untextured case is tested first and so wins over blend. Only the textured, unblended case
  // looks at the vertices' fog.
  uint32_t flags;
  if (!drawTemplate.textured || gGlobeDrawState.untexturedOverride)
    flags = kDrawDepthTest | kDrawDepthWrite;
  else if (drawTemplate.blend)
    flags = 99;
  else
    flags = kDrawTextured | kDrawVertexShade | kDrawDepthTest | kDrawDepthWrite | (fogged ? kDrawFog : 0u);
  gDrawFlags = flags;
  gTextureMode = 1;
  gClippingNeeded = 1;
  selectSpanRoutine();
  if (gPathSwitch == 1)
    drawPolygon(polygon.count, polygon.vertices);
  else
    drawPolygonAlt(polygon.count, polygon.vertices);
  ++gPolygonCounter;
}

int32_t fogLevelAtOffset(double dx, double dz) {
  const float sum = static_cast<float>(dx * dx + dz * dz);
  const int32_t d = static_cast<int32_t>(std::lrint(static_cast<double>(fastSquareRoot(sum)) * 256.0));
  const int32_t minimum = gGlobeDrawState.minimumFogDistance;
  // Up to the minimum distance there is no fog; beyond it the fog grows linearly over the range.
  // With minimum 256000, range 512000 and d = 384000 it is 128000 * 65535 / 512000 = 16383.
  if (d < minimum) return 0;
  // At least 1, to keep the division below from dividing by zero.
  const int32_t range = std::max(gGlobeDrawState.fogRange, 1);
  const int64_t beyond = std::min<int64_t>(static_cast<int64_t>(d) - minimum, range);
  return static_cast<int32_t>(beyond * 65535 / range);
}

int32_t fogLevelAtEyeOffset(const SPosition& position) {
  const SVector offset = position.VectorFrom(gGlobeDrawState.viewer);
  return fogLevelAtOffset(offset.x, offset.z);
}

int32_t fogLevelAtPosition(const SPosition& position) {
  const SGlobeDrawState& s = gGlobeDrawState;
  // The order of the tests matters: zero visibility gives full fog even above the layer. Above the
  // top there is none, and at or below the bottom the plain distance fog holds. A layer without
  // thickness also returns here, before its thickness is divided by.
  if (s.visibility == 0.0) return 65535;
  if (position.altitude > s.fogLayerTop) return 0;
  const int32_t fog = fogLevelAtEyeOffset(position);
  if (position.altitude <= s.fogLayerBottom || s.fogLayerTop <= s.fogLayerBottom) return fog;
  // Inside the layer the fog follows the eye's height in it: practically full
  // distance fog while the eye is in or near the layer.
  const double share = (s.viewer.altitude - s.fogLayerBottom) / (s.fogLayerTop - s.fogLayerBottom);
  const int64_t f = std::clamp<int64_t>(65536 - static_cast<int64_t>(share), 0, 65536);
  return static_cast<int32_t>(fog * f >> 16);
}

int32_t fogLevelAtVertex(int slot) { return fogLevelOfView(gEngineVertices[slot]); }

void drawDisplayListEntry(SDisplayListItem& entry) {
  if (entry.drawn) return;
  // Marked before the callback runs, so a second request for the same entry in the frame does
  // nothing.
  entry.drawn = 1;
  // Kinds 3 and 4 get neither the transform nor an object fog of their own, so gObjectFog keeps
  // its earlier value for them. The others use engine slot 0, which also holds a tile corner
  // during CGroundTile::Draw, so entries must not be drawn in the middle of a tile.
  if (entry.kind != 3 && entry.kind != 4) {
    transformGroundPosition(gEngineVertices[0], entry.position);
    int32_t fog = fogLevelAtPosition(entry.position);
    // The user's own vehicle is never drawn more than half fogged.
    if (globeIsUserVehicle(entry.context)) fog = std::min(fog, 32768);
    gObjectFog = fog;
  }
  ++gGlobeDrawState.callbacks;
  if (entry.callback) entry.callback(entry.context);
}

bool selectGroundTexture(uint8_t* record, const char* path) {
  if (!gTextureCache || !record || !path || !*path) return false;
  char name[17] = {};
  // The record carries the texture name in its 16 bytes from byte 8, without a sure terminator;
  // the 17th byte of name supplies it.
  std::memcpy(name, record + 8, 16);
  if (!gGlobeDrawState.loadTextures && gTextureCache->find(-1, name) < 0) return false;
  try {
    // A texture that cannot be loaded becomes a false result, which lets the caller fall back to
    // another texture instead of ending the frame.
    gTextureCache->selectTexture(record, path);
  } catch (const VRK_WinException&) {
    return false;
  }
  return gActiveTexture.side > 0;
}

bool selectDefaultGroundTexture() {
  static uint8_t record[24];
  // The record is kept between calls, so it is cleared first; otherwise the tail of a longer
  // earlier name would remain behind a shorter one.
  std::memset(record, 0, sizeof record);
  std::memcpy(record + 8, gGlobeDrawState.defaultTextureName,
              strnlen(gGlobeDrawState.defaultTextureName, sizeof gGlobeDrawState.defaultTextureName));
  const std::string path = std::string("art\\") + gGlobeDrawState.defaultTextureName;
  return selectGroundTexture(record, path.c_str());
}
