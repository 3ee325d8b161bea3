/*
 * Supplies the arithmetic of Cartesian, single-precision and polar vectors, and the reading of
 * angles from a rotation matrix. SetFromPolar and SPolarVector::Set are inverses and share one
 * sign rule: y points up while positive pitch points down, so both negate. Lengths and angles go
 * through the guarded Safe functions, and zero vectors are handled before a division.
 */
#include "foundation/math/vector.h"

#include <cmath>

#include "foundation/math/math_util.h"
#include "foundation/math/matrix.h"
#include "foundation/geodesy/position.h"
#include "foundation/math/units.h"

void SVector::AssignIfDifferent(const SVector& other) {
  // A NaN compares unequal even to itself, so a vector holding one is assigned again.
  if (x == other.x && y == other.y && z == other.z) return;
  *this = other;
}

void SVector::SetFromInts(int ax, int ay, int az) {
  x = ax;
  y = ay;
  z = az;
}

void SVector::SetFromFixed(int ax, int ay, int az) {
  x = ax / 256.0;
  y = ay / 256.0;
  z = az / 256.0;
}

void SVector::SetFromPolar(const SPolarVector& polar) {
  const double r = polar.range, p = polar.pitch, h = polar.heading;
  // The special cases give the general formula's result with exact zeros and fewer sine and cosine
  // calls.
  if (p == 0.0 && h == 0.0) {
    *this = {0.0, 0.0, r};
  } else if (p == 0.0) {
    *this = {r * std::sin(h), 0.0, r * std::cos(h)};
  } else if (h == 0.0) {
    *this = {0.0, -r * std::sin(p), r * std::cos(p)};
  } else {
    const double horizontal = r * std::cos(p);
    *this = {horizontal * std::sin(h), -r * std::sin(p), horizontal * std::cos(h)};
  }
}

SVector& SVector::operator+=(const SVector& o) {
  x += o.x;
  y += o.y;
  z += o.z;
  return *this;
}

SVector SVector::Cross(const SVector& o) const {
  return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
}

double SVector::Length() const { return SafeSqrt(LengthSquared()); }

void SVector::SetLength(double length) {
  const double current = Length();
  // A zero vector has no direction to scale, and dividing by its length would yield NaN. Otherwise
  // (3, 0, 4) set to 10 is doubled to (6, 0, 8).
  if (current == 0.0) {
    *this = {0.0, 0.0, 0.0};
    return;
  }
  const double f = length / current;
  x *= f;
  y *= f;
  z *= f;
}

SVector SVector::GetNormalized() const {
  SVector copy = *this;
  copy.Normalize();
  return copy;
}

SVector SVector::Zero() {
  *this = {0.0, 0.0, 0.0};
  return *this;
}

double SVector::MaxAbsComponent() const {
  // fmax passes over a NaN when its other argument is a number, so the result is NaN only if all
  // three components are.
  return std::fmax(std::fabs(x), std::fmax(std::fabs(y), std::fabs(z)));
}

int SVector::ClampMaxComponent(SVector& v, double limit) {
  const double largest = v.MaxAbsComponent();
  if (!(largest > limit)) return 0;
  // With a limit of 4, (2, -8, 4) is halved to (1, -4, 2).
  v = v * (limit / largest);
  return 1;
}

void SVector::SnapToZero(double epsilon) {
  // Written as a negated test so that a NaN component also becomes 0, as does one equal to
  // epsilon.
  if (!(std::fabs(x) > epsilon)) x = 0.0;
  if (!(std::fabs(y) > epsilon)) y = 0.0;
  if (!(std::fabs(z) > epsilon)) z = 0.0;
}

bool SVector::IsNaN() const { return std::isnan(x) || std::isnan(y) || std::isnan(z); }

SVector SVector::Rotate(const SMatrix& m) const {
  // Uses the rows of M; RotateInverse uses the columns. An STransform built forward from the same
  // angles stores M transposed, so its RotateVector gives this same result.
  return {m.m00 * x + m.m01 * y + m.m02 * z, m.m10 * x + m.m11 * y + m.m12 * z,
          m.m20 * x + m.m21 * y + m.m22 * z};
}

SVector SVector::RotateInverse(const SMatrix& m) const {
  return {m.m00 * x + m.m10 * y + m.m20 * z, m.m01 * x + m.m11 * y + m.m21 * z,
          m.m02 * x + m.m12 * y + m.m22 * z};
}

void SVector::SetAnglesFromMatrix(const SMatrix& m) {
  // In a rotation matrix m02 and m22 share the factor cos(pitch), as do m10 and m11, and it
  // cancels in each quotient.
  x = -SafeAsin(m.m12);
  y = SafeAtan2(m.m02, m.m22);
  z = SafeAtan2(m.m10, m.m11);
}

void SVector::Print(int& px, int& py, const char* format) const {
  PrintTextLine(&px, &py, format ? format : "%f %f %f", x, y, z);
}

SFloatVector::SFloatVector(const SVector& v)
    : x(static_cast<float>(v.x)), y(static_cast<float>(v.y)), z(static_cast<float>(v.z)) {}

float SFloatVector::Length() const { return std::sqrt(x * x + y * y + z * z); }

void SFloatVector::SetLength(float length) {
  const float current = Length();
  if (current == 0.0f) {
    x = y = z = 0.0f;
    return;
  }
  const float f = length / current;
  x *= f;
  y *= f;
  z *= f;
}

void SPolarVector::Set(const SVector& v) {
  range = v.Length();
  // (0, -3, 4) has range 5, heading 0 and pitch -asin(-0.6), about 0.64 radian below the horizon.
  if (range != 0.0) {
    heading = SafeAtan2(v.x, v.z);
    pitch = -SafeAsin(v.y / range);
  } else {
    pitch = 0.0;
    heading = 0.0;
  }
}

void SPolarVector::Set(const SPosition& from, const SPosition& to) {
  const SPolarVector v = from.PolarVectorTo(to);
  if (!(v == *this)) *this = v;
}

void SPolarVector::Reverse() {
  pitch = -pitch;
  // The opposite direction lies half a turn round; the sum may leave the range WrapRadiansPi
  // keeps, so it is wrapped.
  heading = WrapRadiansPi(heading + kPi);
}
