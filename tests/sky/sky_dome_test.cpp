/*
 * Checks how bright the sky dome is for a given sun and how its corners are textured and hazed.
 * The table tests set mSunLightVector first and then call BuildBrightnessTable, because the
 * entries are worked out from that vector. BrightnessAt reads an entry by column and row, while
 * LookupBrightness turns an azimuth and elevation into one. ComputeBrightness is tested without a
 * table, one line of sight at a time. Each test, or each case in the mode test, makes its own
 * CSky, so no state carries over.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "sky/sky/sky.h"

namespace {

constexpr double kSkyDomePi = 3.1415926535;

TEST(SkyDome, SunAtTheZenithLightsTheWholeTable)
{
  CSky sky;
  sky.mSunLightVector = SVector(0.0, -1.0, 0.0);
  sky.BuildBrightnessTable();
  // Row 0 samples 22 degrees from the sun. The falloff tested further down gives cos(22 * 90 /
  // 110) = cos(18) = 0.951, and 0.951 * 256 = 243.5 is stored as 243.
  for (int c = 0; c < 16; ++c) {
    SCOPED_TRACE(c);
    // The exit-point vertical at the horizon stands 68 degrees high.
    EXPECT_EQ(sky.BrightnessAt(c, 0), 243);
    EXPECT_EQ(sky.BrightnessAt(c, 1), 250);
    // Full brightness would be 256 on this scale, so entries stop at 255.
    for (int r = 4; r <= 8; ++r) EXPECT_EQ(sky.BrightnessAt(c, r), 255) << r;
  }
  EXPECT_EQ(sky.BrightnessAt(16, 8), 255);
  EXPECT_GT(sky.mAverageBrightness, 0.95f);
  EXPECT_LE(sky.mAverageBrightness, 1.0f);
}

TEST(SkyDome, SunFarBelowLeavesTheTableDarkAndTheChannelsAtTheirFloors)
{
  CSky sky;
  sky.mSunLightVector = SVector(0.0, 1.0, 0.0);  // the sun at the nadir
  sky.BuildBrightnessTable();
  for (int c = 0; c < 17; ++c) {
    for (int r = 0; r < 9; ++r) {
      // Column 16 is checked at row 8 only, which makes 16 * 9 + 1 = 145 entries.
      if (c < 16 || r == 8) {
        EXPECT_EQ(sky.BrightnessAt(c, r), 0) << c << " " << r;
      }
    }
  }
  EXPECT_EQ(sky.mAverageBrightness, 0.0f);
  // With no brightness each channel rests on its own floor: 0.1 * 65536 rounds to 6554, 0.05 *
  // 65536 to 3277, and channel 2 has none.
  EXPECT_EQ(SkyChannel(0.0f, 0), 6554);
  EXPECT_EQ(SkyChannel(0.0f, 1), 3277);
  EXPECT_EQ(SkyChannel(0.0f, 2), 0);
  // Brightness above 1 is capped at 65535 instead of overflowing the channel.
  EXPECT_EQ(SkyChannel(2.0f, 0), 65535);
  EXPECT_EQ(SkyChannel(0.5f, 3), 32768);
}

TEST(SkyDome, BrightnessFallsToZeroAt110DegreesFromTheSun)
{
  CSky sky;
  sky.mEarthRadius = 0.0;  // sample straight along the line of sight
  sky.mSunLightVector = SVector(0.0, -1.0, 0.0);
  // Line of sight elevation e is 90 - e degrees from the sun.
  EXPECT_NEAR(sky.ComputeBrightness(static_cast<float>(kSkyDomePi / 2), 0.0f), 1.0f, 1e-6);
  // The 110 degrees are squeezed into a quarter turn of cosine. The horizon is 90 degrees from the
  // sun, so this is cos(73.6), about 0.28.
  EXPECT_NEAR(sky.ComputeBrightness(0.0f, 0.0f), std::cos(kSkyDomePi / 2 * 90.0 / 110.0), 1e-6);
  EXPECT_NEAR(sky.ComputeBrightness(static_cast<float>(-20.0 * kSkyDomePi / 180.0), 0.0f), 0.0f, 1e-6);
  // At 111 degrees the cosine would turn negative, so the result must be cut to exactly 0.
  EXPECT_EQ(sky.ComputeBrightness(static_cast<float>(-21.0 * kSkyDomePi / 180.0), 0.0f), 0.0f);
}

TEST(SkyDome, SkyModes)
{
  struct Case {
    int mode;
    int before;
    int after;
  };
  // Modes 0 and 6 keep the flag as it was, 1 and 3 clear it, 4 and 5 set it.
  const Case cases[] = {{0, 1, 1}, {0, 0, 0}, {6, 1, 1}, {6, 0, 0}, {1, 1, 0}, {3, 1, 0},
                        {4, 0, 1}, {5, 0, 1}, {-1, 0, 0}};
  for (const Case& c : cases) {
    CSky sky;
    sky.mDistantCloudsFlag = c.before;
    sky.SetSkyMode(c.mode);
    EXPECT_EQ(sky.mDistantCloudsFlag, c.after) << c.mode;
  }
}

TEST(SkyDome, SphereToVector)
{
  // The arguments are radius, elevation and azimuth: azimuth 0 points along +z and a quarter turn
  // along +x, with y up.
  const SVector north = SphereToVector(2.0, 0.0f, 0.0f);
  EXPECT_NEAR(north.z, 2.0, 1e-12);
  const SVector east = SphereToVector(1.0, 0.0f, static_cast<float>(kSkyDomePi / 2));
  EXPECT_NEAR(east.x, 1.0, 1e-7);
  EXPECT_NEAR(SphereToVector(3.0, static_cast<float>(kSkyDomePi / 2), 0.0f).y, 3.0, 1e-12);
}

TEST(SkyDome, LookupBrightnessRowsAndColumns)
{
  CSky sky;
  // A table that tells its entries apart: the sun at azimuth 90, altitude 30.
  const SVector toSun = SphereToVector(1.0, static_cast<float>(kSkyDomePi / 6), static_cast<float>(kSkyDomePi / 2));
  // Negated because the light vector points away from the sun.
  sky.mSunLightVector = SVector(-toSun.x, -toSun.y, -toSun.z);
  sky.BuildBrightnessTable();
  // Rows are 11.25 degrees apart, so row 8 is the zenith; the 16 columns are 22.5 degrees apart
  // and go once round.
  const float step = static_cast<float>(kSkyDomePi / 16);
  const float column = static_cast<float>(kSkyDomePi / 8);
  struct Case {
    float azimuth, elevation;
    int column, row;
  };
  // Both angles round to the nearest entry, so 3.49 and 3.51 steps land on rows 3 and 4. Azimuths
  // wrap round, but elevations are clamped.
  const Case cases[] = {
      {0.0f, 0.0f, 0, 0},
      {4 * column, 3 * step, 4, 3},
      {4 * column, 3.49f * step, 4, 3},
      {4 * column, 3.51f * step, 4, 4},
      {4 * column, -0.3f, 4, 0},          // below the horizon: row 0
      {4 * column, 2.0f, 4, 8},           // past the zenith: row 8
      {15.6f * column, 8 * step, 0, 8},   // rounds to column 16: column 0
      {15.4f * column, 2 * step, 15, 2},
      {-column, 2 * step, 15, 2},         // negative azimuths wrap
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(sky.LookupBrightness(c.azimuth, c.elevation), sky.BrightnessAt(c.column, c.row) / 256.0f)
        << c.azimuth << " " << c.elevation;
  }
  // If these two entries were equal, the rounding cases above could not tell row 3 from row 4.
  EXPECT_NE(sky.BrightnessAt(4, 3), sky.BrightnessAt(4, 4));
}

}  // namespace

namespace {

TEST(SkyDome, DomeCornersTextureAndHaze)
{
  constexpr int32_t kOne = 65536;
  struct Case {
    bool clouds;
    int band, column, ring;
    bool next;
    double u, v;
    int32_t haze;
  };
  // In bands 0 and 1, u is 64 * (column % 4), plus 64 for the next corner and capped at 255:
  // column 7 gives 3 * 64 + 64 = 256, so 255. Going up the rings, v is 254, 128, 2. From band 2 on
  // the panorama gives way to the single texel at (2, 2).
  const Case cases[] = {
      // The panorama: a quarter of the texture a column, four times round.
      {true, 0, 0, 0, false, 0.0, 254.0, 65535},  {true, 0, 0, 0, true, 64.0, 254.0, 65535},
      {true, 0, 2, 1, true, 192.0, 128.0, 0},     {true, 0, 3, 0, true, 255.0, 254.0, 65535},
      {true, 0, 7, 1, true, 255.0, 128.0, 0},     {true, 0, 4, 0, false, 0.0, 254.0, 65535},
      {true, 1, 3, 2, true, 255.0, 2.0, 0},       {true, 1, 5, 1, false, 64.0, 128.0, 0},
      {true, 2, 3, 2, true, 2.0, 2.0, 0},         {true, 6, 0, 7, false, 2.0, 2.0, 0},
      // Without it one texel of sky, hazed towards the horizon.
      {false, 0, 3, 0, true, 2.0, 2.0, 65535},    {false, 0, 3, 1, true, 2.0, 2.0, 32767},
      {false, 1, 3, 2, true, 2.0, 2.0, 8192},     {false, 2, 3, 3, true, 2.0, 2.0, 0},
  };
  for (const Case& c : cases) {
    const SDomeCorner corner = DomeCorner(c.clouds, c.band, c.column, c.ring, c.next);
    SCOPED_TRACE(::testing::Message() << c.clouds << " " << c.band << " " << c.column << " " << c.ring);
    // Corners are 16.16 fixed point; the expected values are whole texels, so the cast loses
    // nothing.
    EXPECT_EQ(corner.u, static_cast<int32_t>(c.u * kOne));
    EXPECT_EQ(corner.v, static_cast<int32_t>(c.v * kOne));
    EXPECT_EQ(corner.haze, c.haze);
  }
}

}  // namespace
