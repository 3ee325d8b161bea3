#pragma once
// The rigid transform of models and objects: p' = p R + t on row vectors, so R
// is the transpose of the SMatrix of the same angles.
//
// The integer interface takes angles in units of 3.1415/32768 radian (pi taken
// as 3.1415 here) and offsets in 1/256 foot.
#include <cstdint>

#include "foundation/math/vector.h"

struct STransform {
  // Row-major rotation.
  double r[3][3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
  double tx = 0.0, ty = 0.0, tz = 0.0;  // feet
  // 0 only while R is the identity / the translation is zero; the composition
  // takes shorter paths for parts a transform does not have.
  int32_t hasRotation = 0;
  int32_t hasTranslation = 0;

  STransform() = default;
  STransform(const STransform& other) = default;
  STransform& operator=(const STransform& other) = default;

  void Set(double r00, double r01, double r02, double r10, double r11, double r12, double r20,
           double r21, double r22, double x, double y, double z);
  // forward: the body-to-world transform of an object at those angles and
  // offsets; otherwise its inverse.
  void Build(int pitch, int bank, int heading, int x, int y, int z, bool forward);
  void BuildForward(int pitch, int bank, int heading, int x, int y, int z);
  void BuildInverse(int pitch, int bank, int heading, int x, int y, int z);

  // out = this transform followed by other (out may be either operand).
  void Multiply(STransform& out, const STransform& other) const;
  void MultiplyInPlace(const STransform& other);
  void TransformPoint(SVector& out, const SVector& in) const;
  void RotateVector(SVector& out, const SVector& in) const;
  // A point in 1/256 units transformed in place, truncated toward zero.
  void TransformFixedPoint(int& x, int& y, int& z) const;
  void Scale(double factor);
  void SetTranslation(double x, double y, double z);
  void ScaleTranslation(double factor);
  STransform& GetInverse(STransform& out) const;
  void Invert();
  // Angle triple (radians) and translation (feet).
  void GetAnglesAndOffset(SVector& offset, SVector& angles) const;
  // The integers that Build would take to make this transform.
  void GetAngles(int& pitch, int& bank, int& heading, int& x, int& y, int& z) const;
  void GetInverseAngles(int& pitch, int& bank, int& heading, int& x, int& y, int& z) const;
};
