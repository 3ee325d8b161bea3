// The sun, the moon and the stars: how each shows, the screen rectangles of
// the drawn bodies and what lies under a screen point.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/view_transform.h"
#include "render/scene_fixture.h"
#include "sky/sky/sky.h"

namespace {

constexpr double kSkyBodiesPi = 3.1415926535;

TEST(SkyBodies, MoonPictureByPhaseAndLimb)
{
  struct Case {
    double k, limb;
    int picture;
  };
  const Case cases[] = {
      {0.9, 1.0, 0},    {0.9, -1.0, 0},   {1.0, -1.0, 0},  {0.01, 1.0, 8},   {0.01, -1.0, 8},  {0.0, 1.0, 8},
      {0.89, 1.0, 1},   {0.71, 1.0, 1},   {0.7, 1.0, 2},   {0.56, 1.0, 2},   {0.55, 1.0, 3},   {0.41, 1.0, 3},
      {0.4, 1.0, 4},    {0.23, 1.0, 4},   {0.22, 1.0, 5},  {0.11, 1.0, 5},   {0.1, 1.0, 6},    {0.036, 1.0, 6},
      {0.035, 1.0, 7},  {0.011, 1.0, 7},  {0.011, 0.0, 10}, {0.019, -1.0, 10}, {0.02, -1.0, 11}, {0.034, -1.0, 11},
      {0.035, -1.0, 12}, {0.124, -1.0, 12}, {0.125, -1.0, 13}, {0.299, -1.0, 13}, {0.3, -1.0, 14}, {0.499, -1.0, 14},
      {0.5, -1.0, 15},  {0.699, -1.0, 15}, {0.7, -1.0, 16}, {0.899, -1.0, 16},
  };
  for (const Case& c : cases) EXPECT_EQ(MoonPicture(c.k, c.limb), c.picture) << c.k << " " << c.limb;
  for (int i = 0; i <= 1000; ++i) {
    EXPECT_NE(MoonPicture(i / 1000.0, 0.5), 9);
    EXPECT_NE(MoonPicture(i / 1000.0, -0.5), 9);
  }
}

TEST(SkyBodies, StarLookAndSizeByMagnitudeAndSky)
{
  struct Case {
    float magnitude;
    int factor;
    int32_t intensity;
  };
  const Case cases[] = {{-1.46f, 3, 40960}, {0.99f, 3, 40960}, {1.0f, 3, 32768}, {1.99f, 3, 32768},
                        {2.0f, 3, 16384},   {2.99f, 3, 16384}, {3.0f, 2, 16384}, {6.0f, 2, 16384}};
  for (const Case& c : cases) {
    const SStarLook look = StarLook(c.magnitude);
    EXPECT_EQ(look.factor, c.factor) << c.magnitude;
    EXPECT_EQ(look.intensity, c.intensity) << c.magnitude;
  }
  EXPECT_EQ(StarSize(3, 0.1f), 2);  // rint(2.43)
  EXPECT_EQ(StarSize(2, 0.1f), 2);  // rint(1.62)
  EXPECT_EQ(StarSize(3, 0.0f), 3);
  EXPECT_EQ(StarSize(2, 0.5f), 0);  // rint(0.5) rounds to even
  EXPECT_EQ(StarSize(3, 0.6f), 0);
}

TEST(SkyBodies, HitsIncludeTheRectangleEdges)
{
  auto sky = std::make_unique<CSky>();
  sky->mSunDistance = 147100000.123;
  sky->mMoonDistance = 384400000.0;
  const int32_t rect[4] = {10, 20, 30, 40};
  std::copy(rect, rect + 4, sky->mSunRect);
  std::copy(rect, rect + 4, sky->mMoonRect);
  double km = -1.0;
  EXPECT_EQ(sky->HitSun(10, 20, &km), 0);  // not drawn
  EXPECT_EQ(km, 0.0);
  sky->mSunOnScreen = 1;
  sky->mMoonOnScreen = 1;
  struct Case {
    int x, y, hit;
  };
  const Case cases[] = {{10, 20, 1}, {30, 40, 1}, {20, 30, 1}, {9, 30, 0}, {31, 30, 0}, {20, 19, 0}, {20, 41, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(sky->HitSun(c.x, c.y, &km), c.hit) << c.x << " " << c.y;
    EXPECT_EQ(km, c.hit ? static_cast<double>(static_cast<float>(147100000.123)) : 0.0);
    EXPECT_EQ(sky->HitMoon(c.x, c.y, &km), c.hit);
    EXPECT_EQ(km, c.hit ? 384400.0 : 0.0);
  }
}

TEST(SkyBodies, FindStarAtTakesTheNearestVisibleStarFirstOnTies)
{
  auto sky = std::make_unique<CSky>();
  sky->mStarCount = 5;
  const struct {
    int x, y;
    uint8_t visible;
  } stars[5] = {{103, 100, 1}, {100, 97, 1}, {100, 100, 0}, {97, 100, 1}, {104, 100, 1}};
  for (int i = 0; i < 5; ++i) {
    sky->mStars[i].screenX = stars[i].x;
    sky->mStars[i].screenY = stars[i].y;
    sky->mStars[i].visible = stars[i].visible;
  }
  // Three stars 3 pixels off: the first in the table wins; the invisible
  // one right on the point does not count.
  EXPECT_EQ(sky->FindStarAt(100, 100), &sky->mStars[0]);
  EXPECT_EQ(sky->FindStarAt(101, 100), &sky->mStars[0]);
  EXPECT_EQ(sky->FindStarAt(99, 99), &sky->mStars[1]);
  // 4 pixels off in x is too far.
  EXPECT_EQ(sky->FindStarAt(108, 100), nullptr);
  EXPECT_EQ(sky->FindStarAt(107, 100), &sky->mStars[4]);
}

class SkyScreen : public scene::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    frame(32, 160, 120);
    lookFrom(0, 0, 0);
    sky = std::make_unique<CSky>();
    const uint8_t white[3] = {255, 255, 255};
    writeCheckerTexture("whtlite.raw", 8, white, white);
  }
  void TearDown() override {
    gModelEye = {0, 0, 0};
    SceneTest::TearDown();
  }
  void corners(const int32_t points[4][3]) {
    for (int i = 0; i < 4; ++i) setVertexAt(i, points[i][0], points[i][1], points[i][2]);
  }
  std::unique_ptr<CSky> sky;
};

TEST_F(SkyScreen, ScreenRectangleOfVerticesZeroToThree)
{
  int32_t l = 0, t = 0, r = 0, b = 0;
  // In view: the projected corners (y grows down the screen).
  const int32_t inView[4][3] = {{-100, -100, 1000}, {100, -100, 1000}, {100, 100, 1000}, {-100, 100, 1000}};
  corners(inView);
  EXPECT_EQ(sky->GetScreenRect(&l, &t, &r, &b), 1);
  EXPECT_EQ(l, gEngineVertices[0].sx >> 16);
  EXPECT_EQ(r, gEngineVertices[1].sx >> 16);
  EXPECT_EQ(t, gEngineVertices[2].sy >> 16);
  EXPECT_EQ(b, gEngineVertices[0].sy >> 16);
  EXPECT_LT(l, 80);
  EXPECT_GT(r, 80);
  EXPECT_LT(t, 60);
  EXPECT_GT(b, 60);
  // Half beyond the right edge: the edge bounds it.
  const int32_t right[4][3] = {{500, -100, 1000}, {1500, -100, 1000}, {1500, 100, 1000}, {500, 100, 1000}};
  corners(right);
  EXPECT_EQ(sky->GetScreenRect(&l, &t, &r, &b), 1);
  EXPECT_EQ(r, 159);
  EXPECT_GT(l, 100);
  // All beyond the left edge, or all behind the eye: nothing.
  const int32_t left[4][3] = {{-3000, -100, 1000}, {-2000, -100, 1000}, {-2000, 100, 1000}, {-3000, 100, 1000}};
  corners(left);
  EXPECT_EQ(sky->GetScreenRect(&l, &t, &r, &b), 0);
  const int32_t behind[4][3] = {{-100, -100, -1000}, {100, -100, -1000}, {100, 100, -1000}, {-100, 100, -1000}};
  corners(behind);
  EXPECT_EQ(sky->GetScreenRect(&l, &t, &r, &b), 0);
  // A line has no area.
  const int32_t line[4][3] = {{-100, 0, 1000}, {100, 0, 1000}, {100, 0, 1000}, {-100, 0, 1000}};
  corners(line);
  EXPECT_EQ(sky->GetScreenRect(&l, &t, &r, &b), 0);
}

TEST_F(SkyScreen, StarsAreRejectedBeforeTheyAreDrawn)
{
  // A dark sky (the sun far below) over the equator at sidereal angle 0,
  // looking north along the horizon: a star at the pole's foot lies ahead.
  sky->mSunLightVector = SVector(0.0, 1.0, 0.0);
  sky->BuildBrightnessTable();
  sky->mSunAltitude = -0.5;
  sky->mDistantCloudsFlag = 0;
  sky->mStarCount = 2;
  // Star 0 right ahead 30 degrees up (declination 30 on the meridian of a
  // sidereal angle of 0 seen from the equator has the hour angle 0 and
  // stands 60 degrees up; the view frame is the plain one here).
  const double delta = 30.0 * kSkyBodiesPi / 180.0;
  for (int i = 0; i < 2; ++i) {
    SStar& star = sky->mStars[i];
    star.declination = static_cast<float>(delta);
    star.rightAscension = 0.0f;
    star.magnitude = 0.5f;
    star.x = 0;
    star.y = static_cast<int32_t>(std::lround(std::sin(delta) * 25600000.0));
    star.z = static_cast<int32_t>(std::lround(std::cos(delta) * 25600000.0));
  }
  sky->mStars[1].z = -sky->mStars[1].z;  // behind the eye
  const int before = gPolygonCounter;
  sky->DrawStars();
  EXPECT_EQ(sky->mStars[0].visible, 1);
  EXPECT_EQ(sky->mStars[1].visible, 0);
  EXPECT_EQ(gPolygonCounter - before, 1);
  EXPECT_EQ(sky->mStars[0].screenX, 80);

  // Below the horizon (a latitude that puts it there): seen, not drawn.
  sky->mLatitude = -70.0 * kSkyBodiesPi / 180.0;
  const int low = gPolygonCounter;
  sky->DrawStars();
  EXPECT_EQ(sky->mStars[0].visible, 1);
  EXPECT_EQ(gPolygonCounter, low);

  // With the sun more than 10 degrees up nothing is looked at.
  sky->mLatitude = 0.0;
  sky->mStars[0].visible = 7;
  sky->mSunAltitude = 0.175;
  sky->DrawStars();
  EXPECT_EQ(sky->mStars[0].visible, 7);
  EXPECT_EQ(gPolygonCounter, low);
}

}  // namespace
