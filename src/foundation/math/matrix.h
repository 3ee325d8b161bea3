#pragma once
// The 3 x 3 rotation matrix and the attitude quaternion.
//
// SMatrix acts on column vectors (v' = M v) and maps body axes to world axes.
// The quaternion's x component belongs to the matrix's third axis (north), its
// z component to the first (east).

struct SVector;
struct SQuaternion;

struct SMatrix {
  // Row-major.
  double m00 = 1.0, m01 = 0.0, m02 = 0.0;
  double m10 = 0.0, m11 = 1.0, m12 = 0.0;
  double m20 = 0.0, m21 = 0.0, m22 = 1.0;

  SMatrix() = default;  // identity
  SMatrix(double a00, double a01, double a02, double a10, double a11, double a12, double a20,
          double a21, double a22)
      : m00(a00), m01(a01), m02(a02), m10(a10), m11(a11), m12(a12), m20(a20), m21(a21), m22(a22) {}

  // The rotation H(heading) P(pitch) B(bank) of an angle triple.
  void SetFromAngles(const SVector& angles);
  void SetFromQuaternion(const SQuaternion& q);
  // Transpose of M times v, skipping components equal to 0.
  SVector TransposeTimes(const SVector& v) const;
};

struct SQuaternion {
  double w = 1.0;
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  // Strength of the pull back toward unit length in SetDerivative.
  double gain = 10.0;

  SQuaternion() = default;
  SQuaternion(double aw, double ax, double ay, double az) : w(aw), x(ax), y(ay), z(az) {}

  double NormError() const { return 1.0 - w * w - x * x - y * y - z * z; }
  // This becomes the time derivative of q under the body rates (pitch, heading,
  // bank rates in radians per second), with a term that keeps q near unit length.
  void SetDerivative(const SQuaternion& q, const SVector& rates);
  void SetFromMatrix(const SMatrix& m);  // the gain is kept
  void SetFromAngles(const SVector& angles);
};
