// Segment tests in 16.16 fixed point against planes, boxes and the polygons
// of a model's display list. Products and differences are 64-bit: two 16.16
// numbers multiply to 48 bits.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/errors/vrk_exception.h"
#include "globe/ground_util.h"
#include "render/mrgl/mrgl.h"

namespace {

constexpr int64_t kOne = 65536;

// The dot product of 16.16 vectors, each product brought back to 16.16.
int64_t dotFixed(const int32_t a[3], const int64_t b[3]) {
  int64_t sum = 0;
  for (int i = 0; i < 3; ++i) sum += (int64_t{a[i]} * b[i]) >> 16;
  return sum;
}

// Polygon kinds the model test looks at; all of them have the textured
// layout: kind, corner count, normal x, y, z, plane distance, then a vertex
// index, u and v for each corner.
bool isPolygonKind(int32_t kind) {
  switch (kind) {
    case 14: case 17: case 24: case 30: case 34: case 41: case 51: case 52: case 56: case 62: case 65:
      return true;
    default:
      return false;
  }
}

constexpr int kPolygonHead = 6;   // words before the corners
constexpr int kCornerWords = 3;

// The vertex of a polygon corner, or null when the corner names a vertex the
// list does not hold.
const int32_t* cornerVertex(const int32_t* polygon, const int32_t* vertexList, int corner) {
  const int64_t index = int64_t{polygon[kPolygonHead + kCornerWords * corner]} - vertexList[1];
  if (index < 0 || index >= vertexList[2]) return nullptr;
  return vertexList + 3 + 3 * index;
}

// The point in the fan of triangles (first corner, corner i - 1, corner i) of
// a polygon, on two chosen axes.
bool pointInFan(const int32_t* polygon, const int32_t* vertexList, const int32_t point[3], int axisA, int axisB) {
  const int count = polygon[1];
  const int32_t* first = cornerVertex(polygon, vertexList, 0);
  if (!first) return false;
  // Differences of 32-bit coordinates need 33 bits; the triangle test takes
  // them as they wrap to 32.
  auto rel = [first](const int32_t* v, int axis) {
    return static_cast<int>(int64_t{v[axis]} - first[axis]);
  };
  const int32_t* previous = cornerVertex(polygon, vertexList, 1);
  for (int i = 2; i < count && previous; ++i) {
    const int32_t* current = cornerVertex(polygon, vertexList, i);
    if (!current) return false;
    if (pointInTriangle2D(rel(point, axisA), rel(point, axisB), rel(previous, axisA), rel(previous, axisB),
                          rel(current, axisA), rel(current, axisB)))
      return true;
    previous = current;
  }
  return false;
}

// The box test shared by both box functions: 0 miss, 1 hit (entry axis, its
// fraction and point set), 2 origin inside.
int boxEntry(const int32_t origin[3], const int32_t end[3], const int32_t boxMin[3], const int32_t boxMax[3],
             int& axis, int64_t& fraction, int32_t point[3], bool& enteredMaximum) {
  bool inside = true;
  int64_t candidate[3] = {0, 0, 0};
  int side[3] = {0, 0, 0};  // -1 below the minimum, 1 above the maximum, 0 between
  for (int i = 0; i < 3; ++i) {
    if (origin[i] < boxMin[i]) {
      side[i] = -1;
      candidate[i] = boxMin[i];
      inside = false;
    } else if (origin[i] > boxMax[i]) {
      side[i] = 1;
      candidate[i] = boxMax[i];
      inside = false;
    }
  }
  if (inside) return 2;
  int64_t fractions[3] = {-1, -1, -1};
  for (int i = 0; i < 3; ++i) {
    const int64_t delta = int64_t{end[i]} - origin[i];
    if (side[i] != 0 && delta != 0) fractions[i] = (candidate[i] - origin[i]) * kOne / delta;
  }
  axis = 0;
  for (int i = 1; i < 3; ++i)
    if (fractions[i] > fractions[axis]) axis = i;
  fraction = fractions[axis];
  if (fraction < 0 || fraction > 65535) return 0;
  for (int i = 0; i < 3; ++i) {
    if (i == axis) {
      point[i] = static_cast<int32_t>(candidate[i]);
      continue;
    }
    const int64_t coordinate = origin[i] + (int64_t{end[i]} - origin[i]) * fraction / kOne;
    if (coordinate < boxMin[i] || coordinate > boxMax[i]) return 0;
    point[i] = static_cast<int32_t>(coordinate);
  }
  enteredMaximum = side[axis] > 0;
  return 1;
}

}  // namespace

int segmentPlaneFixed(const int32_t start[3], const int32_t end[3], const int32_t planePoint[3],
                      const int32_t planeNormal[3], int32_t& fraction, int32_t point[3]) {
  int64_t d[3], fromPlane[3];
  for (int i = 0; i < 3; ++i) {
    d[i] = int64_t{end[i]} - start[i];
    fromPlane[i] = int64_t{start[i]} - planePoint[i];
  }
  const int64_t nd = dotFixed(planeNormal, d);
  if (nd == 0) return 0;
  // Tested before truncating: with a tiny n . d the quotient can lie far
  // outside the range of an integer.
  const double t = -65536.0 * static_cast<double>(dotFixed(planeNormal, fromPlane)) / static_cast<double>(nd);
  if (!(t >= 0.0 && t <= 65536.0)) return 0;
  fraction = static_cast<int32_t>(t);
  for (int i = 0; i < 3; ++i)
    point[i] = static_cast<int32_t>(start[i] + static_cast<int64_t>(fraction / 65536.0 * static_cast<double>(d[i])));
  return 1;
}

int pointInTriangle2D(int a, int b, int c, int d, int e, int f) {
  const float pa = a / 256.0f, pb = b / 256.0f, pc = c / 256.0f, pd = d / 256.0f, pe = e / 256.0f,
              pf = f / 256.0f;
  float t = 0.0f, u = 0.0f;
  if (c != 0) {
    t = (pc * pb - pd * pa) / (pc * pf - pd * pe);
    u = (pa - pe * t) / pc;
  } else {
    t = pa / pe;
    u = (pb - pf * t) / pd;
  }
  return t >= 0.0f && t <= 1.0f && u >= 0.0f && u + t <= 1.0f ? 1 : 0;
}

int segmentBoxHitPoint(const int32_t origin[3], const int32_t end[3], const int32_t boxMin[3],
                       const int32_t boxMax[3], int32_t hitPoint[3], int32_t faceNormal[3]) {
  int axis = 0;
  int64_t fraction = 0;
  int32_t point[3] = {0, 0, 0};
  bool enteredMaximum = false;
  if (boxEntry(origin, end, boxMin, boxMax, axis, fraction, point, enteredMaximum) != 1) return 0;
  for (int i = 0; i < 3; ++i) {
    hitPoint[i] = point[i];
    faceNormal[i] = 0;
  }
  faceNormal[axis] = enteredMaximum ? 65535 : -65535;
  return 1;
}

int segmentHitsBox(const int32_t origin[3], const int32_t end[3], const int32_t boxMin[3],
                   const int32_t boxMax[3], int32_t maxFraction) {
  int axis = 0;
  int64_t fraction = 0;
  int32_t point[3] = {0, 0, 0};
  bool enteredMaximum = false;
  const int result = boxEntry(origin, end, boxMin, boxMax, axis, fraction, point, enteredMaximum);
  if (result == 2) return 1;
  return result == 1 && fraction < maxFraction ? 1 : 0;
}

int segmentHitsPolygon(const int32_t* polygon, const int32_t* vertexList, const int32_t start[3],
                       const int32_t end[3], SModelHit& hit) {
  if (polygon[1] < 3) return 0;
  const int32_t* first = cornerVertex(polygon, vertexList, 0);
  if (!first) return 0;
  const int32_t* normal = polygon + 2;
  int32_t t = 0;
  int32_t point[3] = {0, 0, 0};
  if (!segmentPlaneFixed(start, end, first, normal, t, point)) return 0;
  if (hit.hit && hit.fraction <= t) return 0;
  // Project across the normal's largest component, where the polygon shows
  // its largest area.
  const int64_t ax = std::llabs(normal[0]), ay = std::llabs(normal[1]), az = std::llabs(normal[2]);
  int axisA = 0, axisB = 1;  // z largest: x and y
  if (ax >= ay && ax >= az) {
    axisA = 1;
    axisB = 2;
  } else if (ay >= az) {
    axisA = 0;
    axisB = 2;
  }
  if (!pointInFan(polygon, vertexList, point, axisA, axisB)) return 0;
  hit.hit = 1;
  hit.fraction = t;
  for (int i = 0; i < 3; ++i) {
    hit.point[i] = point[i];
    hit.normal[i] = normal[i];
  }
  return 1;
}

int pointInPolygonXZ(const int32_t* polygon, const int32_t* vertexList, const int32_t point[3]) {
  return pointInFan(polygon, vertexList, point, 0, 2) ? 1 : 0;
}

int segmentModelIntersection(const int32_t* displayList, const int32_t start[3], const int32_t end[3],
                             SModelHit& hit) {
  if (displayList[0] != MRGL_MAGNIFY) VRK_RAISE("This is not a model", gMsgInternalError);
  const int32_t* r = displayList;
  while (r[0] != MRGL_VLIST) {
    if (r[0] == MRGL_RETURN) VRK_RAISE("Could not locate vertex list", gMsgInternalError);
    r += MRGLSize(r) / 4;
  }
  const int32_t* vertexList = r;

  // The segment's bounding box: a polygon whose corners all lie beyond one
  // of its sides cannot be met.
  int32_t low[3], high[3];
  for (int i = 0; i < 3; ++i) {
    low[i] = std::min(start[i], end[i]);
    high[i] = std::max(start[i], end[i]);
  }
  int result = 0;
  for (; r[0] != MRGL_RETURN; r += MRGLSize(r) / 4) {
    if (!isPolygonKind(r[0])) continue;
    unsigned common = 0x3F;  // below x, above x, below y, above y, below z, above z
    for (int corner = 0; corner < r[1] && common != 0; ++corner) {
      const int32_t* v = cornerVertex(r, vertexList, corner);
      if (!v) {
        common = 0x40;  // names a vertex the list lacks: not tested
        break;
      }
      unsigned codes = 0;
      for (int i = 0; i < 3; ++i) {
        if (v[i] < low[i]) codes |= 1u << (2 * i);
        if (v[i] > high[i]) codes |= 2u << (2 * i);
      }
      common &= codes;
    }
    if (common != 0) continue;
    if (segmentHitsPolygon(r, vertexList, start, end, hit)) {
      hit.hit = 1;
      result = 1;
      if (hit.firstHitOnly) return 1;
    }
  }
  return result;
}
