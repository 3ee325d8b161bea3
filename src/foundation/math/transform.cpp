/*
 * Builds, composes, inverts and applies transforms on row vectors, and converts them to and from
 * integer angles and offsets. The builders fill the matrix, the translation and two flags;
 * Multiply reads the flags to skip work, while the point functions use the full matrix regardless.
 * Multiply and GetInverse finish a local result before storing it, which is what lets
 * MultiplyInPlace and Invert pass the object itself as output. Inversion relies on the matrix
 * being a pure rotation, whose inverse is its transpose.
 */
#include "foundation/math/transform.h"

#include <cstring>

#include "foundation/math/math_util.h"
#include "foundation/math/matrix.h"

namespace {
// Building multiplies by this value and GetAngles divides by it, so the two must share it for
// angles to survive the round trip. 16384 units become 1.57075 radians.
constexpr double kTransformPi = 3.1415;

void setIdentity(double r[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = i == j ? 1.0 : 0.0;
}

// The SMatrix of (pitch, heading, bank) from integer angle units.
SMatrix matrixFromUnits(int pitch, int bank, int heading) {
  const double f = kTransformPi / 32768.0;
  SMatrix m;
  // The integer arguments come as pitch, bank, heading, but the angle triple is pitch, heading,
  // bank, so the last two change places here.
  m.SetFromAngles(SVector(pitch * f, heading * f, bank * f));
  return m;
}

// The forward build asks for the transpose because points are row vectors; the inverse build takes
// the matrix as it stands, which is the transpose of the forward one.
void storeMatrix(double r[3][3], const SMatrix& m, bool transposed) {
  const double rows[3][3] = {{m.m00, m.m01, m.m02}, {m.m10, m.m11, m.m12}, {m.m20, m.m21, m.m22}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = transposed ? rows[j][i] : rows[i][j];
}
}  // namespace

void STransform::Set(double r00, double r01, double r02, double r10, double r11, double r12,
                     double r20, double r21, double r22, double x, double y, double z) {
  const double values[3][3] = {{r00, r01, r02}, {r10, r11, r12}, {r20, r21, r22}};
  hasRotation = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      r[i][j] = values[i][j];
      // The comparison is exact: an element off by a rounding error already marks a rotation. That
      // costs a longer path in Multiply but never a wrong product.
      if (values[i][j] != (i == j ? 1.0 : 0.0)) hasRotation = 1;
    }
  tx = x;
  ty = y;
  tz = z;
  hasTranslation = (x != 0.0 || y != 0.0 || z != 0.0) ? 1 : 0;
}

void STransform::Build(int pitch, int bank, int heading, int x, int y, int z, bool forward) {
  if (forward)
    BuildForward(pitch, bank, heading, x, y, z);
  else
    BuildInverse(pitch, bank, heading, x, y, z);
}

void STransform::BuildForward(int pitch, int bank, int heading, int x, int y, int z) {
  // Zero angles bypass the trigonometry and give an exact identity, which is what permits the flag
  // to be 0.
  if (pitch == 0 && bank == 0 && heading == 0) {
    setIdentity(r);
    hasRotation = 0;
  } else {
    storeMatrix(r, matrixFromUnits(pitch, bank, heading), true);
    hasRotation = 1;
  }
  tx = x / 256.0;
  ty = y / 256.0;
  tz = z / 256.0;
  hasTranslation = (x != 0 || y != 0 || z != 0) ? 1 : 0;
}

void STransform::BuildInverse(int pitch, int bank, int heading, int x, int y, int z) {
  // Negated as doubles: the int range has no positive twin of its minimum.
  const double px = -static_cast<double>(x) / 256.0, py = -static_cast<double>(y) / 256.0,
               pz = -static_cast<double>(z) / 256.0;
  if (pitch == 0 && bank == 0 && heading == 0) {
    setIdentity(r);
    hasRotation = 0;
    tx = px;
    ty = py;
    tz = pz;
  } else {
    // From p' = pR + t follows p = p'R⁻¹ - tR⁻¹, so the negated offset has to be turned by the
    // inverse rotation too. Without a rotation, the plain negated offset above is enough.
    storeMatrix(r, matrixFromUnits(pitch, bank, heading), false);
    hasRotation = 1;
    // The row vector (-x, -y, -z) / 256 times the inverse rotation.
    tx = px * r[0][0] + py * r[1][0] + pz * r[2][0];
    ty = px * r[0][1] + py * r[1][1] + pz * r[2][1];
    tz = px * r[0][2] + py * r[1][2] + pz * r[2][2];
  }
  hasTranslation = (x != 0 || y != 0 || z != 0) ? 1 : 0;
}

// With a applied first, pRa + ta goes through b and gives the rotation RaRb and the translation
// taRb + tb. If ta is (10, 0, 0), the first row of Rb is (0, 0, 1) and tb is (0, 5, 0), the
// translation becomes (0, 5, 10).
void STransform::Multiply(STransform& out, const STransform& b) const {
  const STransform& a = *this;
  if (!b.hasRotation && !b.hasTranslation) {
    out = a;
    return;
  }
  if (!a.hasRotation && !a.hasTranslation) {
    out = b;
    return;
  }
  // Filled apart from out, which may be a or b; writing there directly would overwrite elements
  // that later sums still read.
  STransform result;
  if (!b.hasRotation) {
    // A followed by a pure translation.
    std::memcpy(result.r, a.r, sizeof result.r);
    result.tx = a.tx + b.tx;
    result.ty = a.ty + b.ty;
    result.tz = a.tz + b.tz;
  } else {
    if (!a.hasRotation) {
      std::memcpy(result.r, b.r, sizeof result.r);
    } else {
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          result.r[i][j] = a.r[i][0] * b.r[0][j] + a.r[i][1] * b.r[1][j] + a.r[i][2] * b.r[2][j];
    }
    if (a.hasTranslation) {
      result.tx = a.tx * b.r[0][0] + a.ty * b.r[1][0] + a.tz * b.r[2][0] + b.tx;
      result.ty = a.tx * b.r[0][1] + a.ty * b.r[1][1] + a.tz * b.r[2][1] + b.ty;
      result.tz = a.tx * b.r[0][2] + a.ty * b.r[1][2] + a.tz * b.r[2][2] + b.tz;
    } else {
      result.tx = b.tx;
      result.ty = b.ty;
      result.tz = b.tz;
    }
  }
  // Two rotations may cancel and still leave the flag at 1. A 1 means the part may be present;
  // only a 0 is a promise.
  result.hasRotation = (a.hasRotation || b.hasRotation) ? 1 : 0;
  result.hasTranslation = (a.hasTranslation || b.hasTranslation) ? 1 : 0;
  out = result;
}

void STransform::MultiplyInPlace(const STransform& other) { Multiply(*this, other); }

void STransform::RotateVector(SVector& out, const SVector& in) const {
  // Copied first because out may be the same vector as in, as it is when TransformFixedPoint calls
  // TransformPoint.
  const SVector p = in;
  out.x = p.x * r[0][0] + p.y * r[1][0] + p.z * r[2][0];
  out.y = p.x * r[0][1] + p.y * r[1][1] + p.z * r[2][1];
  out.z = p.x * r[0][2] + p.y * r[1][2] + p.z * r[2][2];
}

void STransform::TransformPoint(SVector& out, const SVector& in) const {
  // Rotation comes before the offset; the other order would turn the translation as well.
  RotateVector(out, in);
  out.x += tx;
  out.y += ty;
  out.z += tz;
}

void STransform::TransformFixedPoint(int& x, int& y, int& z) const {
  SVector p(x / 256.0, y / 256.0, z / 256.0);
  TransformPoint(p, p);
  x = static_cast<int>(p.x * 256.0);
  y = static_cast<int>(p.y * 256.0);
  z = static_cast<int>(p.z * 256.0);
}

void STransform::Scale(double factor) {
  for (auto& row : r)
    for (double& v : row) v *= factor;
  ScaleTranslation(factor);
}

void STransform::SetTranslation(double x, double y, double z) {
  tx = x;
  ty = y;
  tz = z;
  // Set even for a zero offset, which is allowed: Multiply then merely does additions it could
  // have skipped.
  hasTranslation = 1;
}

void STransform::ScaleTranslation(double factor) {
  tx *= factor;
  ty *= factor;
  tz *= factor;
}

STransform& STransform::GetInverse(STransform& out) const {
  STransform inverse;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) inverse.r[i][j] = r[j][i];
  // Minus the translation times the transposed matrix, that is, the negated dot product of the
  // translation with row 0; the next two use rows 1 and 2.
  inverse.tx = -(r[0][0] * tx + r[0][1] * ty + r[0][2] * tz);
  inverse.ty = -(r[1][0] * tx + r[1][1] * ty + r[1][2] * tz);
  inverse.tz = -(r[2][0] * tx + r[2][1] * ty + r[2][2] * tz);
  // The flags carry over, since a transposed identity is an identity and a zero translation stays
  // zero.
  inverse.hasRotation = hasRotation;
  inverse.hasTranslation = hasTranslation;
  out = inverse;
  return out;
}

void STransform::Invert() { GetInverse(*this); }

void STransform::GetAnglesAndOffset(SVector& offset, SVector& angles) const {
  if (hasRotation) {
    // R transposed is the SMatrix of the angles.
    const SMatrix m(r[0][0], r[1][0], r[2][0], r[0][1], r[1][1], r[2][1], r[0][2], r[1][2],
                    r[2][2]);
    angles.SetAnglesFromMatrix(m);
  } else {
    angles = SVector();
  }
  offset = SVector(tx, ty, tz);
}

void STransform::GetAngles(int& pitch, int& bank, int& heading, int& x, int& y, int& z) const {
  SVector offset, angles;
  GetAnglesAndOffset(offset, angles);
  // Offsets beyond the int range (a far pose read from a file) stop at its
  // ends rather than wrap.
  x = TruncateToInt32(offset.x * 256.0);
  y = TruncateToInt32(offset.y * 256.0);
  z = TruncateToInt32(offset.z * 256.0);
  // Pitch is kept to 16 bits with its sign; heading uses 32767, not 32768.
  pitch = static_cast<int16_t>(TruncateToInt32(angles.x / kTransformPi * 32768.0));
  bank = TruncateToInt32(angles.z / kTransformPi * 32768.0);
  // A half turn of 3.14159 radians gives 32767 here, within signed 16 bits, where the factor 32768
  // would give 32768. The price is a slight loss: a heading built from 16384 comes back as 16383.
  heading = TruncateToInt32(angles.y / kTransformPi * 32767.0);
}

void STransform::GetInverseAngles(int& pitch, int& bank, int& heading, int& x, int& y,
                                  int& z) const {
  STransform inverse;
  GetInverse(inverse).GetAngles(pitch, bank, heading, x, y, z);
}
