/*
 * Converts attitudes between angle triples, matrices and quaternions, and supplies the
 * quaternion's rate of change for integration. Both matrix setters fill the second and third
 * columns and derive the first from them. Angles reach a quaternion by way of a matrix.
 */
#include "foundation/math/matrix.h"

#include <cmath>

#include "foundation/math/math_util.h"
#include "foundation/math/vector.h"

// The first column of a rotation is the cross product of the other two, row by row.
static void completeFirstColumn(SMatrix& m) {
  // Reads the other six elements, so they must be set before the call.
  m.m00 = m.m11 * m.m22 - m.m12 * m.m21;
  m.m10 = m.m21 * m.m02 - m.m22 * m.m01;
  m.m20 = m.m12 * m.m01 - m.m11 * m.m02;
}

void SMatrix::SetFromAngles(const SVector& angles) {
  const double sp = std::sin(angles.x), cp = std::cos(angles.x);
  const double sh = std::sin(angles.y), ch = std::cos(angles.y);
  const double sb = std::sin(angles.z), cb = std::cos(angles.z);
  m01 = cb * sp * sh - sb * ch;
  m02 = sh * cp;
  m11 = cb * cp;
  m12 = -sp;
  m21 = cb * sp * ch + sh * sb;
  m22 = ch * cp;
  completeFirstColumn(*this);
}

// Nothing is normalised here: the entries are quadratic in q, so a q of unit length is needed for
// a pure rotation.
void SMatrix::SetFromQuaternion(const SQuaternion& q) {
  const double w = q.w, x = q.x, y = q.y, z = q.z;
  m01 = 2.0 * (z * y - x * w);
  m02 = 2.0 * (z * x + y * w);
  m11 = w * w - x * x + y * y - z * z;
  m12 = 2.0 * (y * x - z * w);
  m21 = 2.0 * (y * x + z * w);
  m22 = w * w + x * x - y * y - z * z;
  completeFirstColumn(*this);
}

// The transpose of a rotation is its inverse, so this takes a world vector back to body axes.
SVector SMatrix::TransposeTimes(const SVector& v) const {
  SVector out;
  if (v.x != 0.0) {
    out.x += m00 * v.x;
    out.y += m01 * v.x;
    out.z += m02 * v.x;
  }
  if (v.y != 0.0) {
    out.x += m10 * v.y;
    out.y += m11 * v.y;
    out.z += m12 * v.y;
  }
  if (v.z != 0.0) {
    out.x += m20 * v.z;
    out.y += m21 * v.z;
    out.z += m22 * v.z;
  }
  return out;
}

void SQuaternion::SetDerivative(const SQuaternion& q, const SVector& v) {
  // A q that is too long makes k negative and shrinks it: a squared length of 1.02 with gain 10
  // gives k = -0.2. The gain is this object's, not q's.
  const double k = q.NormError() * gain;
  const double dw = k * q.w - (q.y * v.y + q.z * v.x + q.x * v.z);
  const double dx = q.z * v.y - q.y * v.x + k * q.x + q.w * v.z;
  const double dy = q.x * v.x + q.w * v.y - q.z * v.z + k * q.y;
  const double dz = q.w * v.x - q.x * v.y + q.y * v.z + k * q.z;
  // Members are written only after all four sums are done, so q may be this same object.
  w = dw * 0.5;
  x = dx * 0.5;
  y = dy * 0.5;
  z = dz * 0.5;
}

// A difference of exactly 0 counts as positive.
static double withSignOf(double magnitude, double difference) {
  return difference < 0.0 ? -magnitude : magnitude;
}

void SQuaternion::SetFromMatrix(const SMatrix& m) {
  // The root is never negative, so of q and -q, which describe the same rotation, the one with w
  // >= 0 results. The signs of the other components come from differences of mirrored elements.
  w = SafeSqrt(m.m00 + m.m11 + m.m22 + 1.0) * 0.5;
  const double ww = w * w;
  x = withSignOf(SafeSqrt(ww - (m.m00 + m.m11) * 0.5), m.m10 - m.m01);
  y = withSignOf(SafeSqrt(ww - (m.m00 + m.m22) * 0.5), m.m02 - m.m20);
  z = withSignOf(SafeSqrt(ww - (m.m11 + m.m22) * 0.5), m.m21 - m.m12);
}

void SQuaternion::SetFromAngles(const SVector& angles) {
  SMatrix m;
  m.SetFromAngles(angles);
  SetFromMatrix(m);
}
