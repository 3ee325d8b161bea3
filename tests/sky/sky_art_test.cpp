// The sky's files: the sky colours of the palette, the art it lists and the
// sun's flare it reads.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"
#include "render/images/color_tables.h"
#include "sky/sky/sky.h"
#include "support/temp_folder.h"

namespace {

class SkyArt : public ::testing::Test {
 protected:
  // The palette is global to the program, so all 256 entries are saved before each test and
  // restored after it.
  void SetUp() override { std::memcpy(saved, gPalette, sizeof saved); }
  void TearDown() override { std::memcpy(gPalette, saved, sizeof saved); }
  // Palette entries 230..245 all (v, v + 1, v + 2).
  void fillSky(uint8_t v) {
    // The three channels differ, so a mixed-up order shows. The casts are needed because v + 1 is
    // an int, which braces refuse to narrow.
    for (int i = 230; i <= 245; ++i) gPalette[i] = PaletteEntry{v, static_cast<uint8_t>(v + 1), static_cast<uint8_t>(v + 2)};
  }
  test_support::TempFolder temp;
  // Built from temp.path(), so temp must be declared first; members are destroyed in reverse
  // order, so this one goes before the folder does.
  test_support::CurrentFolder current{temp.path()};
  PaletteEntry saved[256];
};

TEST_F(SkyArt, StarsVoxTurnsTheSkyColoursBlackAndOpensNothing)
{
  fillSky(50);
  // Entries 229 and 246 border the sky range and catch a loop that runs one too far at either end.
  gPalette[229] = PaletteEntry{1, 2, 3};
  gPalette[246] = PaletteEntry{4, 5, 6};
  // No art folder at all: nothing may be opened.
  EXPECT_EQ(loadSkyPalette("stars.vox", "sky.act", 12345), 0);
  for (int i = 230; i <= 245; ++i) EXPECT_EQ(gPalette[i].red + gPalette[i].green + gPalette[i].blue, 0) << i;
  EXPECT_EQ(gPalette[229].blue, 3);
  EXPECT_EQ(gPalette[246].red, 4);
  EXPECT_EQ(gSkyHeight, 12345);
  // The busy flag has to be back at 0 on each way out, the throwing ones below included.
  EXPECT_EQ(gSkyPaletteBusy, 0);
}

TEST_F(SkyArt, TheSkyColoursComeFromTheirPlaceInThePalette)
{
  std::string palette(768, '\0');
  // Entry i starts at byte 3 * i, so entry 230 reads bytes 690 to 692, with red 690 % 251 = 188.
  for (int i = 0; i < 768; ++i) palette[static_cast<size_t>(i)] = static_cast<char>(i % 251);
  temp.write("art/sky.act", palette);
  // The last byte needed is 3 * 245 + 2 = 737, which takes 738 bytes; this file ends at offset
  // 736.
  temp.write("art/short.act", palette.substr(0, 737));
  fillSky(7);
  // A palette read from disk answers -1, while stars.vox answers 0.
  EXPECT_EQ(loadSkyPalette("woksky.raw", "sky.act", 800), -1);
  for (int i = 230; i <= 245; ++i) {
    EXPECT_EQ(gPalette[i].red, (3 * i) % 251) << i;
    EXPECT_EQ(gPalette[i].blue, (3 * i + 2) % 251) << i;
  }
  EXPECT_EQ(gSkyHeight, 800);
  EXPECT_EQ(gSkyPaletteBusy, 0);

  // A palette one byte short, or none: an error, the colours as they were.
  for (const char* name : {"short.act", "missing.act"}) {
    fillSky(9);
    try {
      loadSkyPalette("woksky.raw", name, 1);
      ADD_FAILURE() << name;
    } catch (const VRK_BasicException& e) {
      // The text names sky.act whichever file was asked for.
      EXPECT_STREQ(e.getMessage(), "Unable to open sky.act");
      EXPECT_STREQ(e.getUserMessageText(), "An unexpected error has occurred.  The requested action cannot be completed.");
    }
    EXPECT_EQ(gPalette[230].red, 9);
    // 9 + 2 = 11: the last entry is checked as well as the first, so a partly copied palette would
    // fail.
    EXPECT_EQ(gPalette[245].blue, 11);
    EXPECT_EQ(gSkyPaletteBusy, 0);
  }
}

TEST_F(SkyArt, ListsItsArtAndTheFlareWithItsTextures)
{
  temp.write("data/sun.txt",
             "// t\n0\n// p\n0,0,0\n// r\n64.0\n// n\n1\n// l\nflare.raw, 1.0, 1.0, 4, 4, 124, 124\n// n\n1\n// r\n0, 0, 0\n");
  temp.write("art/woksky.act", std::string(768, '\0'));
  auto sky = std::make_unique<CSky>();
  sky->LoadArt();
  EXPECT_EQ(sky->mSunFlare.mLayerCount, 1);
  EXPECT_STREQ(sky->mDomeTexture.name(), "woksky.raw");

  StringList files;
  // Listing comes after LoadArt, since flare.raw is known only from the sun.txt read there.
  sky->CollectArtFiles(files);
  std::string all;
  // StringList counts from 1, so the last valid index is count() itself.
  for (uint16_t i = 1; i <= files.count(); ++i) all += std::string(files.at(i)->getText()) + ";";
  std::string expected = "art\\ylwlite.raw;art\\whtlite.raw;";
  // Gives moon0000 to moon0016. Picture 9 is listed too, although the MoonPicture tests expect it
  // never to be chosen.
  for (int i = 0; i <= 16; ++i) expected += "art\\moon00" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".raw;";
  // The dome's palette exists, so it is listed with it.
  expected += "art\\moonbgnd.raw;art\\woksky.raw;art\\woksky.ACT;art\\suncram.raw;data\\sun.txt;art\\flare.raw;";
  // Comparing one joined string checks the order and any duplicates as well as the names.
  EXPECT_EQ(all, expected);
}

}  // namespace
