/*
 * Feeds small catalogue texts to parseStarCatalogue and checks the stars it fills in, its limits
 * and its return value, the number of stars stored. Reading from disk goes through CSky, where a
 * missing file must raise an exception.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "sky/sky/sky.h"
#include "sky/sky/star_catalogue.h"

namespace {

TEST(SkyStarCatalogue, ReadsTabFieldsAfterTheHeading)
{
  const std::string text =
      "HR\tName\tN\tRA\tDec\tVmag\ta\tb\tc\td\r\n"
      "1\tSirius\t7\t6.0\t0\t-1.46\t0\t0\t0\t0\r\n"
      "2\tPolaris\t8\t0\t90\t1.98\t0\t0\t0\t0\n";
  SStar stars[4];
  ASSERT_EQ(parseStarCatalogue(text, 100000.0, stars, 4), 2);
  EXPECT_STREQ(stars[0].name, "Sirius");
  EXPECT_FLOAT_EQ(stars[0].magnitude, -1.46f);
  // Six hours of right ascension on the equator: due east on the sphere.
  EXPECT_EQ(stars[0].x, 25600000);
  EXPECT_EQ(stars[0].y, 0);
  EXPECT_EQ(stars[0].z, 0);
  // Hours become radians: 6 times 15 is 90 degrees, half of pi.
  EXPECT_NEAR(stars[0].rightAscension, 3.1415926535 / 2, 1e-6);
  EXPECT_STREQ(stars[1].name, "Polaris");
  EXPECT_EQ(stars[1].y, 25600000);
  EXPECT_EQ(stars[1].x, 0);
}

TEST(SkyStarCatalogue, LongNamesKeepNineCharactersAndBadFieldsReadAsZero)
{
  const std::string text =
      "heading\n"
      "1\tAlphaCentauriAB\t1\t1\t1\t1\n"
      "\tshort\n"
      "x\tBad\tz\tnot\tnumbers\there\n";
  SStar stars[4];
  ASSERT_EQ(parseStarCatalogue(text, 100000.0, stars, 4), 3);
  EXPECT_STREQ(stars[0].name, "AlphaCent");
  // Nine characters and the closing zero need ten bytes.
  EXPECT_EQ(stars[0].name[9], '\0');
  EXPECT_STREQ(stars[1].name, "short");
  EXPECT_EQ(stars[1].magnitude, 0.0f);
  // Fields missing from a short line count as 0, yet the star is kept.
  EXPECT_EQ(stars[1].z, -25600000);  // right ascension and declination 0
  EXPECT_EQ(stars[2].magnitude, 0.0f);
  EXPECT_EQ(stars[2].rightAscension, 0.0f);
}

TEST(SkyStarCatalogue, KeepsTheFirst600Stars)
{
  std::string text = "heading\n";
  for (int i = 0; i < 700; ++i) text += std::to_string(i) + "\tS" + std::to_string(i) + "\t0\t1\t2\t3\n";
  auto stars = std::make_unique<SStar[]>(kMaxStars);
  EXPECT_EQ(parseStarCatalogue(text, 100000.0, stars.get(), kMaxStars), 600);
  EXPECT_STREQ(stars[599].name, "S599");
  // Without a line end the whole text is heading, so no star is left.
  EXPECT_EQ(parseStarCatalogue("no heading end", 100000.0, stars.get(), kMaxStars), 0);
}

TEST(SkyStarCatalogue, AMissingCatalogueRaises)
{
  auto sky = std::make_unique<CSky>();
  try {
    sky->ReadStarCatalogue("data\\nostars.txt");
    FAIL() << "no exception";
  } catch (const VRK_BasicException& e) {
    EXPECT_STREQ(e.getMessage(), "Can't open file data\\nostars.txt");
  }
  // A failed read must not leave a star count behind.
  EXPECT_EQ(sky->mStarCount, 0);
}

}  // namespace
