/*
 * Checks a lens flare's scale, screen position, visibility and text format without drawing.
 * CRecordingFlare replaces the layer drawing, so Draw runs its own calculations and the tests read
 * the values it hands on. The fixture sets an identity view at the origin, which makes source
 * coordinates equal to view coordinates, and replaces the line test with a fixed answer.
 * Definitions are read from and written to memory streams, apart from the tests of write errors
 * and data files.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/view_transform.h"
#include "sim/body/simulation_hooks.h"
#include "sky/effects/lens_flare.h"
#include "support/temp_folder.h"

namespace {

// Records what Draw hands to the layers instead of drawing.
class CRecordingFlare : public CLensFlare {
 public:
  void DrawLayers(float x, float y, float strength, float scale) override {
    calls.push_back({x, y, strength, scale});
  }
  struct SCall {
    float x, y, strength, scale;
  };
  std::vector<SCall> calls;
};

// Each value or list follows a line of comment, and each list follows its count. The numbers are
// spelled exactly as Write prints them, six decimals for fractions and none for whole numbers,
// because the text is also compared with Write's output.
const char* const kDefinition =
    "// type: 0=point, 1=offset\n0\n"
    "// initial position: x,y,z  256=1ft\n1,-2,3\n"
    "// master radius: type0:, radius (ft), type1: a layer radius of this size is full screen size\n12.500000\n"
    "// number of layers\n2\n"
    "// layer data: texture, axis position, radius, texX1, texY1, texX2, texY2\n"
    "suncram.raw, 1.000000, 2.000000, 4, 4, 124, 124\n"
    "ring.raw, -0.500000, 0.250000, 132, 4, 252, 124\n"
    "// number of vischecking rays\n3\n"
    "// vischecking rays: x, y, z  256=1ft\n"
    "0, 0, 0\n2048, 0, 0\n0, -2048, 0\n";

class LensFlareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memcpy(savedMatrix, gViewMatrix, sizeof savedMatrix);
    savedEye = gModelEye;
    savedHooks = gSimulationHooks;
    const int32_t identity[9] = {65536, 0, 0, 0, 65536, 0, 0, 0, 65536};
    std::memcpy(gViewMatrix, identity, sizeof gViewMatrix);
    gModelEye = {0, 0, 0};
    // The lambda captures nothing, so the answer it gives has to live in a static member that the
    // tests set: 0 for a free line, 1 for a blocked one.
    gSimulationHooks.pick = [](const SPosition&, const SPosition&, int32_t, SPickHit&, CWorldObject*, int) {
      return sPickHits;
    };
    sPickHits = 0;
  }
  void TearDown() override {
    std::memcpy(gViewMatrix, savedMatrix, sizeof savedMatrix);
    gModelEye = savedEye;
    gSimulationHooks = savedHooks;
  }
  // Reads a definition from text; returns the error message, "" when read.
  static std::string readText(CLensFlare& flare, const std::string& text) {
    // The stream is opened for reading only, so the const text is not written to. Closing it stays
    // with this function, after a failed Read as well as a good one.
    FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    std::string error;
    try {
      flare.Read(file);
    } catch (const VRK_BasicException& e) {
      error = e.getMessage();
    }
    std::fclose(file);
    return error;
  }
  static int sPickHits;
  int32_t savedMatrix[9];
  SIntVector savedEye;
  SSimulationHooks savedHooks;
};
int LensFlareTest::sPickHits = 0;

TEST_F(LensFlareTest, ScaleByDistanceBetweenItsLimits)
{
  CRecordingFlare flare;
  flare.mType = 0;
  flare.mMasterRadius = 10.0f;
  struct Case {
    int32_t depth;
    float scale;
  };
  // At type 0 the scale is the radius in units over the depth: 10 ft is 2560, so 2560 / 100000 =
  // 0.0256 and 2560 / 1024 = 2.5. At 2000000000 the quotient would be about 0.0000013, and the
  // lower limit of 0.01 takes over.
  const Case cases[] = {{100000, 0.0256f}, {1024, 2.5f}, {2000000000, 0.01f}};
  for (const Case& c : cases) {
    flare.calls.clear();
    const int32_t source[3] = {0, 0, c.depth};
    flare.SetSource(source);
    flare.Draw(0.5f);
    ASSERT_EQ(flare.calls.size(), 1u);
    EXPECT_FLOAT_EQ(flare.calls[0].scale, c.scale) << c.depth;
    EXPECT_FLOAT_EQ(flare.calls[0].strength, 0.5f);
  }
  // A strength above 1 counts as 1; none at all draws nothing.
  flare.calls.clear();
  // Two calls to Draw but one recorded entry: strength 0 never reaches the layers.
  flare.Draw(3.0f);
  flare.Draw(0.0f);
  ASSERT_EQ(flare.calls.size(), 1u);
  EXPECT_FLOAT_EQ(flare.calls[0].strength, 1.0f);
  // Offset flares take the master radius as the full screen.
  flare.calls.clear();
  // The source is still 2000000000 away, yet the scale is 1 / 10 = 0.1, so depth plays no part for
  // this type.
  flare.mType = 1;
  flare.Draw(1.0f);
  EXPECT_FLOAT_EQ(flare.calls[0].scale, 0.1f);
}

TEST_F(LensFlareTest, NothingBehindTheEye)
{
  CRecordingFlare flare;
  flare.mType = 0;
  // Zero is included because the screen position is a quotient by z.
  for (int32_t z : {0, -100, -100000}) {
    const int32_t source[3] = {10, 20, z};
    flare.SetSource(source);
    flare.Draw(1.0f);
  }
  EXPECT_TRUE(flare.calls.empty());
  // Where the source lies relative to the screen centre.
  const int32_t source[3] = {5000, -2500, 10000};
  flare.SetSource(source);
  flare.Draw(1.0f);
  ASSERT_EQ(flare.calls.size(), 1u);
  EXPECT_FLOAT_EQ(flare.calls[0].x, 0.5f);
  EXPECT_FLOAT_EQ(flare.calls[0].y, -0.25f);
}

TEST_F(LensFlareTest, VisibilityFromRaysInViewAndTheLineTest)
{
  CLensFlare flare;
  flare.mType = 0;
  const int32_t source[3] = {0, 0, 100000};
  flare.SetSource(source);
  flare.mRayCount = 4;
  // Rays are offsets from the source. The second and third end with x or y as large as z, which
  // still counts as in view; the fourth ends at z = -100000, behind the eye. Three of four are
  // seen, and the result is half that share: 0.5 * 3 / 4 = 0.375.
  const int32_t rays[4][3] = {{0, 0, 0}, {100000, 0, 0}, {0, -100000, 0}, {0, 0, -200000}};
  std::memcpy(flare.mRays, rays, sizeof rays);
  EXPECT_FLOAT_EQ(flare.Visibility(), 0.375f);
  // Just outside the view: x beyond z.
  flare.mRays[1][0] = 100001;
  // Two of four rays are left, so 0.5 * 2 / 4 = 0.25.
  EXPECT_FLOAT_EQ(flare.Visibility(), 0.25f);
  sPickHits = 1;
  EXPECT_EQ(flare.Visibility(), 0.0f);
  // Without rays nothing shows (never 0/0).
  sPickHits = 0;
  flare.mRayCount = 0;
  EXPECT_EQ(flare.Visibility(), 0.0f);
}

TEST_F(LensFlareTest, ReadsWhatWriteWrote)
{
  CLensFlare flare;
  ASSERT_EQ(readText(flare, kDefinition), "");
  EXPECT_EQ(flare.GetType(), 0);
  EXPECT_EQ(flare.GetSource()[1], -2);
  EXPECT_FLOAT_EQ(flare.mMasterRadius, 12.5f);
  ASSERT_EQ(flare.mLayerCount, 2);
  EXPECT_STREQ(flare.mLayers[1].texture.name(), "ring.raw");
  EXPECT_FLOAT_EQ(flare.mLayers[1].axisPosition, -0.5f);
  EXPECT_EQ(flare.mLayers[1].texX1, 132);
  EXPECT_EQ(flare.mLayers[1].texY2, 124);
  ASSERT_EQ(flare.mRayCount, 3);
  EXPECT_EQ(flare.mRays[2][1], -2048);

  char* buffer = nullptr;
  size_t size = 0;
  // The buffer and its size are valid only once the stream is flushed or closed, so fclose comes
  // before the string is built. The buffer then belongs to the caller and has to be freed.
  FILE* out = open_memstream(&buffer, &size);
  flare.Write(out);
  std::fclose(out);
  const std::string written(buffer, size);
  std::free(buffer);
  // Compared byte for byte, so a change to a comment line or a number format in Write fails here.
  EXPECT_EQ(written, kDefinition);
  CLensFlare again;
  ASSERT_EQ(readText(again, written), "");
  EXPECT_EQ(again.mLayerCount, 2);
  EXPECT_STREQ(again.mLayers[0].texture.name(), "suncram.raw");
  EXPECT_FLOAT_EQ(again.mLayers[0].radius, 2.0f);
  EXPECT_EQ(again.mRays[1][0], 2048);

  // Clear empties the tables.
  again.Clear();
  // A cleared flare has type -1, which differs from both types in use, 0 and 1.
  EXPECT_EQ(again.GetType(), -1);
  EXPECT_EQ(again.mLayerCount, 0);
  EXPECT_EQ(again.mRayCount, 0);
  EXPECT_FLOAT_EQ(again.mMasterRadius, 1.0f);
}

TEST_F(LensFlareTest, BadDefinitionsAreErrors)
{
  const std::string text = kDefinition;
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string copy = text;
    copy.replace(copy.find(from), from.size(), to);
    return copy;
  };
  // Only the count changes here, whereas manyRays supplies all 26 lines it announces, so its count
  // is the one thing that can be refused.
  std::string manyLayers = replaced("layers\n2\n", "layers\n16\n");
  std::string manyRays = "// \n0\n// \n0,0,0\n// \n1.0\n// \n0\n// \n// \n26\n// \n";
  for (int i = 0; i < 26; ++i) manyRays += "0, 0, 0\n";
  const std::string cases[] = {
      text.substr(0, text.size() / 2),                          // cut short
      replaced("1,-2,3", "1,-2"),                               // a field missing
      replaced("layers\n2\n", "layers\n-1\n"),                  // a negative count
      manyLayers,                                               // more layers than the table holds
      manyRays,                                                 // more rays than the table holds
      replaced("ring.raw", "a_very_long_texture_name.raw"),     // a name past 15 characters
      "",
  };
  for (const std::string& bad : cases) {
    CLensFlare flare;
    EXPECT_EQ(readText(flare, bad), "Error loading lens flare file!") << bad;
  }
  // Exactly the limits read.
  std::string limits = "// \n0\n// \n0,0,0\n// \n1.0\n// \n15\n// \n";
  for (int i = 0; i < 15; ++i) limits += "a.raw, 1.0, 1.0, 0, 0, 1, 1\n";
  limits += "// \n25\n// \n";
  for (int i = 0; i < 25; ++i) limits += "1, 2, 3\n";
  CLensFlare flare;
  EXPECT_EQ(readText(flare, limits), "");
  EXPECT_EQ(flare.mLayerCount, 15);
  EXPECT_EQ(flare.mRayCount, 25);
}

TEST_F(LensFlareTest, WriteErrorsAreReported)
{
  CLensFlare flare;
  ASSERT_EQ(readText(flare, kDefinition), "");
  // On Linux each write to this device fails for lack of space. A text this short can wait in the
  // stdio buffer, so the error may show only when the stream is flushed.
  FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  try {
    flare.Write(full);
    // Without this a Write that returned normally would pass the test.
    ADD_FAILURE() << "no exception";
  } catch (const VRK_BasicException& e) {
    EXPECT_STREQ(e.getMessage(), "Error saving lens flare file!");
  }
  std::fclose(full);
}

TEST_F(LensFlareTest, ReadsDataFilesAndListsItsTextures)
{
  test_support::TempFolder temp;
  temp.write("data/flare.txt", kDefinition);
  test_support::CurrentFolder current(temp.path());
  CLensFlare flare;
  // The name is given without a folder; the file is found under data in the current folder.
  flare.ReadFile("flare.txt");
  EXPECT_EQ(flare.mLayerCount, 2);
  StringList files;
  flare.CollectArtFiles(files);
  // The list counts from 1, so the two names are at 1 and 2.
  ASSERT_EQ(files.count(), 2);
  EXPECT_STREQ(files.at(1)->getText(), "art\\suncram.raw");
  EXPECT_STREQ(files.at(2)->getText(), "art\\ring.raw");
  try {
    // A file that cannot be opened gives the same message as one that cannot be parsed.
    flare.ReadFile("missing.txt");
    ADD_FAILURE() << "no exception";
  } catch (const VRK_BasicException& e) {
    EXPECT_STREQ(e.getMessage(), "Error loading lens flare file!");
  }
}

}  // namespace
