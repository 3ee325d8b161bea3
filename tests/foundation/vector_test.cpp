/*
 * Exercises the vector, polar, matrix and quaternion types, mostly by comparing components through
 * one shared helper. The tests agree on one set of axes: x points east, y up and z north, and an
 * angle vector holds pitch, heading and bank in that order, in radians. Conversions are checked by
 * going there and back, or by turning a known axis and seeing where it lands. Zero-length and
 * equal-value cases pin the results at the edges.
 */
#include "foundation/math/vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/math/matrix.h"

namespace {

// A NaN component fails these checks, but -0.0 passes as 0.0. Failures are reported at the lines
// in this helper, not at the call.
void vectorExpectNear(const SVector& v, double x, double y, double z, double tolerance = 1e-12) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

TEST(SVector, Arithmetic) {
  const SVector a(1, 2, 3), b(4, -5, 6);
  vectorExpectNear(a + b, 5, -3, 9);
  vectorExpectNear(a - b, -3, 7, -3);
  vectorExpectNear(-a, -1, -2, -3);
  vectorExpectNear(a * 2.0, 2, 4, 6);
  vectorExpectNear(b / 2.0, 2, -2.5, 3);
  vectorExpectNear(a.MultiplyComponents(b), 4, -10, 18);
  EXPECT_EQ(a.Dot(b), 12.0);
  vectorExpectNear(a.Cross(b), 2 * 6 - 3 * -5, 3 * 4 - 1 * 6, 1 * -5 - 2 * 4);
  EXPECT_EQ(a.LengthSquared(), 14.0);
  SVector c = a;
  c += b;
  vectorExpectNear(c, 5, -3, 9);
  SVector fixed;
  // Fixed-point input counts in 1/256 steps, so 256 is 1.0 and -128 is -0.5; SetFromInts takes
  // whole units.
  fixed.SetFromFixed(256, -128, 1);
  vectorExpectNear(fixed, 1.0, -0.5, 1.0 / 256);
  fixed.SetFromInts(3, -4, 5);
  vectorExpectNear(fixed, 3, -4, 5);
}

TEST(SVector, LengthsAndLimits) {
  SVector zero;
  // A zero vector has no direction to scale, so it stays zero instead of turning into NaN;
  // GetNormalized follows the same rule.
  zero.SetLength(5.0);
  vectorExpectNear(zero, 0, 0, 0);
  EXPECT_EQ(zero.Length(), 0.0);
  SVector v(3, 0, 4);
  v.SetLength(5.0);
  vectorExpectNear(v, 3, 0, 4);
  vectorExpectNear(v.GetNormalized(), 0.6, 0, 0.8);
  vectorExpectNear(SVector().GetNormalized(), 0, 0, 0);

  SVector big(10, -20, 5);
  // A component equal to the limit is still within it, so the result is 0 and the vector is
  // untouched.
  EXPECT_EQ(SVector::ClampMaxComponent(big, 20.0), 0);
  vectorExpectNear(big, 10, -20, 5);
  // The largest magnitude is 20, so all components are scaled by 10 / 20, which keeps the
  // direction. The return value 1 reports the change.
  EXPECT_EQ(SVector::ClampMaxComponent(big, 10.0), 1);
  vectorExpectNear(big, 5, -10, 2.5);
  EXPECT_EQ(big.MaxAbsComponent(), 10.0);

  SVector small(0.001, -0.0005, 2);
  // The limit is inclusive and applies to magnitude: 0.001 itself and -0.0005 both become 0.
  small.SnapToZero(0.001);
  vectorExpectNear(small, 0, 0, 2);

  SVector nan(0, std::numeric_limits<double>::quiet_NaN(), 0);
  EXPECT_TRUE(nan.IsNaN());
  EXPECT_FALSE(small.IsNaN());
  SVector z(1, 2, 3);
  vectorExpectNear(z.Zero(), 0, 0, 0);
  vectorExpectNear(z, 0, 0, 0);
}

TEST(SVector, AssignIfDifferentKeepsEqualTargets) {
  SVector target(0.0, 1.0, 2.0);
  SVector negativeZero(-0.0, 1.0, 2.0);
  target.AssignIfDifferent(negativeZero);  // compares equal: untouched
  // Since -0.0 == 0.0, only the sign bit can show whether the assignment was skipped.
  EXPECT_FALSE(std::signbit(target.x));
  target.AssignIfDifferent(SVector(5, 6, 7));
  vectorExpectNear(target, 5, 6, 7);
}

// x = range * cos(pitch) * sin(heading), y = -range * sin(pitch), z = range * cos(pitch) *
// cos(heading). In the last row, pitch 30 degrees and heading 180 give y = -5 and z = -8.66.
TEST(SVector, FromPolarAndBack) {
  struct Case {
    double range, pitch, heading, x, y, z;
  } cases[] = {
      {10, 0, 0, 0, 0, 10},
      {10, 0, M_PI / 2, 10, 0, 0},
      {10, M_PI / 2, 0, 0, -10, 0},  // positive pitch points down
      {10, M_PI / 6, M_PI, 0, -5, -10 * std::cos(M_PI / 6)},
  };
  for (const Case& c : cases) {
    SVector v;
    v.SetFromPolar(SPolarVector(c.range, c.pitch, c.heading));
    vectorExpectNear(v, c.x, c.y, c.z, 1e-9);
  }
  SPolarVector p(SVector(0, -100, 0));
  EXPECT_EQ(p.range, 100.0);
  EXPECT_DOUBLE_EQ(p.pitch, M_PI / 2);
  // Straight down leaves x and z at 0, so no heading is defined and 0 is expected.
  EXPECT_EQ(p.heading, 0.0);
  SPolarVector q(SVector(-3, 0, 0));
  EXPECT_DOUBLE_EQ(q.heading, -M_PI / 2);
  SPolarVector none(SVector(0, 0, 0));
  EXPECT_EQ(none.range, 0.0);
  EXPECT_EQ(none.pitch, 0.0);
  EXPECT_EQ(none.heading, 0.0);
}

TEST(SPolarVector, ReverseLooksBack) {
  SPolarVector p(100.0, 0.2, 3.0);
  p.Reverse();
  EXPECT_EQ(p.range, 100.0);
  EXPECT_EQ(p.pitch, -0.2);
  // 3.0 + pi is about 6.14, beyond pi, so a full turn comes off and leaves about -0.14.
  EXPECT_NEAR(p.heading, 3.0 + 3.1415926535898 - 6.2831853071796, 1e-12);
  SPolarVector north(5.0, 0.0, 0.0);
  north.Reverse();
  EXPECT_NEAR(north.heading, 3.1415926535898, 1e-12);  // pi stays pi
}

TEST(SFloatVector, SinglePrecision) {
  SFloatVector f(SVector(0.1, 3.0, 4.0));
  EXPECT_EQ(f.x, 0.1f);
  SFloatVector g(3.0f, 0.0f, 4.0f);
  EXPECT_EQ(g.Length(), 5.0f);
  g.SetLength(10.0f);
  // The length goes from 5 to 10, so every component doubles.
  EXPECT_EQ(g.x, 6.0f);
  EXPECT_EQ(g.z, 8.0f);
  SFloatVector zero;
  zero.SetLength(3.0f);
  EXPECT_EQ(zero.Length(), 0.0f);
}

// Each angle is tested alone, so a wrong sign or swapped axis shows up directly in one rotated
// unit vector.
TEST(SMatrix, AnglesFollowTheAxisConventions) {
  SMatrix m;
  m.SetFromAngles(SVector(0, M_PI / 2, 0));  // heading 90: north becomes east
  vectorExpectNear(SVector(0, 0, 1).Rotate(m), 1, 0, 0);
  m.SetFromAngles(SVector(0.3, 0, 0));  // pitch: the nose goes down
  vectorExpectNear(SVector(0, 0, 1).Rotate(m), 0, -std::sin(0.3), std::cos(0.3));
  m.SetFromAngles(SVector(0, 0, 0.3));  // bank: the left side goes down
  vectorExpectNear(SVector(0, 1, 0).Rotate(m), -std::sin(0.3), std::cos(0.3), 0);
}

TEST(SMatrix, AnglesRoundTripAndInverseRotation) {
  // Pitch stays inside a quarter turn, and heading and bank inside a half turn. Beyond that, the
  // same matrix also has another set of angles, and the round trip could return that one.
  const SVector triples[] = {{0.1, 0.2, 0.3}, {-0.5, 2.5, -1.0}, {1.2, -3.0, 0.01}};
  for (const SVector& angles : triples) {
    SMatrix m;
    m.SetFromAngles(angles);
    SVector back;
    back.SetAnglesFromMatrix(m);
    vectorExpectNear(back, angles.x, angles.y, angles.z, 1e-12);
    const SVector v(3, -7, 11);
    vectorExpectNear(v.Rotate(m).RotateInverse(m), 3, -7, 11, 1e-12);
    const SVector r = v.Rotate(m);
    // The inverse of a rotation is its transpose, so this has to agree with RotateInverse.
    const SVector viaTranspose = m.TransposeTimes(r);
    vectorExpectNear(viaTranspose, 3, -7, 11, 1e-12);
    // A rotation keeps lengths.
    EXPECT_NEAR(r.Length(), v.Length(), 1e-12);
  }
}

TEST(SQuaternion, MatrixRoundTrip) {
  const SVector triples[] = {{0.1, 0.2, 0.3}, {-0.5, 2.5, -1.0}, {0.0, -3.0, 0.7}};
  for (const SVector& angles : triples) {
    SMatrix m;
    m.SetFromAngles(angles);
    SQuaternion q;
    // Any value other than the default 10 would do; it shows that SetFromAngles leaves gain alone.
    q.gain = 4.0;
    q.SetFromAngles(angles);
    EXPECT_EQ(q.gain, 4.0);
    EXPECT_NEAR(q.NormError(), 0.0, 1e-12);
    SMatrix back;
    back.SetFromQuaternion(q);
    // Walks nine doubles from m00, so the comparison depends on the elements lying contiguously
    // from there.
    const double* a = &m.m00;
    const double* b = &back.m00;
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(a[i], b[i], 1e-12) << i;
  }
  SQuaternion identity;
  EXPECT_EQ(identity.w, 1.0);
  EXPECT_EQ(identity.gain, 10.0);
}

TEST(SQuaternion, DerivativeTurnsAndRestoresUnitLength) {
  SQuaternion q;  // identity, unit length: no correction term
  SQuaternion d;
  d.SetDerivative(q, SVector(0.0, 1.0, 0.0));  // heading rate 1 rad/s
  EXPECT_EQ(d.w, 0.0);
  // Half the rate times w: 0.5 * 1.0 * 1.0.
  EXPECT_EQ(d.y, 0.5);
  // Integrating a short step turns the heading by the rate x dt.
  const double dt = 1e-4;
  // The constructor takes w first. Here y becomes 0.00005, half the heading turned, and the length
  // error is too small to matter.
  SQuaternion turned(q.w + d.w * dt, q.x + d.x * dt, q.y + d.y * dt, q.z + d.z * dt);
  SMatrix m;
  m.SetFromQuaternion(turned);
  SVector angles;
  angles.SetAnglesFromMatrix(m);
  EXPECT_NEAR(angles.y, dt, 1e-9);

  SQuaternion grown(1.1, 0.0, 0.0, 0.0);
  // With a zero rate only the correction remains: 0.5 * (1 - 1.1 * 1.1) * gain * w, which is
  // -1.155 at the default gain of 10.
  d.SetDerivative(grown, SVector());
  EXPECT_LT(d.w, 0.0);  // pulled back toward unit length
  EXPECT_NEAR(d.w, 0.5 * (1.0 - 1.21) * 10.0 * 1.1, 1e-12);
}

}  // namespace
