#pragma once
// The engine's vectors: the double 3-vector SVector, its single-precision twin
// SFloatVector and the polar vector SPolarVector.
//
// World axes: x east, y up, z north, in feet; the triple is left-handed.
// Angle triples are held in an SVector as x = pitch, y = heading, z = bank,
// radians; heading runs from north toward east, positive pitch points the nose
// down, positive bank lowers the left side.

struct SMatrix;
struct SPosition;
struct SPolarVector;

struct SVector {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  SVector() = default;
  SVector(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
  SVector(const SVector& other) = default;
  SVector& operator=(const SVector& other) = default;

  // Assigns only when some component differs.
  void AssignIfDifferent(const SVector& other);
  void SetFromInts(int ax, int ay, int az);
  void SetFromFixed(int ax, int ay, int az);  // each in 1/256 units
  void SetFromPolar(const SPolarVector& polar);

  SVector operator+(const SVector& o) const { return {x + o.x, y + o.y, z + o.z}; }
  SVector operator-(const SVector& o) const { return {x - o.x, y - o.y, z - o.z}; }
  SVector& operator+=(const SVector& o);
  SVector operator-() const { return {-x, -y, -z}; }
  SVector operator*(double f) const { return {x * f, y * f, z * f}; }
  SVector operator/(double f) const { return {x / f, y / f, z / f}; }
  SVector MultiplyComponents(const SVector& o) const { return {x * o.x, y * o.y, z * o.z}; }
  double Dot(const SVector& o) const { return x * o.x + y * o.y + z * o.z; }
  SVector Cross(const SVector& o) const;

  double LengthSquared() const { return x * x + y * y + z * z; }
  double Length() const;
  // Scales to the length; a zero vector stays zero whatever the length asked.
  void SetLength(double length);
  void Normalize() { SetLength(1.0); }
  SVector GetNormalized() const;
  SVector Zero();
  double MaxAbsComponent() const;
  // When the largest component exceeds the limit, scales the vector so that it
  // equals the limit (direction kept) and returns 1; otherwise returns 0.
  static int ClampMaxComponent(SVector& v, double limit);
  void SnapToZero(double epsilon);
  bool IsNaN() const;

  SVector Rotate(const SMatrix& m) const;         // M v
  SVector RotateInverse(const SMatrix& m) const;  // transpose of M times v
  // This becomes the angle triple (pitch, heading, bank) of the rotation.
  void SetAnglesFromMatrix(const SMatrix& m);
  // Draws the components as a debug text line.
  void Print(int& px, int& py, const char* format = nullptr) const;
};

inline const SVector kZeroVector{};

// The moments of inertia of a point mass about the three axes through the
// origin: (m(y² + z²), m(x² + z²), m(x² + y²)), in mass units × feet².
inline SVector PointMassInertia(const SVector& position, double mass)
{
  const double xx = position.x * position.x;
  const double yy = position.y * position.y;
  const double zz = position.z * position.z;
  return {mass * (yy + zz), mass * (xx + zz), mass * (xx + yy)};
}

struct SFloatVector {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  SFloatVector() = default;
  SFloatVector(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
  explicit SFloatVector(const SVector& v);
  float Length() const;
  void SetLength(float length);
};

struct SPolarVector {
  double range = 0.0;    // feet
  double pitch = 0.0;    // radians, positive below the horizon
  double heading = 0.0;  // radians, 0 north, increasing toward east

  SPolarVector() = default;
  SPolarVector(double r, double p, double h) : range(r), pitch(p), heading(h) {}
  explicit SPolarVector(const SVector& v) { Set(v); }
  void Set(const SVector& v);
  // The polar vector from one position to the other; stored only when it differs.
  void Set(const SPosition& from, const SPosition& to);
  // The same vector seen from its other end.
  void Reverse();

  bool operator==(const SPolarVector& o) const {
    return range == o.range && pitch == o.pitch && heading == o.heading;
  }
};
