// Rain and snow around the viewpoint: the counts, the cube the particles
// never leave, how far away they fade, and how long their streaks are.
#include <gtest/gtest.h>

#include "sky/scene/precipitation.h"

namespace {

TEST(Precipitation, CountsStopAt400AndNewDropsFillTheCube) {
  CRain rain;
  rain.SetDropCount(500);
  EXPECT_EQ(rain.GetDropCount(), 400);
  for (int i = 0; i < 400; ++i) {
    const SVector d = rain.GetDrop(i);
    for (double c : {d.x, d.y, d.z}) {
      EXPECT_GE(c, -100.0);
      EXPECT_LE(c, 100.0);
    }
  }
  EXPECT_DOUBLE_EQ(rain.GetFall().y, -200.0);
  rain.SetDropCount(150);  // fewer are drawn; the table keeps the rest
  EXPECT_EQ(rain.GetDropCount(), 150);
  CSnow snow;
  snow.SetFlakeCount(401);
  EXPECT_EQ(snow.GetFlakeCount(), 400);
  for (int i = 0; i < 400; ++i) {
    const SVector drift = snow.GetDrift(i);
    EXPECT_LE(drift.y, -9.0);
    EXPECT_GE(drift.y, -10.0);
  }
}

// Whatever leaves one face of the cube comes back through the opposite one.
TEST(Precipitation, ParticlesWrapThroughTheCube) {
  CRain rain;
  rain.SetDropCount(1);
  rain.SetDrop(0, SVector(101.0, 0.0, 0.0));
  // A still frame of zero length: only the wrap acts.
  rain.Step(SVector(), 0.0, SVector(), -1000.0);
  EXPECT_NEAR(rain.GetDrop(0).x, -99.0, 1e-4);

  // The camera flying north at 100 ft/s for 0.5 s: a drop 80 ft ahead ends
  // 30 ft behind, and falls 100 ft on the way (from 40 to -60).
  rain.SetDrop(0, SVector(0.0, 40.0, 80.0));
  rain.Step(SVector(), 0.5, SVector(0.0, 0.0, 100.0), -1000.0);
  EXPECT_NEAR(rain.GetDrop(0).z, 30.0, 1e-4);
  EXPECT_NEAR(rain.GetDrop(0).y, -60.0, 1e-4);

  CSnow snow;
  snow.SetFlakeCount(1);
  snow.SetFlake(0, SVector(0.0, 0.0, -49.0));
  snow.SetDrift(0, SVector(0.0, 0.0, 0.0));
  // 10 knots from the north carry it 1.689 ft south in 0.1 s.
  snow.Step(SVector(0.0, 0.0, -10.0), 0.1, SVector(), -1000.0);
  EXPECT_NEAR(snow.GetFlake(0).z, -50.689 + 100.0, 1e-3);
}

TEST(Precipitation, FadeWithDepth) {
  struct Case {
    int32_t depth;
    bool rainShows, snowShows;
  } cases[] = {
      {7680, true, true},
      {34132, true, true},
      {34133, true, false},   // snow is gone from about 133 ft
      {102397, true, false},
      {102400, false, false}, // rain from 400 ft
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rainFadeAtDepth(c.depth) > 0, c.rainShows) << c.depth;
    EXPECT_EQ(snowFadeAtDepth(c.depth) > 0, c.snowShows) << c.depth;
  }
}

TEST(Precipitation, StreakLengths) {
  struct Case {
    double speed, atRest, length;
  } cases[] = {
      {0.0, 3.0, 3.0}, {0.0, 1.0, 1.0}, {220.0, 3.0, 11.998}, {221.0, 3.0, 12.0},
      {268.0, 1.0, 11.9612}, {269.0, 1.0, 12.0}, {1000.0, 3.0, 12.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(streakLength(c.speed, c.atRest), c.length, 1e-3) << c.speed;
}

}  // namespace
