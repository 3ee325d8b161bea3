/*
 * Checks that transforms built from integer angles and offsets are composed, inverted and
 * decomposed consistently. Offsets count 256 to the foot and angles 32768 to the half turn, while
 * the matrix holds doubles. Points are row vectors, so in a product the left operand acts first.
 * Two flags, for rotation and for translation, are checked beside the numbers. Local helpers
 * compare vectors and whole transforms within a tolerance.
 */
#include "foundation/math/transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "foundation/math/matrix.h"

namespace {

void expectNear(const SVector& v, double x, double y, double z, double tolerance = 1e-9) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

// Compares the numbers but not the two flags, so a test that cares about hasRotation or
// hasTranslation must check them itself.
void expectSame(const STransform& a, const STransform& b, double tolerance = 1e-12) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(a.r[i][j], b.r[i][j], tolerance) << i << j;
  EXPECT_NEAR(a.tx, b.tx, tolerance);
  EXPECT_NEAR(a.ty, b.ty, tolerance);
  EXPECT_NEAR(a.tz, b.tz, tolerance);
}

TEST(STransform, PureTranslationFromOffsets) {
  STransform t;
  t.Build(0, 0, 0, 256, 512, -256, true);
  EXPECT_EQ(t.hasRotation, 0);
  EXPECT_EQ(t.hasTranslation, 1);
  SVector p;
  // 256 units make one foot, so the offset is (1, 2, -1) and (1, 1, 1) moves to (2, 3, 0).
  t.TransformPoint(p, SVector(1, 1, 1));
  expectNear(p, 2, 3, 0);
  int pitch, bank, heading, x, y, z;
  t.GetAngles(pitch, bank, heading, x, y, z);
  EXPECT_EQ(pitch, 0);
  EXPECT_EQ(bank, 0);
  EXPECT_EQ(heading, 0);
  EXPECT_EQ(x, 256);
  EXPECT_EQ(y, 512);
  EXPECT_EQ(z, -256);

  STransform inverse;
  inverse.Build(0, 0, 0, 256, 512, -256, false);
  EXPECT_EQ(inverse.hasRotation, 0);
  EXPECT_EQ(inverse.tx, -1.0);
  EXPECT_EQ(inverse.ty, -2.0);
  EXPECT_EQ(inverse.tz, 1.0);
}

TEST(STransform, QuarterTurnHeadingComesBackOneShort) {
  STransform t;
  t.Build(0, 0, 16384, 0, 0, 0, true);
  EXPECT_EQ(t.hasRotation, 1);
  EXPECT_EQ(t.hasTranslation, 0);
  // Row vectors: the body's forward axis (0, 0, 1) points east.
  SVector forward;
  t.RotateVector(forward, SVector(0, 0, 1));
  // The wide tolerance is for the angle factor: it uses 3.1415 for pi, which leaves a quarter turn
  // about 0.00005 radians short.
  expectNear(forward, 1, 0, 0, 1e-4);
  int pitch, bank, heading, x, y, z;
  t.GetAngles(pitch, bank, heading, x, y, z);
  EXPECT_EQ(heading, 16383);  // 32767 in the heading factor, then truncation
  EXPECT_EQ(pitch, 0);
  EXPECT_EQ(bank, 0);
}

TEST(STransform, AnglesComeBackThroughGetAngles) {
  struct Case {
    int pitch, bank, heading;
  } cases[] = {{1000, 0, 0}, {0, -2000, 0}, {1200, -3400, 0}, {-5000, 7000, 0}};
  for (const Case& c : cases) {
    STransform t;
    t.Build(c.pitch, c.bank, c.heading, 100, -200, 300, true);
    int pitch, bank, heading, x, y, z;
    t.GetAngles(pitch, bank, heading, x, y, z);
    // Angles may come back one unit off after the trip through the rotation matrix and truncation
    // to int; offsets must match exactly, as n / 256 has an exact double form.
    EXPECT_NEAR(pitch, c.pitch, 1) << c.pitch;
    EXPECT_NEAR(bank, c.bank, 1) << c.bank;
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, -200);
    EXPECT_EQ(z, 300);
  }
}

TEST(STransform, ForwardAndInverseComposeToIdentity) {
  const int cases[][6] = {{1000, 2000, 3000, 512, -768, 1024}, {0, 0, 12000, 0, 256, 0},
                          {-8000, 300, -20000, -25600, 0, 77}};
  for (const auto& c : cases) {
    STransform forward, inverse, product;
    forward.Build(c[0], c[1], c[2], c[3], c[4], c[5], true);
    inverse.Build(c[0], c[1], c[2], c[3], c[4], c[5], false);
    forward.Multiply(product, inverse);
    SVector p;
    product.TransformPoint(p, SVector(10, -20, 30));
    expectNear(p, 10, -20, 30);

    STransform viaGetInverse;
    forward.GetInverse(viaGetInverse);
    expectSame(viaGetInverse, inverse);
    STransform inverted = forward;
    inverted.Invert();
    expectSame(inverted, inverse);
  }
}

TEST(STransform, MultiplyAppliesThisFirst) {
  STransform turn, move;
  turn.Build(0, 0, 16384, 0, 0, 0, true);  // a quarter turn
  move.Build(0, 0, 0, 256 * 10, 0, 0, true);
  STransform turnThenMove, moveThenTurn;
  turn.Multiply(turnThenMove, move);
  move.Multiply(moveThenTurn, turn);
  SVector p;
  // (0, 0, 1) turns to (1, 0, 0), then moves 10 feet along x to 11.
  turnThenMove.TransformPoint(p, SVector(0, 0, 1));
  expectNear(p, 11, 0, 0, 1e-3);
  // Here the move comes first and gives (10, 0, 1); the turn then takes x to -z and z to x, giving
  // (1, 0, -10).
  moveThenTurn.TransformPoint(p, SVector(0, 0, 1));
  expectNear(p, 1, 0, -10, 1e-3);
  EXPECT_EQ(turnThenMove.hasRotation, 1);
  EXPECT_EQ(turnThenMove.hasTranslation, 1);
}

TEST(STransform, EveryFlagCombinationMatchesTheFullProduct) {
  // Operands of each kind: empty, translation only, rotation only, both.
  STransform kinds[4];
  kinds[1].Build(0, 0, 0, 300, -500, 700, true);
  kinds[2].Build(1500, -2500, 9000, 0, 0, 0, true);
  kinds[3].Build(-700, 1100, -15000, -900, 400, 1300, true);
  for (const STransform& a : kinds)
    for (const STransform& b : kinds) {
      STransform out;
      a.Multiply(out, b);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          const double full = a.r[i][0] * b.r[0][j] + a.r[i][1] * b.r[1][j] + a.r[i][2] * b.r[2][j];
          EXPECT_NEAR(out.r[i][j], full, 1e-12);
        }
      // The left translation is carried through the right rotation before the right translation is
      // added.
      EXPECT_NEAR(out.tx, a.tx * b.r[0][0] + a.ty * b.r[1][0] + a.tz * b.r[2][0] + b.tx, 1e-12);
      EXPECT_NEAR(out.ty, a.tx * b.r[0][1] + a.ty * b.r[1][1] + a.tz * b.r[2][1] + b.ty, 1e-12);
      EXPECT_NEAR(out.tz, a.tx * b.r[0][2] + a.ty * b.r[1][2] + a.tz * b.r[2][2] + b.tz, 1e-12);
      EXPECT_EQ(out.hasRotation, a.hasRotation | b.hasRotation);
      EXPECT_EQ(out.hasTranslation, a.hasTranslation | b.hasTranslation);
      STransform inPlace = a;
      inPlace.MultiplyInPlace(b);
      expectSame(inPlace, out);
    }
}

TEST(STransform, SetFlagsAndIdentity) {
  STransform t;
  // Set works out the flags from the numbers: an identity matrix with a zero offset sets neither.
  t.Set(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0);
  EXPECT_EQ(t.hasRotation, 0);
  EXPECT_EQ(t.hasTranslation, 0);
  STransform product;
  t.Multiply(product, t);
  expectSame(product, STransform());
  EXPECT_EQ(product.hasRotation, 0);
  t.Set(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0.5);
  EXPECT_EQ(t.hasRotation, 0);
  EXPECT_EQ(t.hasTranslation, 1);
  t.Set(0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0);
  EXPECT_EQ(t.hasRotation, 1);
  EXPECT_EQ(t.hasTranslation, 0);

  STransform s;
  s.SetTranslation(1, 2, 3);
  EXPECT_EQ(s.hasTranslation, 1);
  s.ScaleTranslation(2.0);
  EXPECT_EQ(s.tz, 6.0);
  s.Scale(0.5);
  EXPECT_EQ(s.r[1][1], 0.5);
  // Scale shrinks the matrix and the offset together, 6 to 3, yet hasRotation stays 0, so that
  // flag alone does not prove an identity matrix.
  EXPECT_EQ(s.tz, 3.0);
  EXPECT_EQ(s.hasRotation, 0);
}

TEST(STransform, FixedPointsTruncateTowardZero) {
  STransform t;
  t.Set(1, 0, 0, 0, 1, 0, 0, 0, 1, -0.5 / 256, 0.75 / 256, 10.0);
  int x = 0, y = 0, z = 1;
  // In fixed units x becomes -0.5 and y 0.75; flooring would give -1 for x and rounding 1 for y. z
  // is 1 + 10 * 256 = 2561.
  t.TransformFixedPoint(x, y, z);
  EXPECT_EQ(x, 0);  // -0.5 / 256 foot
  EXPECT_EQ(y, 0);
  EXPECT_EQ(z, 2561);
  t.Set(1, 0, 0, 0, 1, 0, 0, 0, 1, -1.5 / 256, 0, 0);
  x = 0;
  t.TransformFixedPoint(x, y, z);
  EXPECT_EQ(x, -1);
}

TEST(STransform, AnglesAndOffsetOfTheRotation) {
  STransform t;
  t.Build(2000, -1000, 5000, 256, 0, 0, true);
  SVector offset, angles;
  t.GetAnglesAndOffset(offset, angles);
  const double f = 3.1415 / 32768;
  // The angles come out in radians ordered pitch, heading, bank, unlike the argument order of
  // Build.
  expectNear(angles, 2000 * f, 5000 * f, -1000 * f, 1e-12);
  expectNear(offset, 1, 0, 0);

  int pitch, bank, heading, x, y, z;
  t.GetInverseAngles(pitch, bank, heading, x, y, z);
  STransform inverse;
  t.GetInverse(inverse);
  inverse.GetAnglesAndOffset(offset, angles);
  EXPECT_EQ(x, static_cast<int>(offset.x * 256));
  EXPECT_EQ(heading, static_cast<int>(angles.y / 3.1415 * 32767));
}

TEST(STransform, OffsetsPastTheIntRangeStopAtItsEnds) {
  // A far pose read from a model file: decomposed offsets saturate, and the
  // most negative offset builds its inverse without overflowing.
  struct Case {
    double x, y, z;
    int ex, ey, ez;
  };
  // 1e7 * 256 is 2.56e9, past INT32_MAX at about 2.147e9, so it stops there; NaN becomes 0. A
  // plain cast of either to int is undefined in C++.
  for (const Case& c : {Case{1e7, -1e7, 0.5, INT32_MAX, INT32_MIN, 128},
                        Case{NAN, 2.0, -2.0, 0, 512, -512}}) {
    STransform t;
    t.SetTranslation(c.x, c.y, c.z);
    int pitch, bank, heading, x, y, z;
    t.GetAngles(pitch, bank, heading, x, y, z);
    EXPECT_EQ(x, c.ex);
    EXPECT_EQ(y, c.ey);
    EXPECT_EQ(z, c.ez);
  }
  STransform t;
  // -INT32_MIN has no int value, so the sign has to change in double: 2147483648 / 256 = 8388608.
  t.BuildInverse(0, 0, 0, INT32_MIN, 0, 0);
  EXPECT_DOUBLE_EQ(t.tx, 2147483648.0 / 256.0);
}

}  // namespace
